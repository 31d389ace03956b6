// What the browser tests run inside the page. Each function here is handed
// to the driver as its source (Playwright's evaluate and addInitScript;
// WebDriver's execute, or an inline script in the page's copy before the
// page's own), so it uses nothing from this file's scope: only its
// arguments and the page. Its result must come back as JSON.
"use strict";

// ---- What a run shows ------------------------------------------------------------------
// Its standard output (the text of #ausgabe without the typed lines and
// the hints), the combined stream as the page shows it, the status line,
// the hints, and what a probe in the page collected, if any.
function shown() {
  const a = document.getElementById("ausgabe");
  let out = "", both = "";
  for (const k of a.childNodes) {
    if (k.nodeType === Node.TEXT_NODE) {
      out += k.data;
      both += k.data;
    } else if (k.classList.contains("hinweis")) {
      both += k.textContent + "\n";
    }
  }
  return { out, both, status: document.getElementById("status").textContent,
           hints: [...a.querySelectorAll(".hinweis")].map((h) => h.textContent), probe: window.sonde };
}

// ---- What the waits wait for --------------------------------------------------------------
// The page has written anything at all into its transcript.
function firstLine() {
  const a = document.getElementById("ausgabe");
  return !!a && a.textContent !== "";
}

function hasText(t) {
  return document.getElementById("ausgabe").textContent.includes(t);
}

// Standard output ends with the final wait's prompt.
function atPrompt(p) {
  return [...document.getElementById("ausgabe").childNodes]
    .filter((k) => k.nodeType === Node.TEXT_NODE).map((k) => k.data).join("").endsWith(p);
}

// The run has ended: the status line says how.
function ended() {
  return document.getElementById("status").textContent !== "";
}

