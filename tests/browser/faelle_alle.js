// The browser tests' cases of the page for every user: a keyboard that
// never loses its place in the grid, a screen reader told what an action
// changed and no more, names read aloud as words, the input line at a
// run's end, large text and small screens, targets for a finger, forced
// colours, printing the result alone and the undo hint on a touch screen.
// Written against the driver interface of laeufer.js with the steps of
// schritte.js; the functions handed to t.evaluate use only their argument
// and the page.
"use strict";
const { lines, WHOLE } = require("./eingaben");
const { expect } = require("./pruefen");
const { keysShown, printProblems, watchIntroduction } = require("./sonden");
const {
  CVS, FACTORY, KEYS_AT, OUTPUT_NAMES, SHORT, SLOTS, binary, box, clickTo, expectAccessible,
  expectNarrow, on, reference, spoken, tableView, type, values, waitEchoed, waitPrompt, waitStatus,
  waitText,
} = require("./schritte");

// ---- In the page ------------------------------------------------------------------------
// Where the focus is as each key is let go, the page having handled its
// press: the grid's cell (row, column), the box against the window and the
// sticky header's lower edge (its cells stick, not the row group: the
// lowest of them that is in the window), whether something lies over the
// box's middle, and how many rows stand whole between header and bottom.
function watchGridFocus() {
  window.fokusweg = [];
  if (window.fokusweg_an) {
    return;
  }
  window.fokusweg_an = true;
  document.addEventListener("keyup", function (e) {
    if (["Shift", "Control", "Alt", "Meta"].includes(e.key)) {
      return;
    }
    const a = document.activeElement;
    const rows = [...document.querySelectorAll("#tabelle tbody tr[data-cv]")];
    const kopf = Math.max(0, document.querySelector("#tabelle thead").getBoundingClientRect().bottom,
      ...[...document.querySelectorAll("#tabelle thead th")].map((th) => th.getBoundingClientRect())
        .filter((r) => r.height > 0 && r.top < innerHeight).map((r) => r.bottom));
    const tr = a && a.closest ? a.closest("#tabelle tbody tr[data-cv]") : null;
    const r = a.getBoundingClientRect();
    const o = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    window.fokusweg.push({
      key: (e.ctrlKey ? "Control+" : "") + e.key,
      name: a.getAttribute("aria-label") || a.id || a.tagName,
      cell: tr && a.type === "checkbox" ? [rows.indexOf(tr), [...tr.querySelectorAll("input[type=checkbox]")].indexOf(a)] : null,
      top: r.top, bottom: r.bottom, left: r.left, right: r.right, kopf, hoehe: innerHeight, breite: innerWidth,
      covered: !o || !(o === a || a.contains(o)) ? (o ? o.tagName.toLowerCase() + (o.className ? "." + o.className : "") : "nothing") : null,
      shown: rows.filter((x) => {
        const q = x.getBoundingClientRect();
        return q.top >= kopf - 0.5 && q.bottom <= innerHeight + 0.5;
      }).length,
    });
  }, true);
}

// Every character that each live region gains from now on: elements with
// aria-live polite or assertive, or with the role log, status or alert and
// no aria-live of their own, as they stood at each change (the page turns
// a region off and on). Counted per text node, what it gained since last
// seen, so that text written while its region was off does not count
// later. Called again, the counts start anew.
function watchLive() {
  if (window.gesagt) {
    window.gesagt.regions = {};
    return;
  }
  window.gesagt = { regions: {} };
  const seen = new WeakMap();
  const name = (e) => (e.id ? "#" + e.id : e.tagName.toLowerCase() + "[role=" + e.getAttribute("role") + "]");
  // aria-live of e when records[i] was made: the old value of the next
  // change of it in this batch, else what it is now.
  const liveAt = (e, i, records) => {
    for (let k = i + 1; k < records.length; k++) {
      const r = records[k];
      if (r.type === "attributes" && r.target === e) {
        return r.oldValue;
      }
    }
    return e.getAttribute("aria-live");
  };
  const region = (node, i, records) => {
    for (let e = node; e && e.nodeType === Node.ELEMENT_NODE; e = e.parentElement) {
      const live = liveAt(e, i, records);
      if (live !== null) {
        return live === "polite" || live === "assertive" ? e : null;
      }
      if (["log", "status", "alert"].includes(e.getAttribute("role"))) {
        return e;
      }
    }
    return null;
  };
  const textNodes = (n) => {
    if (n.nodeType === Node.TEXT_NODE) {
      return [n];
    }
    const w = document.createTreeWalker(n, NodeFilter.SHOW_TEXT);
    const list = [];
    while (w.nextNode()) {
      list.push(w.currentNode);
    }
    return list;
  };
  new MutationObserver(function (records) {
    const done = new Set();
    records.forEach(function (r, i) {
      if (r.type === "attributes") {
        return;
      }
      const nodes = r.type === "characterData" ? [r.target] : [...r.addedNodes].flatMap(textNodes);
      for (const n of nodes) {
        if (done.has(n) || !n.isConnected) {
          continue;
        }
        done.add(n);
        const before = seen.get(n) || "";
        const now = n.data;
        seen.set(n, now);
        const gained = now.startsWith(before) ? now.slice(before.length) : now;
        const e = gained ? region(n.parentNode, i, records) : null;
        if (e) {
          const g = window.gesagt.regions[name(e)] = window.gesagt.regions[name(e)] || { chars: 0, text: "" };
          g.chars += gained.length;
          g.text = (g.text + gained).slice(0, 1000);
        }
      }
    });
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true,
                         attributeFilter: ["aria-live"], attributeOldValue: true });
}

