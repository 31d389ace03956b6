// The browser tests' cases for faults the page once had: each row fails
// with one of them and passes without it. What the table's model holds
// (its undo steps, the CV text reader, link values) is tested without a
// browser (tests/belegung.js); these rows look at what only the page does:
// its messages, the grid's keys, the answer keys, files in the table view,
// the layout at two widths, a phone's viewport, print and a paste. Written
// against schritte.js like faelle.js; Chromium only, as no engine decides
// what they look at.
"use strict";
const { lines } = require("./eingaben");
const { expect } = require("./pruefen");
const { tableShown } = require("./sonden");
const {
  CVS, FACTORY, OUTPUTS, REACHED, REACHED_LINES, SHORT, SLOTS, TABLE_FILES, answers, box, charsOf, checked,
  echoed, expectResult, expectShown, expectTable, focused, listing, on, reference, tableView, tableWanted,
  type, usable, values, waitEchoed, waitPrompt, waitSelector, waitText,
} = require("./schritte");

// ---- Helpers ---------------------------------------------------------------------------
// A slot's short label on a narrow screen: its key or condition, and the
// direction as an arrow ("F3 →", "Stand ←").
function shortLabel(name) {
  const w = name.split(" ");
  return `${w[w.length - 2]} ${w[w.length - 1] === "vorwaerts" ? "\u2192" : "\u2190"}`;
}

// The assignment and the values an answer file leaves in the table.
function fileTable(file) {
  const vals = new Map(listing(reference(lines([...file.slice(0, -1), "a"])).out));
  return { assign: CVS.map((cv) => charsOf(vals.get(cv))), vals };
}

// Until the table reads as want, for at most s seconds; false if it does not.
async function tableWithin(t, assign, vals, s) {
  const want = tableWanted(assign, vals);
  for (const end = Date.now() + s * 1000; Date.now() < end; await t.sleep(40)) {
    if (await t.evaluate(tableShown, OUTPUTS) === want) {
      return true;
    }
  }
  return false;
}

// A few frames and a moment for the page (and a smooth scroll) to settle.
function settled(t) {
  return t.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 300)))));
}

// ---- Probes, run inside the page ---------------------------------------------------------
// Answer files given to the page's file field one after the other, gap ms
// apart, as its button hands a file over: each { name, text } or made of
// a line repeated count times and a tail.
async function loadFiles([files, gap]) {
  const feld = document.getElementById("datei");
  for (const [i, f] of files.entries()) {
    if (i > 0) {
      await new Promise((r) => setTimeout(r, gap));
    }
    const d = new DataTransfer();
    d.items.add(new File([f.line ? f.line.repeat(f.count) + f.tail : f.text], f.name));
    feld.files = d.files;
    feld.dispatchEvent(new Event("change"));
  }
}

// The answer keys shown, by their characters ("*" for the final wait's).
function keysNow() {
  return [...document.querySelectorAll("#antworttasten button")].filter((b) => !b.hidden && b.getClientRects().length)
    .map((b) => b.dataset.zeichen || "*").join("");
}

// Before the page's script: each frame until the program's first question,
// the answer keys shown then (there must be none: the introduction and its
// pauses ask nothing).
function watchKeysBeforeQuestion() {
  window.tastenVorFrage = [];
  const schauen = function () {
    const a = document.getElementById("ausgabe");
    if (a && a.textContent.includes("Welche Funktionen sollen mit F0 vorwaerts")) {
      return;
    }
    const k = [...document.querySelectorAll("#antworttasten button")].filter((b) => !b.hidden && b.getClientRects().length);
    if (k.length && window.tastenVorFrage.length < 5) {
      window.tastenVorFrage.push(`${k.length} keys at ${JSON.stringify((a ? a.textContent : "").slice(-60))}`);
    }
    requestAnimationFrame(schauen);
  };
  requestAnimationFrame(schauen);
}