// ---- Watchers, put in before the page's own script ----------------------------------------
// When the lines of the introduction first show, in the page's own time.
// Setting window.zeiten to {} again times the next run's introduction.
function watchIntroduction() {
  window.zeiten = {};
  const marks = { legende: "Tastwerk fuer ESU", anleitung: "Bitte bestaetigen", beginn: "Die Zuordnung beginnt nun." };
  new MutationObserver(function () {
    const a = document.getElementById("ausgabe");
    for (const name in marks) {
      if (a && !(name in zeiten) && a.textContent.includes(marks[name])) {
        zeiten[name] = performance.now();
      }
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// Every report of the page's content security policy, from the start of
// the page: any request the page tried (its default-src 'none' refuses
// each one), and anything else the policy stopped.
function watchPolicy() {
  window.verweigert = [];
  document.addEventListener("securitypolicyviolation", (e) => {
    verweigert.push(`${e.effectiveDirective} ${e.blockedURI}`);
  });
}

// For a driver that passes on no console messages (WebKitWebDriver): put
// in as an inline script of its own right after the page's policy, it
// collects errors, rejections, console errors and the policy's reports.
const PROBE = `
window.sonde = [];
addEventListener("error", function (e) { sonde.push("error: " + e.message); });
addEventListener("unhandledrejection", function (e) { sonde.push("rejection: " + e.reason); });
document.addEventListener("securitypolicyviolation", function (e) {
  sonde.push("refused by the policy: " + e.effectiveDirective + " " + e.blockedURI);
});
var fehler = console.error;
console.error = function () {
  sonde.push("console: " + Array.prototype.join.call(arguments, " "));
  fehler.apply(console, arguments);
};
`;

// ---- The policy tried from inside -----------------------------------------------------------
// An element with an inline click handler, put in and clicked: what the
// page's content security policy reports, and whether the handler ran. Its
// trusted types already refuse the handler's text as the attribute is set.
async function injectHandler() {
  const d = document.createElement("div");
  const report = new Promise((resolve) => document.addEventListener("securitypolicyviolation",
    (e) => resolve(`${e.effectiveDirective} ${e.target === d ? "on the element" : "elsewhere"}`), { once: true }));
  try {
    d.setAttribute("onclick", "window.injected = true");
  } catch (e) {
    // refused, and reported
  }
  document.body.append(d);
  d.click();
  const violation = await Promise.race([report, new Promise((r) => setTimeout(() => r("none"), 2000))]);
  d.remove();
  return { ran: window.injected === true, violation };
}

// ---- Controls -------------------------------------------------------------------------------
// Whether a control is there to be used: present, shown and enabled.
function usable(selector) {
  const e = document.querySelector(selector);
  return !!e && !e.disabled && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
}

// The two views as the tabs and panels stand, in words: the tab selected,
// the one Tab reaches (a roving tabindex), and the panel shown.
function views() {
  const tabs = [...document.querySelectorAll("[role=tab]")];
  const panels = [...document.querySelectorAll("[role=tabpanel]")];
  return `selected ${tabs.filter((t) => t.getAttribute("aria-selected") === "true").map((t) => t.id).join(",")}` +
    `; tabindex 0 ${tabs.filter((t) => t.tabIndex === 0).map((t) => t.id).join(",")}` +
    `; shown ${panels.filter((p) => !p.hidden && p.getClientRects().length > 0).map((p) => p.id).join(",")}`;
}

// A file dragged over the transcript and dropped there, as events built
// here: whether the page cancelled each. A browser hands a real drop only
// to a page that cancelled the dragover before it, and opens the file
// itself, away from the page, if the drop is not cancelled.
function dropFile([data, name]) {
  const t = new DataTransfer();
  t.items.add(new File([new Uint8Array(data)], name));
  const ziel = document.getElementById("ausgabe");
  const cancelled = {};
  for (const type of ["dragover", "drop"]) {
    cancelled[type] = !ziel.dispatchEvent(new DragEvent(type, { dataTransfer: t, bubbles: true, cancelable: true }));
  }
  return cancelled;
}

// A dropped file whose stream gives its bytes, then fails.
function dropFailing([data, name]) {
  const f = new File([new Uint8Array(data)], name);
  f.stream = () => {
    let sent = false;
    return new ReadableStream({
      pull(c) {
        if (sent) {
          c.error(new DOMException("gone", "NotReadableError"));
        } else {
          sent = true;
          c.enqueue(new Uint8Array(data));
        }
      },
    });
  };
  const t = { files: [f], types: ["Files"], items: [{ kind: "file", type: "", getAsFile: () => f }] };
  const ziel = document.getElementById("ausgabe");
  for (const type of ["dragover", "drop"]) {
    const e = new DragEvent(type, { bubbles: true, cancelable: true });
    Object.defineProperty(e, "dataTransfer", { value: t });
    ziel.dispatchEvent(e);
  }
}

// Text pasted into the input line without a key: the paste event alone,
// as the context menu's paste sends it.
function pasteWithoutKey(text) {
  const t = new DataTransfer();
  t.setData("text/plain", text);
  document.getElementById("eingabe").dispatchEvent(new ClipboardEvent("paste", { clipboardData: t, bubbles: true, cancelable: true }));
}

// ---- The result and the table -------------------------------------------------------------
// #ergebnis and the table in the same form: each row's CV and value with
// its marks.
function resultShown() {
  const e = document.getElementById("ergebnis");
  if (!e) {
    return "no #ergebnis";
  }
  const rows = [...e.querySelectorAll("tr[data-cv]")];
  if (rows.length === 0) {
    const p = e.querySelector("p.leer");
    return p ? "leer: " + p.textContent.trim() : "neither rows nor p.leer: " + e.textContent.trim().slice(0, 80);
  }
  return rows.map((r) => {
    const w = r.querySelector(".wert");
    return `CV ${r.dataset.cv} = ${w ? w.textContent.trim() : "(no .wert)"}` +
      (r.classList.contains("abweichend") ? " abweichend" : "") + (r.querySelector(".zu-gross") ? " zu-gross" : "");
  }).join("\n");
}

// The page's storage emptied once it has drawn two frames: it keeps the
// typed dialogue once per frame, and on a loaded machine that frame may
// come after the case, so that the next case's page, opened in the same
// window, would take the dialogue up again.
async function storageCleared() {
  const bild = () => new Promise((r) => {
    requestAnimationFrame(() => r());
    setTimeout(r, 1000);  // a window that draws no frames
  });
  await bild();
  await bild();
  localStorage.clear();
  sessionStorage.clear();
}

// The result's rows selected and copied, as a user copies them: the
// clipboard then holds what the browser makes of the selection.
function copyResultSelection() {
  const r = document.createRange();
  r.selectNodeContents(document.querySelector("#ergebnis tbody"));
  getSelection().removeAllRanges();
  getSelection().addRange(r);
  document.execCommand("copy");
  getSelection().removeAllRanges();
}

// The table's rows: the label (its full form), the CV, the outputs ticked
// (in order's order) and the value with its marks.
function tableShown(order) {
  const rows = [...document.querySelectorAll("#tabelle tbody tr[data-cv]")];
  if (rows.length === 0) {
    return "no rows in #tabelle";
  }
  return rows.map((r) => {
    const th = r.querySelector("th .lang");
    const w = r.querySelector(".wert");
    const z = [...r.querySelectorAll("input[type=checkbox][data-zeichen]")].filter((c) => c.checked)
      .map((c) => c.dataset.zeichen).sort((x, y) => order.indexOf(x) - order.indexOf(y)).join("");
    return `${th ? th.textContent.trim() : "(no th)"} | CV ${r.dataset.cv} | ${z || "-"} | ` +
      (w ? w.textContent.trim() : "(no .wert)") +
      (r.classList.contains("abweichend") ? " abweichend" : "") + (r.querySelector(".zu-gross") ? " zu-gross" : "");
  }).join("\n");
}

function tableHints() {
  const e = document.getElementById("tabelle-hinweise");
  return e ? [...e.querySelectorAll("li")].map((li) => li.textContent).join("\n") : "";
}

// ---- Undo from inside the page ---------------------------------------------------------------
// Rückgängig clicked once for each of wants in turn, each click followed
// until the table reads as that want (each row's CV, the outputs ticked in
// order's order, and its value, which the page computes a moment later),
// for at most 5 s. The first step that did not, with what the table showed
// then and what it should have; null if all did. From inside the page, as
// fifty clicks of a driver, each with its wait, would take a while.
async function undoneInTurn([wants, order]) {
  const read = () => [...document.querySelectorAll("#tabelle tbody tr[data-cv]")].map((r) => {
    const z = [...r.querySelectorAll("input[type=checkbox][data-zeichen]")].filter((c) => c.checked)
      .map((c) => c.dataset.zeichen).sort((x, y) => order.indexOf(x) - order.indexOf(y)).join("");
    return `CV ${r.dataset.cv} | ${z || "-"} | ${r.querySelector(".wert").textContent.trim()}`;
  }).join("\n");
  for (const [i, want] of wants.entries()) {
    document.getElementById("rueckgaengig").click();
    for (const end = performance.now() + 5000; read() !== want && performance.now() < end;) {
      await new Promise((r) => setTimeout(r, 5));
    }
    if (read() !== want) {
      return { step: i + 1, shown: read(), want };
    }
  }
  return null;
}

// ---- The table in view ----------------------------------------------------------------------
// With the row of a CV scrolled to the window's bottom edge: the header
// row's cells not whole in view (the outputs' names, CV, Wert), by text.
function headerHidden(cv) {
  const inside = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.top >= -0.5 && r.bottom <= innerHeight + 0.5 && r.left >= -0.5 && r.right <= innerWidth + 0.5;
  };
  document.querySelector(`#tabelle tr[data-cv="${cv}"]`).scrollIntoView({ block: "end" });
  return [...document.querySelectorAll("#tabelle thead th")].filter((th) => getComputedStyle(th).display !== "none")
    .filter((th) => !inside(th)).map((th) => th.textContent.trim() || "(empty)");
}

// After a tap on a checkbox: which of its row's label, the checkbox and the
// row's value are not in view.
function rowHidden([cv, zeichen]) {
  const tr = document.querySelector(`#tabelle tr[data-cv="${cv}"]`);
  // The value where it is shown: its cell, or on a narrow screen the label.
  const wert = [tr.querySelector(".wert").parentElement, tr.querySelector(".wert-klein")]
    .find((e) => e && e.getClientRects().length > 0) || tr.querySelector(".wert").parentElement;
  const teile = { label: tr.querySelector("th"), checkbox: tr.querySelector(`input[data-zeichen="${zeichen}"]`),
                  value: wert };
  const inside = (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.top >= -0.5 && r.left >= -0.5 && r.bottom <= innerHeight + 0.5 && r.right <= innerWidth + 0.5;
  };
  const oben = (e) => {
    const r = e.getBoundingClientRect();
    const o = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!o && (o === e || e.contains(o));
  };
  return Object.entries(teile).filter(([, e]) => !inside(e) || !oben(e)).map(([name]) => name);
}

// The sizes of the table's columns, to compare before and after a change.
function columnWidths() {
  return [...document.querySelectorAll("#tabelle thead th")].map((th) => Math.round(th.getBoundingClientRect().width)).join(",");
}

// ---- Layout shift ----------------------------------------------------------------------------
// The page's layout shifts without input before them (Chromium's layout
// instability entries), summed as its cumulative layout shift.
function watchLayoutShift() {
  window.verschiebung = 0;
  if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes.includes("layout-shift")) {
    new PerformanceObserver(function (liste) {
      for (const e of liste.getEntries()) {
        if (!e.hadRecentInput) {
          window.verschiebung += e.value;
        }
      }
    }).observe({ type: "layout-shift", buffered: true });
  }
}

// ---- The answer keys ---------------------------------------------------------------------
// The keys shown, by their characters (the final wait's key as "*"), and
// those whose name is not whole in view.
function keysShown() {
  const keys = [...document.querySelectorAll("#antworttasten button")].filter((b) => !b.hidden && b.getClientRects().length);
  const unnamed = keys.filter((b) => {
    const n = b.querySelector(".name");
    const r = n ? n.getBoundingClientRect() : null;
    const k = b.getBoundingClientRect();
    return !r || r.width === 0 || r.left < k.left - 0.5 || r.right > k.right + 0.5 || r.bottom > k.bottom + 0.5;
  });
  return { keys: keys.map((b) => b.dataset.zeichen || "*").join(""), unnamed: unnamed.map((b) => b.dataset.zeichen || "*") };
}

// ---- Print ----------------------------------------------------------------------------------
// In print: what must show whole (neither it, nor what holds it, nor what
// it holds scrolls or cuts its content; nothing sticks), black on white,
// and the controls that must not show: buttons, tabs, the fields and the
// table view's switch (the table's own checkboxes are its content).
function printProblems({ whole, ifShown }) {
  const problems = [];
  const name = (e) => (e.id ? "#" + e.id : e.tagName.toLowerCase() + (e.className ? "." + String(e.className).split(" ")[0] : ""));
  const shows = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const cuts = (e) => {
    const s = getComputedStyle(e);
    return (e.scrollHeight > e.clientHeight + 1 && s.overflowY !== "visible") ||
      (e.scrollWidth > e.clientWidth + 1 && s.overflowX !== "visible");
  };
  for (const sel of [...whole, ...ifShown]) {
    const el = document.querySelector(sel);
    if (!el || !shows(el)) {
      if (whole.includes(sel)) {
        problems.push(`${sel} is not shown`);
      }
      continue;
    }
    if (el.scrollHeight > el.clientHeight + 1) {
      problems.push(`${sel}: scrollHeight ${el.scrollHeight}, clientHeight ${el.clientHeight}`);
    }
    const around = [];
    for (let e = el.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      around.push(e);
    }
    for (const e of [el, ...around, ...el.querySelectorAll("*")]) {
      if (cuts(e)) {
        problems.push(`${name(e)} cuts ${sel}: ${e.scrollWidth}x${e.scrollHeight} in ${e.clientWidth}x${e.clientHeight}`);
      }
      if (getComputedStyle(e).position === "sticky") {
        problems.push(`${name(e)} is sticky`);
      }
    }
    if (getComputedStyle(el).color !== "rgb(0, 0, 0)") {
      problems.push(`${sel} is in ${getComputedStyle(el).color}`);
    }
    let back = el;
    while (back && getComputedStyle(back).backgroundColor === "rgba(0, 0, 0, 0)") {
      back = back.parentElement;
    }
    if (back && getComputedStyle(back).backgroundColor !== "rgb(255, 255, 255)") {
      problems.push(`${sel} on ${getComputedStyle(back).backgroundColor} (${name(back)})`);
    }
  }
  const controls = [...document.querySelectorAll("button, [role=tab], #eingabe, #zeile, #cv-zeilen, label.schalter, #nur-abweichende")]
    .filter(shows);
  if (controls.length > 0) {
    problems.push(`${controls.length} controls shown: ${controls.slice(0, 6).map(name).join(", ")}`);
  }
  // Black on white: no colour but greys in what is printed, the ticks drawn
  // by the page (not the browser's blue), and the result before the rest.
  const farbe = (c) => {
    const m = /rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)/.exec(c);
    return !m || m[4] === "0" || (m[1] === m[2] && m[2] === m[3]) ? null : c;
  };
  const bunt = new Set();
  for (const sel of whole) {
    const el = document.querySelector(sel);
    for (const e of el ? [el, ...el.querySelectorAll("*")].filter(shows) : []) {
      const st = getComputedStyle(e);
      for (const c of [st.color, st.backgroundColor, st.borderTopColor, st.borderBottomColor, st.outlineColor]) {
        if (farbe(c) && bunt.size < 6) {
          bunt.add(`${name(e)} ${farbe(c)}`);
        }
      }
      if (e.type === "checkbox" && st.appearance !== "none") {
        bunt.add(`${name(e)} drawn by the browser (appearance ${st.appearance})`);
      }
    }
  }
  problems.push(...bunt);
  // In the order whole names them: each one printed after the one before.
  const oben = (sel) => document.querySelector(sel).getBoundingClientRect().top;
  for (let i = 1; i < whole.length; i++) {
    if (oben(whole[i]) < oben(whole[i - 1])) {
      problems.push(`${whole[i]} is printed before ${whole[i - 1]}`);
    }
  }
  return problems;
}

module.exports = {
  shown, firstLine, hasText, atPrompt, ended, watchIntroduction, watchPolicy, PROBE, injectHandler,
  usable, views, dropFile, dropFailing, pasteWithoutKey, resultShown, copyResultSelection, tableShown,
  tableHints, undoneInTurn, storageCleared, headerHidden, rowHidden, columnWidths, watchLayoutShift,
  keysShown, printProblems,
};