// Targets a finger must hit: each checkbox, answer key, button, tab,
// choice and file button shown. One smaller than 24 x 24 px needs 24 px
// from its middle to every other target's middle; no two overlap.
function targetProblems() {
  const shows = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const name = (e) => e.getAttribute("aria-label") || e.id || (e.dataset.zeichen !== undefined ? "key " + e.dataset.zeichen : "") ||
    e.textContent.trim().slice(0, 30);
  const all = [...document.querySelectorAll("button, input[type=checkbox], [role=tab], select, label.dateiknopf")].filter(shows)
    .map((e) => ({ e, r: e.getBoundingClientRect() })).filter((x) => x.r.width > 0 && x.r.height > 0);
  const mid = (r) => [r.left + r.width / 2, r.top + r.height / 2];
  const problems = [];
  all.forEach((a, i) => {
    const small = a.r.width < 23.99 || a.r.height < 23.99;
    all.forEach((b, k) => {
      if (k === i) {
        return;
      }
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (k > i && w > 0.5 && h > 0.5) {
        problems.push(`${name(a.e)} and ${name(b.e)} overlap`);
      }
      const [ax, ay] = mid(a.r), [bx, by] = mid(b.r);
      const d = Math.hypot(ax - bx, ay - by);
      if (small && d < 23.99) {
        problems.push(`${name(a.e)} (${a.r.width.toFixed(1)} x ${a.r.height.toFixed(1)}) ${d.toFixed(1)} px from ${name(b.e)}`);
      }
    });
  });
  return problems;
}

// Each row's label: the lines of text it shows, not covered by a checkbox
// of its row.
function labelsCovered() {
  const hit = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const problems = [];
  for (const tr of document.querySelectorAll("#tabelle tbody tr[data-cv]")) {
    const th = tr.querySelector("th");
    const boxes = [...tr.querySelectorAll("input[type=checkbox]")].map((b) => b.getBoundingClientRect());
    const w = document.createTreeWalker(th, NodeFilter.SHOW_TEXT);
    while (w.nextNode()) {
      const n = w.currentNode;
      if (!n.data.trim() || !n.parentElement.getClientRects().length || n.parentElement.closest(".lang, .nur-vorlesen") &&
          getComputedStyle(n.parentElement.closest(".lang, .nur-vorlesen")).clipPath !== "none") {
        continue;
      }
      const range = document.createRange();
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) {
        const k = boxes.findIndex((b) => hit(r, b));
        if (k >= 0) {
          problems.push(`CV ${tr.dataset.cv}: "${n.data.trim()}" under checkbox ${k + 1}`);
          break;
        }
      }
    }
  }
  return problems;
}

// Large text on a narrow screen: what pokes out of the window sideways
// other than the grid's box, which alone may scroll.
function outsideWindow() {
  const box = document.getElementById("tabellenbox");
  return [...document.querySelectorAll("body *")].filter((e) => !box.contains(e) && e.getClientRects().length > 0 &&
      getComputedStyle(e).visibility !== "hidden" && getComputedStyle(e).clipPath === "none")
    .filter((e) => {
      const r = e.getBoundingClientRect();
      return r.width > 0 && (r.right > innerWidth + 1 || r.left < -1);
    }).slice(0, 5).map((e) => `${e.id ? "#" + e.id : e.tagName.toLowerCase() + "." + e.className} ` +
      `(${Math.round(e.getBoundingClientRect().left)} to ${Math.round(e.getBoundingClientRect().right)})`);
}