// An answer file dropped on the transcript whose reading stops for a while
// after its first cut bytes, so that its run waits for input at a question
// in between. Each frame from the moment the file's run has taken the
// transcript until the run has ended: the answer keys shown (none may be);
// then, a few frames after the end, the keys shown.
async function dropSlowFile([data, cut, name]) {
  const bytes = new Uint8Array(data);
  const f = new File([bytes], name);
  f.stream = () => {
    let teil = 0;
    return new ReadableStream({
      async pull(c) {
        if (teil === 0) {
          c.enqueue(bytes.slice(0, cut));
        } else if (teil === 1) {
          await new Promise((r) => setTimeout(r, 400));
          c.enqueue(bytes.slice(cut));
        } else {
          c.close();
        }
        teil++;
      },
    });
  };
  const ausgabe = document.getElementById("ausgabe");
  const status = document.getElementById("status");
  const vorher = ausgabe.firstChild;
  const zeigt = () => [...document.querySelectorAll("#antworttasten button")].filter((b) => !b.hidden && b.getClientRects().length)
    .map((b) => b.dataset.zeichen || "*").join("");
  const gesehen = [];
  let gewartet = false;
  const t = { files: [f], types: ["Files"], items: [{ kind: "file", type: "", getAsFile: () => f }] };
  for (const type of ["dragover", "drop"]) {
    const e = new DragEvent(type, { bubbles: true, cancelable: true });
    Object.defineProperty(e, "dataTransfer", { value: t });
    ausgabe.dispatchEvent(e);
  }
  const ende = performance.now() + 20000;
  while (status.textContent === "" && performance.now() < ende) {
    await new Promise((r) => requestAnimationFrame(r));
    if (!ausgabe.contains(vorher)) {
      const k = zeigt();
      if (k && gesehen.length < 5) {
        gesehen.push(`"${k}" at ${JSON.stringify(ausgabe.textContent.slice(-60))}`);
      }
      // The run waited at a question once the reading stopped.
      gewartet = gewartet || /\?\n$/.test(ausgabe.textContent);
    }
  }
  for (let i = 0; i < 3; i++) {
    await new Promise((r) => requestAnimationFrame(r));
  }
  return { during: gesehen, after: zeigt(), ended: status.textContent, waited: gewartet };
}

// The focused box and where it stands: the window's scroll position and
// height, the box's edges, the scroll events counted since window.rollen
// was set; with next, the bottom of the box below it.
function focusedPlace(next) {
  const f = document.activeElement;
  const r = f.getBoundingClientRect();
  const below = next ? f.closest("tr").nextElementSibling.querySelector(`input[data-zeichen="${f.dataset.zeichen}"]`) : null;
  return { label: f.getAttribute("aria-label") || f.id, y: window.scrollY, top: r.top, bottom: r.bottom, height: innerHeight,
           scrolls: window.rollen || 0, below: below ? below.getBoundingClientRect().bottom : null };
}

// The layout of the table as it stands, each fault in words: with a row
// under the sticky header, what is at each header cell's centre and
// whether the cell lets a row show through; per row, the CV shown once
// (the column, or at a narrow width the line under the label); each
// checkbox within its cell; and the short labels where they show.
function tableLayout([cv, shortWanted]) {
  const problems = [];
  const shows = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden" &&
    e.getBoundingClientRect().width > 1 && e.getBoundingClientRect().height > 1;
  document.querySelector(`#tabelle tr[data-cv="${cv}"]`).scrollIntoView({ block: "start" });
  const under = document.querySelector(`#tabelle tr[data-cv="${cv}"]`).getBoundingClientRect();
  for (const th of [...document.querySelectorAll("#tabelle thead th")].filter(shows)) {
    const r = th.getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    const hit = document.elementFromPoint(x, y);
    const name = th.textContent.trim() || "(empty)";
    if (!hit || !th.contains(hit)) {
      problems.push(`header ${name}: at its centre ${hit ? hit.tagName + (hit.closest("tr[data-cv]") ? " of a row" : "") : "nothing"}`);
    }
    const bg = getComputedStyle(th).backgroundColor;
    const m = /rgba?\(\d+, \d+, \d+(?:, ([\d.]+))?\)/.exec(bg);
    if (!m || (m[1] !== undefined && Number(m[1]) < 1)) {
      problems.push(`header ${name}: background ${bg}, rows show through`);
    }
  }
  if (under.top > 5) {
    problems.push(`the row of CV ${cv} is not under the header (top ${under.top})`);
  }
  for (const tr of document.querySelectorAll("#tabelle tbody tr[data-cv]")) {
    const want = "CV " + tr.dataset.cv;
    const seen = [tr.querySelector("td.cv"), tr.querySelector("th .cv-klein")].filter((e) => e && shows(e))
      .map((e) => (e.classList.contains("cv-klein") ? e.textContent.trim() : "CV " + e.textContent.trim()));
    if (seen.length !== 1 || seen[0] !== want) {
      problems.push(`${want}: the CV shown as ${JSON.stringify(seen)}`);
    }
    for (const c of tr.querySelectorAll("input[type=checkbox]")) {
      const b = c.getBoundingClientRect(), d = c.closest("td").getBoundingClientRect();
      if (b.left < d.left - 0.5 || b.right > d.right + 0.5 || b.width === 0) {
        problems.push(`${want}, ${c.dataset.zeichen}: the box ${b.left.toFixed(1)}..${b.right.toFixed(1)} in its cell ` +
                      `${d.left.toFixed(1)}..${d.right.toFixed(1)}`);
      }
    }
    if (shortWanted) {
      const k = tr.querySelector("th .kurz");
      const text = k && shows(k) ? k.textContent.trim() : null;
      if (text !== shortWanted[tr.dataset.cv]) {
        problems.push(`${want}: the short label ${JSON.stringify(text)}, want ${JSON.stringify(shortWanted[tr.dataset.cv])}`);
      }
    }
  }
  window.scrollTo(0, 0);
  return problems.slice(0, 8);
}