// The grid with large text: checkboxes of a row that overlap, and heads
// whose text is not horizontal or not whole in its cell.
function gridAtLargeText() {
  const hit = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const problems = [];
  for (const tr of document.querySelectorAll("#tabelle tbody tr[data-cv]")) {
    const r = [...tr.querySelectorAll("input[type=checkbox]")].map((b) => b.getBoundingClientRect());
    for (let i = 0; i + 1 < r.length; i++) {
      if (hit(r[i], r[i + 1])) {
        problems.push(`CV ${tr.dataset.cv}: checkboxes ${i + 1} and ${i + 2} overlap`);
      }
    }
  }
  for (const th of document.querySelectorAll("#tabelle thead th.ausgang")) {
    const text = th.querySelector(".programm");
    const s = getComputedStyle(th.querySelector(".senkrecht") || text);
    const flat = s.writingMode === "horizontal-tb" && (s.transform === "none" || s.transform === "matrix(1, 0, 0, 1, 0, 0)");
    const c = th.getBoundingClientRect();
    const range = document.createRange();
    range.selectNodeContents(text);
    const out = [...range.getClientRects()].some((q) => q.left < c.left - 1 || q.right > c.right + 1 ||
      q.top < c.top - 1 || q.bottom > c.bottom + 1);
    const cut = [th, ...th.querySelectorAll("*")].some((e) => getComputedStyle(e).overflow !== "visible" &&
      (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1));
    if (!flat || out || cut) {
      problems.push(`head "${text.textContent}": ${!flat ? `${s.writingMode}, ${s.transform}` : ""}${out ? " text outside its cell" : ""}${cut ? " cut" : ""}`);
    }
  }
  return problems;
}

// The focused box in the grid's box and in the window, and nothing over
// its middle (the labels stick at the grid's left edge).
function focusedInBox() {
  const a = document.activeElement;
  const r = a.getBoundingClientRect();
  const b = document.getElementById("tabellenbox").getBoundingClientRect();
  const o = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  const wrong = [];
  if (r.left < Math.max(0, b.left) - 0.5 || r.right > Math.min(innerWidth, b.right) + 0.5 || r.top < -0.5 || r.bottom > innerHeight + 0.5) {
    wrong.push(`at ${Math.round(r.left)} to ${Math.round(r.right)}, the box ${Math.round(b.left)} to ${Math.round(b.right)}`);
  }
  if (!o || !(o === a || a.contains(o))) {
    wrong.push(`under ${o ? o.tagName.toLowerCase() + "." + o.className : "nothing"}`);
  }
  return [a.getAttribute("aria-label"), wrong.join(", ")];
}

// ---- Steps ------------------------------------------------------------------------------
// Until every row of the grid shows its value: on a narrow screen the value
// stands in the label, and its line makes the row taller.
async function tableReady(t) {
  await tableView(t);
  await t.waitFor("the table's values", () => {
    const w = [...document.querySelectorAll("#tabelle tbody tr[data-cv] .wert")];
    return w.length === 36 && w.every((x) => x.textContent !== "");
  });
}

// The grid walked by keyboard from its first cell to its last and back:
// after each key the focused box whole in the window, below the sticky
// header, nothing over it; the arrow keys one cell on, Page Down and Page
// Up by the rows the window shows (more than one where it shows three or
// more), Ctrl+Home and Ctrl+End to the first and last cell.
const LAST = [35, 9];
const WALK = [
  ["Tab", null], ["Control+Home", [0, 0]],
  ...[...Array(9).keys()].map((k) => ["ArrowRight", [0, k + 1]]),
  ...[...Array(35).keys()].map((k) => ["ArrowDown", [k + 1, 9]]),
  ["PageUp", "up"], ["PageUp", "up"], ["Control+Home", [0, 0]],
  ["PageDown", "down"], ["PageDown", "down"], ["Control+End", LAST], ["PageUp", "up"],
];

async function walkGrid(t, fails, where) {
  await tableReady(t);
  await t.evaluate(() => scrollTo(0, 0));
  await t.evaluate(watchGridFocus);
  await t.focus("#nur-abweichende");
  for (const [key] of WALK) {
    await t.press(key);
  }
  const seen = await t.evaluate(() => window.fokusweg);
  if (seen.length !== WALK.length) {
    fails.push(`${where}: ${seen.length} keys seen for ${WALK.length} pressed: ${seen.map((s) => s.key).join(" ")}`);
    return;
  }
  const px = (v) => Math.round(v);
  let hidden = 0;
  seen.forEach((s, i) => {
    const [key, want] = WALK[i];
    const what = `${where}, key ${i + 1} (${key})`;
    if (!s.cell) {
      fails.push(`${what}: the focus left the grid for ${s.name}`);
      return;
    }
    const off = [];
    if (s.top < s.kopf - 0.5) {
      off.push(`under the header (box y ${px(s.top)} to ${px(s.bottom)}, the header down to ${px(s.kopf)})`);
    }
    if (s.bottom > s.hoehe + 0.5 || s.left < -0.5 || s.right > s.breite + 0.5) {
      off.push(`out of the window (${px(s.left)},${px(s.top)} to ${px(s.right)},${px(s.bottom)} in ${s.breite} x ${s.hoehe})`);
    }
    if (s.covered && off.length === 0) {
      off.push(`under ${s.covered}`);
    }
    if (off.length && hidden++ < 4) {
      fails.push(`${what}: the focused ${s.name} ${off.join(", ")}`);
    }
    const prev = i > 0 ? seen[i - 1] : null;
    if (Array.isArray(want)) {
      expect(fails, s.cell[0] === want[0] && s.cell[1] === want[1], `${what}: the focus on ${s.name}, want cell ${want}`);
    } else if (want && prev && prev.cell) {
      const moved = (s.cell[0] - prev.cell[0]) * (want === "down" ? 1 : -1);
      const edge = want === "down" ? LAST[0] - prev.cell[0] : prev.cell[0];
      const least = Math.min(edge, prev.shown >= 3 ? 2 : 1);
      expect(fails, moved >= least && s.cell[1] === prev.cell[1],
             `${what}: from row ${prev.cell[0] + 1} to row ${s.cell[0] + 1} (column ${prev.cell[1] + 1} to ${s.cell[1] + 1}), ` +
             `${prev.shown} rows in view`);
    }
  });
  if (hidden > 4) {
    fails.push(`${where}: ${hidden} keys in all left the focused box out of view`);
  }
}

// What each live region gained by an action: act does it, settled waits
// for its end, and a little more time lets in what comes a frame later.
async function told(t, act, settled) {
  await t.evaluate(watchLive);
  await act();
  if (settled) {
    await settled();
  }
  await t.sleep(300);
  return t.evaluate(() => window.gesagt.regions);
}

function expectTold(fails, regions, what, { most = 200, says = [] } = {}) {
  for (const [where, g] of Object.entries(regions)) {
    expect(fails, g.chars <= most, `${what}: ${where} gains ${g.chars} characters: ${JSON.stringify(g.text.slice(0, 160))}`);
  }
  const all = Object.values(regions).map((g) => g.text).join(" | ");
  for (const [part, where] of says) {
    const g = regions[where];
    expect(fails, !!g && g.text.includes(part), `${what}: ${where} does not say ${JSON.stringify(part)}; said: ${JSON.stringify(all.slice(0, 300))}`);
  }
}

const quiet = (t) => t.waitFor("the transcript live again", () => document.getElementById("ausgabe").getAttribute("aria-live") !== "off", null, 10);

// An answer file with 40 words the program does not know, one a line,
// then a short dialogue.
const WORDS = lines([...[...Array(40).keys()].map((i) => `wort${i + 1}`), ...SHORT]);

// A case on a page opened with what runCase does not give (a phone's
// browser, the browser's font size): opened, its first line awaited, body
// run, and nothing the page did wrong; its storage emptied after.
function opened(options, body) {
  return async (driver, fails) => {
    const t = await driver.open({ page: "ohne", init: [watchIntroduction], ...options });
    try {
      await on(t).firstLine();
      await body(t, fails);
      const problems = await t.problems();
      expect(fails, problems.errors.length === 0, `errors in the page: ${problems.errors.join("; ")}`);
      expect(fails, problems.refused.length === 0, `refused by the page's policy: ${problems.refused.slice(0, 5).join("; ")}`);
    } finally {
      await t.clearStorage().catch(() => {});
      await t.close();
    }
  };
}