// A row's marks: its class, the weights of its label and of its value as
// shown (its cell, or at a narrow width the line in the label), and the
// label's accessible name.
function rowMarks(cv) {
  const tr = document.querySelector(`#tabelle tr[data-cv="${cv}"]`);
  const value = [tr.querySelector(".wert"), tr.querySelector(".wert-klein")].find((e) => e && e.getClientRects().length > 0);
  return { marked: tr.classList.contains("abweichend"), label: Number(getComputedStyle(tr.querySelector("th")).fontWeight),
           value: value ? Number(getComputedStyle(value).fontWeight) : null, name: tr.querySelector("th").getAttribute("aria-label") };
}

// ---- The cases ------------------------------------------------------------------------
// Every name begins with "regression:", so that SEITE_FAELLE='^regression:' picks them.
const F3 = Object.assign([...FACTORY], { 6: "3" });  // F3 vorwaerts also switches Aux 3
const SMALL = TABLE_FILES[2][1];  // block 1, a value above 255, the deviations listed
// An answer file of 32 MiB, made in the page: all outputs named over and
// over at the first prompt, then the rest of a dialogue.
const LARGE = { name: "gross.txt", line: "v h 1 2 3 4 5 6 7 8\n", count: (32 << 20) / 20, tail: "0\n0\n0\n0\n0\n0\nn\na\n" };