// ---- The cases ----------------------------------------------------------------------------
const CASES = [
  // In each engine: each scrolls to a focused element its own way. WebKit's
  // driver opens a viewport narrower than its window in a frame, which must
  // fit in the window's 720 px: 700 px tall there.
  ...[["chromium", 740], ["firefox", 740], ["webkit", 700]].map(([engine, tall]) => ({
    name: `for every user: the grid walked by keyboard at 1280 x 800, 360 x ${tall} and 320 x 200 (400 % zoom), first cell to last and back: the focused checkbox always whole in view below the sticky header, the arrows one cell on, Page Down and Page Up by the rows in view, Ctrl+Home and Ctrl+End to the first and last cell (${engine})`,
    only: engine,
    viewport: { width: 1280, height: 800 },
    run: async (t, fails) => {
      for (const [w, h] of [[1280, 800], [360, tall], [320, 200]]) {
        if (w !== 1280) {
          await t.viewport({ width: w, height: h });
        }
        await walkGrid(t, fails, `${w} x ${h}`);
      }
    },
  })),
  {
    name: "for every user: what each live region gains per action stays short: Zurück and Neu beginnen one line, not the transcript again; an answer file's 40 hints and a binary file's thousand as their count; a tick its row and value, and once that it fits no CV",
    only: "chromium",  // the page's own words: no engine decides them
    run: async (t, fails) => {
      await waitText(t, "Die Zuordnung beginnt nun.");
      await type(t, WHOLE.slice(0, 11));
      await waitEchoed(t, 11);
      // A typed answer: the transcript gains it and the next question, as
      // on the console.
      let r = await told(t, () => type(t, WHOLE.slice(11, 14)), () => waitText(t, "mit F3 rueckwaerts"));
      expectTold(fails, r, "an answer typed", { most: 1000, says: [["F3 rueckwaerts", "#ausgabe"]] });
      r = await told(t, () => t.click("#zurueck"), async () => {
        await waitEchoed(t, 13);
        await quiet(t);
      });
      expectTold(fails, r, "Zurück", { says: [["Zurückgenommen: \"0\"", "#dialog-meldung"]] });
      r = await told(t, () => t.click("#neu"), async () => {
        await waitEchoed(t, 0);
        await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
        await quiet(t);
      });
      expectTold(fails, r, "Neu beginnen", { says: [["Neu begonnen.", "#dialog-meldung"]] });
      const hints = reference(WORDS).both.split("\n").filter((l) => l.startsWith("tastwerk: ")).length;
      expect(fails, hints === 40, `the Linux program gives ${hints} hints for the file of 40 words`);
      for (const [what, file, data] of [["an answer file of 40 unknown words", "woerter.txt", WORDS],
        ["a binary file of 200 kB", "binaer.bin", binary(200 * 1024)]]) {
        r = await told(t, () => t.load({ name: file, data }), async () => {
          await waitStatus(t);
          await quiet(t);
        });
        const n = await t.evaluate(() => document.querySelectorAll("#ausgabe .hinweis").length);
        expect(fails, n >= 40, `${what}: ${n} hints in the transcript`);
        expectTold(fails, r, what, { says: [[`${n} Hinweise`, "#dialog-meldung"]] });
        await t.click("#neu");
        await waitText(t, "Die Zuordnung beginnt nun.");
      }
      await tableReady(t);
      const f3 = Object.assign([...FACTORY], { 6: "3" });
      const f3big = Object.assign([...FACTORY], { 6: "37" });
      for (const [what, z, now] of [["a tick", "3", f3], ["a tick above 255", "7", f3big]]) {
        const v = values(now).get(CVS[6]);
        r = await told(t, () => t.click(box(6, z)), () => t.waitFor("the tick's value",
          (w) => document.querySelector("#tabelle tr[data-cv='159'] .wert").textContent === w, String(v), 10));
        const line = `${spoken(SLOTS[6])}: ${v}`;
        expectTold(fails, r, `${what} (${line})`, { says: [[line, "#tabelle-ansage"]] });
        const all = Object.values(r).map((g) => g.text).join(" | ");
        const fits = (all.match(/passt in keine CV/g) || []).length;
        expect(fails, fits === (v > 255 ? 1 : 0), `${what}: "passt in keine CV" said ${fits} times: ${JSON.stringify(all)}`);
      }
    },
  },
  {
    name: "for every user: names read aloud as words: a marked row \"F4 rückwärts, weicht von der Werkseinstellung ab\" in the table and the result, its checkboxes \"F4 rückwärts: Aux 3\"; the screen shows the program's \"F4 rueckwaerts\"",
    only: "chromium",  // the page's own words
    run: async (t, fails) => {
      await tableReady(t);
      const now = Object.assign([...FACTORY], { 9: "3" });
      await clickTo(t, FACTORY, now);
      await t.waitFor("the row marked", () => !!document.querySelector("#tabelle tr.abweichend[data-cv='168']"), null, 10);
      await t.waitFor("the result's row marked", () => !!document.querySelector("#ergebnis tr.abweichend[data-cv='168']"), null, 10);
      const got = await t.evaluate(() => {
        const tr = document.querySelector("#tabelle tr[data-cv='168']");
        const res = document.querySelector("#ergebnis tr[data-cv='168']");
        const all = [...document.querySelectorAll("#tabelle [aria-label], #ergebnis [aria-label]")].map((e) => e.getAttribute("aria-label"));
        return {
          row: tr.querySelector("th").getAttribute("aria-label"),
          shown: tr.querySelector("th .lang").textContent,
          result: res.children[2].getAttribute("aria-label"),
          resultShown: res.children[2].textContent,
          boxes: [...tr.querySelectorAll("input[type=checkbox]")].map((b) => b.getAttribute("aria-label")),
          odd: all.filter((l) => /\s,|ae|oe|ue/.test(l)),
        };
      });
      const want = "F4 rückwärts, weicht von der Werkseinstellung ab";
      expect(fails, got.row === want, `the table's row is named ${JSON.stringify(got.row)}, want ${JSON.stringify(want)}`);
      expect(fails, got.result === want, `the result's row is named ${JSON.stringify(got.result)}, want ${JSON.stringify(want)}`);
      expect(fails, got.shown === "F4 rueckwaerts" && got.resultShown === "F4 rueckwaerts",
             `shown: table ${JSON.stringify(got.shown)}, result ${JSON.stringify(got.resultShown)}, want the program's "F4 rueckwaerts"`);
      const boxes = OUTPUT_NAMES.map((n) => `F4 rückwärts: ${n}`);
      expect(fails, got.boxes.join("|") === boxes.join("|"), `the row's checkboxes are named ${got.boxes.join(", ")}`);
      expect(fails, got.odd.length === 0, `names with a blank before a comma or written-out umlauts: ${got.odd.slice(0, 4).join("; ")}`);
    },
  },
  {
    name: "for every user: when a run ends, typed or from a file, the focus goes to Neu beginnen and the input line is read-only, saying why",
    only: "chromium",  // the page's own focus; the engines' focus is that of the other cases
    run: async (t, fails) => {
      const ended = async (what) => {
        await waitStatus(t);
        const got = await t.evaluate(() => {
          const e = document.getElementById("eingabe");
          const described = (e.getAttribute("aria-describedby") || "").split(/\s+/).filter((id) => id)
            .map((id) => document.getElementById(id)).filter((x) => x).map((x) => x.textContent).join(" ");
          return { focus: document.activeElement.id, readOnly: e.readOnly, disabled: e.disabled, why: e.placeholder, described };
        });
        expect(fails, got.focus === "neu", `${what}: the focus on ${got.focus || "the body"}, not on Neu beginnen`);
        expect(fails, got.readOnly || got.disabled, `${what}: the input line still takes text`);
        expect(fails, /beendet|abgebrochen/.test(got.why) && /beendet|abgebrochen/.test(got.described),
               `${what}: the input line says ${JSON.stringify(got.why)}, described by ${JSON.stringify(got.described)}`);
        await t.focus("#eingabe");
        await t.typeKeys("v 0");
        const value = await t.evaluate(() => document.getElementById("eingabe").value);
        expect(fails, value === "", `${what}: the ended input line took ${JSON.stringify(value)}`);
      };
      await type(t, SHORT);
      await waitPrompt(t);
      await t.press("x");
      await ended("typed");
      await t.click("#neu");
      await waitText(t, "Die Zuordnung beginnt nun.");
      await t.load({ name: "antworten.txt", data: lines(SHORT) });
      await ended("from a file");
    },
  },
  {
    name: "for every user: the browser's font size at 200 % on a 360 px screen: only the grid scrolls sideways, its labels stay at the left and the focused box in view, no two checkboxes overlap, the heads lie flat and whole, the answer keys show their names, the input line 150 px or wider; in both views",
    needs: ["fontSize"],
    alone: opened({ fontSize: 32, viewport: { width: 360, height: 740 } }, async (t, fails) => {
      const where = "200 %, 360 px";
      const keysAre = async (want, what) => {
        await t.waitFor(`the keys ${want}`, (w) => [...document.querySelectorAll("#antworttasten button")]
          .filter((b) => !b.hidden).map((b) => b.dataset.zeichen || "*").join("") === w, want, 10);
        const k = await t.evaluate(keysShown);
        expect(fails, k.unnamed.length === 0, `${where}, ${what}: keys without their whole name: ${k.unnamed.join(", ")}`);
      };
      await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
      const size = await t.evaluate(() => parseFloat(getComputedStyle(document.documentElement).fontSize));
      expect(fails, size === 32, `the page's font size is ${size} px, not 32`);
      await expectNarrow(t, fails, `${where}, dialogue`);
      const input = await t.evaluate(() => document.getElementById("eingabe").getBoundingClientRect().width);
      expect(fails, input >= 150, `${where}: the input line is ${Math.round(input)} px wide`);
      await keysAre(KEYS_AT.platz, "a slot's question");
      await type(t, SHORT.slice(0, 6));
      await keysAre(KEYS_AT.weiter, "more keys?");
      await type(t, ["n"]);
      await keysAre(KEYS_AT.liste, "the listing's question");
      await type(t, ["a"]);
      await keysAre(KEYS_AT.taste, "the final wait");
      const out = await t.evaluate(outsideWindow);
      expect(fails, out.length === 0, `${where}, dialogue: out of the window: ${out.join(", ")}`);
      await tableReady(t);
      await expectNarrow(t, fails, `${where}, table`);
      const out2 = await t.evaluate(outsideWindow);
      expect(fails, out2.length === 0, `${where}, table: out of the window: ${out2.join(", ")}`);
      const grid = await t.evaluate(gridAtLargeText);
      expect(fails, grid.length === 0, `${where}: ${grid.slice(0, 5).join("; ")}`);
      const sticky = await t.evaluate(() => {
        const b = document.getElementById("tabellenbox");
        b.scrollLeft = b.scrollWidth;
        const left = b.getBoundingClientRect().left;
        const moved = [...document.querySelectorAll("#tabelle tbody th")].filter((th) => Math.abs(th.getBoundingClientRect().left - left) > 1.5);
        const r = [b.scrollWidth > b.clientWidth, moved.length];
        b.scrollLeft = 0;
        return r;
      });
      expect(fails, sticky[1] === 0, `${where}: scrolled sideways, ${sticky[1]} row labels leave the grid's left edge`);
      await t.focus("#nur-abweichende");
      for (const k of ["Tab", "Control+Home", "End", "ArrowDown", "Home"]) {
        await t.press(k);
        const [name, wrong] = await t.evaluate(focusedInBox);
        expect(fails, !wrong, `${where}: after ${k} the focused ${name} is ${wrong}`);
      }
    }),
  },
  // Chromium and WebKit: the engines of most phones.
  ...["chromium", "webkit"].map((engine) => ({
    name: `for every user: targets at 360 and 320 px, both views: every checkbox, answer key and button 24 x 24 px or 24 px from its neighbours, none overlapping; no checkbox over a row's label ("Stand →" and "Stand ←") (${engine})`,
    only: engine,
    viewport: { width: 360, height: 640 },
    run: async (t, fails) => {
      for (const [w, h] of [[360, 640], [320, 568]]) {
        if (w !== 360) {
          await t.viewport({ width: w, height: h });
        }
        await t.click("#ansicht-dialog");
        await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
        await t.waitFor("the answer keys", () => document.querySelectorAll("#antworttasten button:not([hidden])").length > 0, null, 10);
        const d = await t.evaluate(targetProblems);
        expect(fails, d.length === 0, `${w} px, dialogue: ${d.length} targets too small: ${d.slice(0, 4).join("; ")}`);
        await tableReady(t);
        const g = await t.evaluate(targetProblems);
        expect(fails, g.length === 0, `${w} px, table: ${g.length} targets too small: ${g.slice(0, 4).join("; ")}`);
        const l = await t.evaluate(labelsCovered);
        expect(fails, l.length === 0, `${w} px: labels covered: ${l.slice(0, 4).join("; ")}`);
      }
    },
  })),
  {
    name: "for every user: forced colours: typed lines stand apart from the program's by an edge or an indent, the transcript keeps its border",
    only: "chromium",
    needs: ["forcedColors"],
    run: async (t, fails) => {
      await type(t, SHORT.slice(0, 3));
      await waitEchoed(t, 3);
      await t.emulateForcedColors(true);
      try {
        const got = await t.evaluate(() => {
          const a = document.getElementById("ausgabe");
          const typed = a.querySelector(".eingabe");
          const program = [...a.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
          const textLeft = (n) => {
            const r = document.createRange();
            r.selectNodeContents(n);
            return r.getClientRects()[0].left;
          };
          const s = getComputedStyle(typed);
          const b = getComputedStyle(a);
          return {
            forced: matchMedia("(forced-colors: active)").matches,
            edge: s.borderLeftStyle !== "none" && s.borderLeftStyle !== "hidden" ? parseFloat(s.borderLeftWidth) : 0,
            indent: textLeft(typed.firstChild) - textLeft(program),
            border: ["Top", "Right", "Bottom", "Left"].filter((side) => b[`border${side}Style`] !== "none" &&
              parseFloat(b[`border${side}Width`]) >= 1),
          };
        });
        expect(fails, got.forced, "forced colours are not active in the page");
        expect(fails, got.edge >= 1 || got.indent >= 4, `a typed line: edge ${got.edge} px, indented ${got.indent.toFixed(1)} px from the program's text`);
        expect(fails, got.border.length === 4, `the transcript's border only at ${got.border.join(", ") || "no side"}`);
      } finally {
        await t.emulateForcedColors(false);
      }
    },
  },
  {
    name: "for every user: print of the dialogue view with nur das Ergebnis drucken: the result alone, no transcript; without it the transcript after the result",
    only: "chromium",
    needs: ["printMedia"],
    typed: SHORT,
    check: async (t, fails) => {
      const printed = async () => {
        await t.emulatePrint(true);
        try {
          const [dialog, transcript] = await t.evaluate(() => ["dialog", "ausgabe"]
            .map((id) => document.getElementById(id).getClientRects().length > 0));
          return { dialog, transcript, problems: await t.evaluate(printProblems, { whole: ["#ergebnis"], ifShown: [] }) };
        } finally {
          await t.emulatePrint(false);
        }
      };
      await t.click("#nur-ergebnis");
      let p = await printed();
      expect(fails, !p.dialog && !p.transcript, `with the switch: the dialogue ${p.dialog ? "is" : "is not"} printed, the transcript ${p.transcript ? "is" : "is not"}`);
      expect(fails, p.problems.length === 0, `with the switch: ${p.problems.slice(0, 4).join("; ")}`);
      const onScreen = await t.evaluate(() => document.getElementById("ausgabe").getClientRects().length > 0);
      expect(fails, onScreen, "with the switch the transcript is gone from the screen too");
      await t.click("#nur-ergebnis");
      p = await printed();
      expect(fails, p.transcript, "without the switch the transcript is not printed");
    },
  },
  {
    name: "for every user: on a touch screen (a phone's browser at 360 x 740) the messages name the undo and redo buttons, not Ctrl+Z",
    needs: ["mobile"],
    alone: opened({ mobile: true, viewport: { width: 360, height: 740 } }, async (t, fails) => {
      await tableReady(t);
      for (const [button, want] of [["#werkseinstellung", "Rückgängig: der Knopf „Rückgängig“"],
        ["#alles-aus", "Rückgängig: der Knopf „Rückgängig“"], ["#rueckgaengig", "Wiederholen: der Knopf „Wiederholen“"],
        ["#wiederholen", "Rückgängig: der Knopf „Rückgängig“"]]) {
        await t.click(button);
        const said = await t.evaluate(() => document.getElementById("tabelle-meldung").textContent);
        expect(fails, said.includes(want) && !/Strg|Ctrl/.test(said), `${button}: the message says ${JSON.stringify(said)}`);
      }
    }),
  },
  {
    name: "for every user: axe finds nothing in either view at 1280 and 360 px, with a marked row and its announcement, the print switch on, and a run ended",
    only: "chromium",
    viewport: { width: 1280, height: 800 },
    run: async (t, fails) => {
      for (const [w, h] of [[1280, 800], [360, 740]]) {
        await t.viewport({ width: w, height: h });
        await t.click("#ansicht-dialog");
        await waitText(t, "Die Zuordnung beginnt nun.");
        await t.focus("#eingabe");
        await type(t, SHORT.slice(0, 2));
        await waitEchoed(t, 2);
        await expectAccessible(t, fails, `${w} px, dialogue in its run`);
        await type(t, SHORT.slice(2));
        await waitPrompt(t);
        await t.press("x");
        await waitStatus(t);
        await t.click("#nur-ergebnis");
        await expectAccessible(t, fails, `${w} px, dialogue ended`);
        await t.click("#nur-ergebnis");
        await tableReady(t);
        await t.click(box(9, "3"));
        await t.waitFor("the tick told", () => document.getElementById("tabelle-ansage").textContent !== "", null, 10);
        await expectAccessible(t, fails, `${w} px, table with a tick`);
        await t.click(box(9, "3"));
        await t.click("#ansicht-dialog");
        await t.click("#neu");
      }
    },
  },
];

module.exports = { CASES };