const CASES = [
  {
    name: "regression: a ticked row is marked bold and in words for a screen reader; after Rückgängig the message says how to redo, after Wiederholen how to undo",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      await expectTable(t, fails, FACTORY, values(FACTORY), "at first");
      const before = await t.evaluate(rowMarks, CVS[6]);
      expect(fails, !before.marked && before.name === "F3 vorwärts", `before the tick the row is named ${JSON.stringify(before.name)}`);
      await t.click(box(6, "3"));
      await expectTable(t, fails, F3, values(F3), "ticked");
      for (const [w, h] of [[1280, 720], [360, 640]]) {
        await t.viewport({ width: w, height: h });
        const m = await t.evaluate(rowMarks, CVS[6]);
        expect(fails, m.marked && m.label >= 600 && m.value >= 600,
               `${w} px, the marked row of F3 vorwaerts: marked ${m.marked}, its label's weight ${m.label}, its value's ${m.value}`);
        expect(fails, m.name === "F3 vorwärts, weicht von der Werkseinstellung ab",
               `${w} px, the marked row's label is named ${JSON.stringify(m.name)}`);
        const plain = await t.evaluate(rowMarks, CVS[8]);
        expect(fails, !plain.marked && plain.label < 600 && plain.value < 600 && plain.name === "F4 vorwärts",
               `${w} px, the unmarked row of F4 vorwaerts: weights ${plain.label} and ${plain.value}, named ${JSON.stringify(plain.name)}`);
      }
      const message = () => document.getElementById("tabelle-meldung").textContent;
      await t.click("#rueckgaengig");
      await expectShown(t, fails, message, null, "Rückgängig gemacht: F3 vorwaerts: Aux 3. Wiederholen: Strg+Y",
                        "after Rückgängig: #tabelle-meldung");
      const undone = await t.evaluate(rowMarks, CVS[6]);
      expect(fails, !undone.marked && undone.name === "F3 vorwärts", `after Rückgängig the row is named ${JSON.stringify(undone.name)}`);
      await t.click("#wiederholen");
      await expectShown(t, fails, message, null, "Wiederholt: F3 vorwaerts: Aux 3. Rückgängig: Strg+Z",
                        "after Wiederholen: #tabelle-meldung");
    },
  },
  {
    name: "regression: the grid by keyboard: Ctrl+Home and Ctrl+End to the grid's first and last box; the keys move the page only to keep the focused box in view; after a click on a box, Shift+Tab leaves the grid",
    only: "chromium",
    viewport: { width: 1280, height: 720 },
    run: async (t, fails) => {
      await tableView(t);
      const at = () => t.evaluate(() => document.activeElement.getAttribute("aria-label") || document.activeElement.id);
      for (const [key, want] of [["Control+Home", "F0 vorwärts: Licht vorne"], ["Control+End", "bei Fahrt rückwärts: Aux 8"]]) {
        await t.focus(box(12, "4"));
        await t.press(key);
        expect(fails, await at() === want, `${key} from F6 vorwaerts / Aux 4 leads to ${await at()}, want ${want}`);
      }
      // The box in the middle of the window: moving within view scrolls nothing.
      await t.focus(box(20, "5"));
      await t.evaluate(() => {
        const r = document.activeElement.getBoundingClientRect();
        window.scrollBy(0, r.top - innerHeight / 2);
      });
      await settled(t);
      await t.evaluate(() => {
        window.rollen = 0;
        window.addEventListener("scroll", () => { window.rollen++; });
      });
      const start = await t.evaluate(focusedPlace);
      const walk = [["ArrowRight", "Aux 6"], ["ArrowDown", "Aux 6"], ["ArrowLeft", "Aux 5"], ["ArrowUp", "Aux 5"],
        ["End", "Aux 8"], ["Home", "Licht vorne"]];
      for (const [key, output] of walk) {
        await t.press(key);
        const now = await t.evaluate(focusedPlace);
        expect(fails, now.label.endsWith(": " + output), `${key} leads to ${now.label}, want the box of ${output}`);
      }
      await settled(t);
      const end = await t.evaluate(focusedPlace);
      expect(fails, end.scrolls === 0 && end.y === start.y,
             `${walk.map((k) => k[0]).join(", ")} within view scrolled the page ${end.scrolls} times, from ${start.y} to ${end.y}`);
      // A box just below the window: the page scrolls it in, and no further
      // than that and the few pixels the page keeps from the edge.
      await t.focus(box(20, "5"));
      await t.evaluate(() => window.scrollBy(0, document.activeElement.getBoundingClientRect().bottom - (innerHeight - 8)));
      await settled(t);
      const before = await t.evaluate(focusedPlace, true);
      const needed = before.below - before.height;
      await t.press("ArrowDown");
      await settled(t);
      const after = await t.evaluate(focusedPlace);
      const moved = after.y - before.y;
      expect(fails, needed > 0 && after.top >= 0 && after.bottom <= after.height + 0.5 && moved <= needed + 8,
             `ArrowDown to a box ${needed.toFixed(1)} px below the window: the page moved ${moved.toFixed(1)} px, ` +
             `the box at ${after.top.toFixed(1)}..${after.bottom.toFixed(1)} in a window ${after.height} px high`);
      // A click puts the grid's one tab stop on the box (one in a row after
      // the stop the keys left): Shift+Tab leaves the grid backwards, and
      // Tab comes back to that box.
      await t.click(box(30, "h"));
      expect(fails, await at() === "F15 vorwärts: Licht hinten", `the click left the focus on ${await at()}`);
      await t.press("Shift+Tab");
      const before_grid = await t.evaluate(() => !!(document.activeElement.compareDocumentPosition(document.getElementById("tabelle")) &
        Node.DOCUMENT_POSITION_FOLLOWING));
      expect(fails, before_grid, `Shift+Tab after a click on a box lands on ${await at()}, not before the grid`);
      await t.press("Tab");
      expect(fails, await at() === "F15 vorwärts: Licht hinten", `Tab back into the grid lands on ${await at()}`);
    },
  },
  {
    name: "regression: no answer key shows during the introduction and its pauses, nor after the end of a typed run",
    only: "chromium",
    page: "mit",
    init: watchKeysBeforeQuestion,
    run: async (t, fails) => {
      await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
      const early = await t.evaluate(() => window.tastenVorFrage);
      expect(fails, early.length === 0, `answer keys before the first question: ${early.join("; ")}`);
    },
    typed: SHORT,
    check: async (t, fails) => {
      await settled(t);
      const k = await t.evaluate(keysNow);
      expect(fails, k === "", `after the end of the run the answer keys ${JSON.stringify(k)} show`);
    },
  },
  {
    name: "regression: no answer key shows during a file's run in the dialogue, though it waits for the file, nor after its end; in the table view then, Antworten speichern is there",
    only: "chromium",
    input: lines(SHORT),
    run: async (t, fails) => {
      await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
      const seen = await t.evaluate(dropSlowFile, [[...lines(SHORT)], 8, "langsam.txt"]);
      expect(fails, seen.ended !== "" && seen.waited, `the file's run: ended ${JSON.stringify(seen.ended)}, waited at a question ${seen.waited}`);
      expect(fails, seen.during.length === 0, `answer keys during the file's run: ${seen.during.join("; ")}`);
      expect(fails, seen.after === "", `after the file's run the answer keys ${JSON.stringify(seen.after)} show`);
    },
    check: async (t, fails) => {
      await tableView(t);
      if (!(await usable(t, "#antworten-speichern"))) {
        fails.push("no Antworten speichern in the table view after a file's run");
        return;
      }
      const saved = await t.download("#antworten-speichern");
      const run = reference(saved.data);
      const listed = new Map(listing(run.out) || []);
      expect(fails, run.rc === 0 && [...values(FACTORY)].every(([cv, v]) => listed.get(cv) === v),
             `the table's answers saved give ${JSON.stringify([...listed].slice(0, 4))}... (status ${run.rc})`);
    },
  },
  {
    name: "regression: a large answer file loaded in the table view, then a small one: the small one, loaded last, is what the table keeps",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      const said = () => t.evaluate(() => document.getElementById("meldung").textContent);
      // The large one alone: its values, and how long its run takes here.
      const begun = Date.now();
      await t.evaluate(loadFiles, [[LARGE], 0]);
      await t.waitFor("the large file's run", () => document.getElementById("meldung").textContent.startsWith("Antwortdatei gross.txt: "), null, 60);
      const took = Date.now() - begun;
      const large = fileTable(["v h 1 2 3 4 5 6 7 8", "0", "0", "0", "0", "0", "0", "n", "a"]);  // the same values
      await expectTable(t, fails, large.assign, large.vals, "the large file alone");
      // Then the large one again, and the small one a moment later, while
      // the large one's run goes on.
      await t.click("#werkseinstellung");
      const again = Date.now();
      await t.evaluate(loadFiles, [[LARGE, { name: "klein.txt", text: SMALL.join("\n") + "\n" }], 100]);
      const small = fileTable(SMALL);
      await expectTable(t, fails, small.assign, small.vals, "the small file, loaded last");
      // Until well after the large one's run would have ended.
      await t.sleep(Math.max(0, 2 * took + 500 - (Date.now() - again)));
      await expectTable(t, fails, small.assign, small.vals, "after the time of the large file's run");
      const message = await said();
      expect(fails, message.startsWith("Antwortdatei klein.txt: Das Programm ist beendet."), `#meldung says ${JSON.stringify(message)}`);
    },
  },
  {
    name: "regression: an answer file loaded in the table view of the page with pauses runs without them: its values well before the pauses' 4 s",
    only: "chromium",
    page: "mit",
    run: async (t, fails) => {
      await tableView(t);
      await expectTable(t, fails, FACTORY, values(FACTORY), "at first");
      await t.load({ name: "klein.txt", data: lines(SMALL) });
      const small = fileTable(SMALL);
      // A wide margin: the pauses alone would take 4 s.
      expect(fails, await tableWithin(t, small.assign, small.vals, 2), "the file's values are not in the table after 2 s");
    },
  },
  {
    name: "regression: In die Tabelle after a dialogue that answered n at the listing question leaves nur abweichende as it was; set by In die Tabelle after w, it stays over a reload",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      await t.click("#nur-abweichende");
      await t.click("#ansicht-dialog");
      await t.focus("#eingabe");
      await type(t, [...REACHED_LINES.slice(0, -1), "n"]);
      await waitPrompt(t);
      await t.click("#in-tabelle");
      const assign = [...REACHED, ...Array(18).fill("")];
      await expectTable(t, fails, assign, values(assign), "taken over after n");
      expect(fails, await checked(t, "#nur-abweichende"), "nur abweichende went off after n at the listing question");
      // Now off, and a dialogue that answers w.
      await t.click("#nur-abweichende");
      await t.click("#ansicht-dialog");
      await t.click("#neu");
      await t.focus("#eingabe");
      await type(t, REACHED_LINES);
      await waitPrompt(t);
      await t.click("#in-tabelle");
      await expectTable(t, fails, assign, values(assign), "taken over after w");
      expect(fails, await checked(t, "#nur-abweichende"), "nur abweichende not set after w");
      await t.reload();
      await waitSelector(t, "#tabelle tbody tr[data-cv]");
      await expectTable(t, fails, assign, values(assign), "after the reload");
      expect(fails, await checked(t, "#nur-abweichende"), "after the reload nur abweichende is off");
      await expectResult(t, fails, reference(lines(answers(assign, "w"))).out, "after the reload");
    },
  },
  {
    name: "regression: the table's layout at 1280 and 360 px: no row shows through the sticky header, the CV once per row (at 360 px under the label), each checkbox within its cell, the short labels' arrows",
    only: "chromium",
    run: async (t, fails) => {
      const shortWanted = Object.fromEntries(SLOTS.map((s, i) => [CVS[i], shortLabel(s)]));
      for (const [w, h] of [[1280, 800], [360, 640]]) {
        await t.viewport({ width: w, height: h });
        await tableView(t);
        const problems = await t.evaluate(tableLayout, [CVS[20], w === 360 ? shortWanted : null]);
        expect(fails, problems.length === 0, `${w} px: ${problems.join("; ")}`);
      }
    },
  },
  {
    name: "regression: on a phone, the page laid out as wide as the phone (360 px), nothing scrolls sideways, in both views",
    only: "chromium",
    needs: ["mobile"],
    noRun: true,
    run: async (t, fails) => {
      const p = await t.newPage({ page: "ohne", mobile: true, viewport: { width: 360, height: 740 } });
      try {
        await on(p).firstLine();
        const width = () => p.evaluate(() => [document.documentElement.clientWidth, document.documentElement.scrollWidth,
          document.body.scrollWidth]);
        for (const view of ["dialogue", "table"]) {
          if (view === "table") {
            await p.click("#ansicht-tabelle");
            await waitSelector(p, "#tabelle tbody tr[data-cv]");
          }
          const [client, ...scroll] = await width();
          expect(fails, client === 360 && Math.max(...scroll) <= client,
                 `${view} view: laid out ${client} px wide, ${Math.max(...scroll)} px of content`);
        }
      } finally {
        await p.close();
      }
    },
  },
  {
    name: "regression: the table's rules in print: a ticked box black, an empty one white; the keyboard help not printed",
    only: "chromium",
    needs: ["printMedia"],
    run: async (t, fails) => {
      await tableView(t);
      await t.emulatePrint(true);
      // The table view prints the locomotive's card, not the grid; the
      // grid's own rules for print are looked at, should it be printed.
      const printed = await t.evaluate(([ticked, empty]) => ({
        ticked: getComputedStyle(document.querySelector(ticked)).backgroundColor,
        empty: getComputedStyle(document.querySelector(empty)).backgroundColor,
        help: getComputedStyle(document.querySelector("#tabelle caption .hilfe")).display,
        shown: [...document.querySelectorAll("body *")].filter((e) => e.getClientRects().length && e.children.length === 0 &&
          /Pfeiltasten/.test(e.textContent)).length,
      }), [box(0, "v"), box(0, "h")]);
      await t.emulatePrint(false);
      expect(fails, printed.ticked === "rgb(0, 0, 0)" && printed.empty === "rgb(255, 255, 255)",
             `printed: a ticked box on ${printed.ticked}, an empty one on ${printed.empty}`);
      expect(fails, printed.help === "none" && printed.shown === 0,
             `printed: the keyboard help's display ${printed.help}, ${printed.shown} element(s) naming the arrow keys`);
    },
  },
  {
    name: "regression: a multi-line paste over a selection in the input line replaces the selection",
    only: "chromium",
    run: async (t, fails) => {
      await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
      await t.evaluate(() => {
        const e = document.getElementById("eingabe");
        e.value = "v 5 6 h";
        e.focus();
        e.setSelectionRange(2, 5);
      });
      await t.paste("x 0\r\ny 0");
      await waitEchoed(t, 1);
      const e = await echoed(t);
      const rest = await t.evaluate(() => document.getElementById("eingabe").value);
      expect(fails, e[0] === "v x 0" && rest === "y 0 h", `echoed ${JSON.stringify(e)}, left in the line ${JSON.stringify(rest)}`);
      expect(fails, await focused(t) === "eingabe", `the focus went to ${await focused(t)}`);
    },
  },
];

module.exports = { CASES };
