// The browser tests' cases of what must come out right: values no CV
// holds never leave the page unnamed, the page's own transcript is not
// read as answers, an answer file sets "nur abweichende" as its listing
// asks, a copied selection has no words for screen readers, the
// dialogue's factory keys, messages in view of their buttons, the focus
// never left on the page's body, and the CV text reader. Written against
// the driver interface of laeufer.js with the steps of schritte.js.
"use strict";
const { lines } = require("./eingaben");
const { expect } = require("./pruefen");
const { copyResultSelection } = require("./sonden");
const {
  ABOVE_255_TABLE, CVS, FACTORY, SLOTS, answers, box, charsOf, checked, clickTo, echoed, expectResult,
  expectShown, expectTable, listing, on, pressAtEnd, reference, tableView, type, values, waitEchoed,
  waitPrompt, waitStatus,
} = require("./schritte");

// ---- Helpers --------------------------------------------------------------------------
// A slot's name as the page gives it to a screen reader: with real umlauts.
function umlaute(text) {
  return text.replace(/ae/g, "ä").replace(/oe/g, "ö").replace(/ue/g, "ü");
}

// An element's text, in the page.
function textIn(css) {
  return document.querySelector(css).textContent;
}

// Until the element's text holds part; else a failure naming what it holds.
async function waitMessage(t, fails, css, part, what) {
  try {
    await t.waitFor(`${css} to say ${part}`, ([s, p]) => document.querySelector(s).textContent.includes(p), [css, part], 10);
    return true;
  } catch (e) {
    fails.push(`${what}: ${css} says ${JSON.stringify(await t.evaluate(textIn, css))}, not ${JSON.stringify(part)}`);
    return false;
  }
}

// "CV-Werte kopieren" clicked, and once it has said something, the
// clipboard: read at once, as Firefox lets a page read it only for a
// moment after a click.
async function copy(t) {
  await t.evaluate(() => { document.getElementById("meldung").textContent = ""; });
  await t.click("#kopieren");
  await t.waitFor("the message on the copy", () => document.getElementById("meldung").textContent !== "", null, 10);
  return t.clipboard();
}

// Two frames drawn: a scroll the page asked for has happened.
function frames(t) {
  return t.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// The element with the focus: its id, tag, type and data-zeichen, whether
// it is an answer key or in the table's rows, and whether it is shown.
function focusIs(t) {
  return t.evaluate(() => {
    const e = document.activeElement;
    return { id: e.id, tag: e.tagName.toLowerCase(), zeichen: e.dataset ? e.dataset.zeichen : undefined,
             inKeys: !!e.closest("#antworttasten"), inTable: !!e.closest("#tabelle tbody"), type: e.type,
             shown: e.getClientRects().length > 0 && !e.hidden };
  });
}

const SUFFIX = ", weicht von der Werkseinstellung ab";  // the words for screen readers on a marked row

// ---- Inputs -----------------------------------------------------------------------------
// The first block answered, then the listing's answer: a file for the table.
const blockOne = (last) => lines(["v 1 0", "h 0", "0", "0", "0", "0", "n", last]);
// A dialogue whose first block deviates everywhere, the deviations listed.
const DEVIATING = ["v 1 0", "h 2 0", "3 0", "0", "0", "4 5 0", "n", "w"];
// The dialogue by its factory keys: [what is done, the line it sends]; "rest"
// sends the rest of block 2 (11 slots) and "no" to block 3.
const BY_FACTORY_KEYS = [["werk", "v 0"], ["werk", "h 0"], ["werk", "1 0"], ["type", "3 0"], ["werk", "2 0"],
  ["werk", "2 0"], ["type", "j"], ["werk", "0"], ["rest", ...Array(11).fill("0"), "n"], ["type", "w"]];
// A dialogue through block 2 whose continuation question is answered by its key.
const TO_BLOCK_TWO = ["v 0", "h 0", "1 0", "1 0", "2 0", "2 0", "j", ...Array(12).fill("0"), "n", "w"];

// ---- Messages in view -------------------------------------------------------------------
// Each control, where its message goes, a part of the message; set: what
// is done before the click; click: the driver's way to save or load a file
// (else a tap where the control stands); invalid: #cv-zeilen's aria-invalid;
// settled: a row's value once the change's values are there, which may
// move what stands below the table.
const CONTROLS = [
  { control: "#link-kopieren", message: "#tabelle-meldung", says: "Link kopiert" },
  { control: "#kopieren", message: "#meldung", says: "CV-Zeilen kopiert. Nicht kopiert: CV 171 (256)" },
  { control: "#antworten-speichern", message: "#meldung", says: "Antworten gespeichert. Achtung, CV 171 (256)",
    click: (t, c) => t.download(c) },
  { control: "#laden", message: "#meldung", says: "Antwortdatei werk.txt: Das Programm ist beendet. 36 Zeilen übernommen.",
    click: (t) => t.load({ name: "werk.txt", data: blockOne("a") }), settled: [141, "5"] },
  { control: "#cv-uebernehmen", message: "#cv-meldung", says: "Zeile 2 (\"In CV 165 den Wert 5O\"): sie nennt eine CV",
    set: (t) => t.fill("#cv-zeilen", "In CV 159 den Wert 4\nIn CV 165 den Wert 5O"), invalid: "true" },
  { control: "#cv-uebernehmen", message: "#cv-meldung", says: "1 CV aus den Zeilen, 35 auf Werkseinstellung.",
    set: (t) => t.fill("#cv-zeilen", "In CV 159 den Wert 4"), invalid: "false", settled: [159, "4"] },
  { control: "#werkseinstellung", message: "#tabelle-meldung", says: "36 Zeilen auf Werkseinstellung gesetzt.", settled: [159, "0"] },
  { control: "#alles-aus", message: "#tabelle-meldung", says: "36 Zeilen ausgeschaltet", settled: [141, "0"] },
  { control: "#rueckgaengig", message: "#tabelle-meldung", says: "Rückgängig gemacht: Alles aus.", settled: [141, "1"] },
];

// As a user comes to a control: the page scrolled down from its top until
// the control shows at the window's bottom edge. Its message line emptied,
// so that what is seen after the click is the click's. Where the control
// stands then, to tap it there.
function comeTo([control, message]) {
  window.scrollTo(0, 0);
  let r = document.querySelector(control).getBoundingClientRect();
  window.scrollBy(0, r.bottom - innerHeight + 4);
  document.querySelector(message).textContent = "";
  r = document.querySelector(control).getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
}

function whereIs(message) {
  const r = document.querySelector(message).getBoundingClientRect();
  return { top: Math.round(r.top), bottom: Math.round(r.bottom), height: innerHeight };
}

// In a tab at its size: a value above 255 ticked (F5 vorwaerts / Aux 7),
// then each control clicked as a user comes to it; its message must stand
// in the window.
async function messagesInView(p, fails, size) {
  await tableView(p);
  await p.click(box(10, "7"));
  await p.waitFor("the flag on CV 171", () => !!document.querySelector("#tabelle tr[data-cv='171'] .zu-gross"), null, 10);
  for (const c of CONTROLS) {
    const what = `${size}, ${c.control} (${c.says.slice(0, 24)}…)`;
    if (c.set) {
      await c.set(p);
    }
    const [x, y] = await p.evaluate(comeTo, [c.control, c.message]);
    await (c.click ? c.click(p, c.control) : p.clickAt(x, y));
    if (!(await waitMessage(p, fails, c.message, c.says, what))) {
      continue;
    }
    if (c.settled) {
      await p.waitFor(`CV ${c.settled[0]} at ${c.settled[1]}`, ([cv, w]) =>
        document.querySelector(`#tabelle tr[data-cv="${cv}"] .wert`).textContent === w, c.settled, 10);
    }
    await frames(p);
    const at = await p.evaluate(whereIs, c.message);
    expect(fails, at.top >= 0 && at.bottom <= at.height,
           `${what}: ${c.message} stands at ${at.top} to ${at.bottom} px in a window ${at.height} px high`);
    if (c.invalid) {
      const invalid = await p.evaluate(() => document.getElementById("cv-zeilen").getAttribute("aria-invalid"));
      expect(fails, invalid === c.invalid, `${what}: #cv-zeilen aria-invalid="${invalid}", want "${c.invalid}"`);
    }
  }
}

// ---- The cases ------------------------------------------------------------------------
const CASES = [
  // ---- Values no CV holds ---------------------------------------------------------------
  {
    name: "values no CV holds, in the table: Aux 7 and Aux 8 marked in their heads before any tick, and why; F5 vorwaerts with Aux 7 alone names that one output, with both both, unticked the words go",
    only: "chromium",  // the page's own wording: no engine decides it
    run: async (t, fails) => {
      await tableView(t);
      const heads = await t.evaluate(() => [...document.querySelectorAll("#tabelle thead th.ausgang")]
        .map((th) => `${th.textContent.trim()}${th.classList.contains("zu-hoch") ? " [zu-hoch]" : ""}`));
      const marked = heads.filter((h) => h.includes("✱") || h.includes("[zu-hoch]"));
      expect(fails, heads.length === 10 && marked.length === 2 && marked.every((h) => h.includes("✱") && h.includes("[zu-hoch]")) &&
             marked[0].startsWith("Aux 7") && marked[1].startsWith("Aux 8"), `the outputs' heads: ${JSON.stringify(heads)}`);
      await expectShown(t, fails, () => document.getElementById("tabelle-grenze").textContent, null,
                        "Aux 7 und Aux 8 (✱) liegen außerhalb der acht Bits dieser CVs: eine Taste, die sie schaltet, " +
                        "ergibt einen Wert über 255, der in keine CV passt.", "before any tick: #tabelle-grenze");
      const words = () => [...document.querySelectorAll("#tabelle-zu-gross li")].map((li) => `${li.dataset.cv}: ${li.textContent}`).join("\n");
      await expectShown(t, fails, words, null, "", "before any tick: #tabelle-zu-gross");
      const why = (value, which, named) => `171: F5 vorwaerts: ${value} passt in keine CV (höchstens 255). Aux 7 und Aux 8 liegen ` +
        `außerhalb der acht Bits dieser CVs; diese Taste kann ${which} so nicht schalten. ${named} abhaken oder andere Ausgänge nennen.`;
      for (const [z, assign, want] of [
        ["7", "7", why(256, "Aux 7", "Aux 7")],
        ["8", "78", why(768, "sie", "Aux 7 und Aux 8")],
        ["8", "7", why(256, "Aux 7", "Aux 7")],
        ["7", "", ""],
      ]) {
        const now = Object.assign([...FACTORY], { 10: assign });
        await t.click(box(10, z));
        await expectTable(t, fails, now, values(now), `F5 vorwaerts ${assign || "empty"}`);
        await expectShown(t, fails, words, null, want, `F5 vorwaerts ${assign || "empty"}: #tabelle-zu-gross`);
      }
    },
  },
  // In chromium and firefox: the clipboard is the engine's.
  ...["chromium", "firefox"].map((engine) => ({
    name: `values no CV holds never copied: CV-Werte kopieren leaves their lines out and names them; with only such values nothing is copied, and it says so (${engine})`,
    only: engine,
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ABOVE_255_TABLE);
      const vals = values(ABOVE_255_TABLE);
      await expectTable(t, fails, ABOVE_255_TABLE, vals, "ticked");
      const above = [...vals].filter(([, v]) => v > 255);
      const rest = [...vals].filter(([, v]) => v <= 255);
      const named = above.map(([cv, v]) => `CV ${cv} (${v})`).join(", ") +
        ": über 255, so in keine CV zu schreiben. Nennen Sie für diese Tasten andere Ausgänge.";
      const copied = await copy(t);
      await expectShown(t, fails, textIn, "#meldung", `${rest.length} CV-Zeilen kopiert. Nicht kopiert: ${named}`,
                        "copied: #meldung");
      const tooBig = [...copied.matchAll(/den Wert (\d+)/g)].filter((m) => Number(m[1]) > 255).map((m) => m[0]);
      expect(fails, tooBig.length === 0, `copied values above 255: ${tooBig.join(", ")}`);
      const want = rest.map(([cv, v]) => `In CV ${cv} den Wert ${v}\n`).join("");
      expect(fails, copied === want, `copied ${JSON.stringify(copied.slice(0, 120))}…, want ${JSON.stringify(want.slice(0, 120))}…`);
      // The deviations only, and the one of them above 255 (F3 vorwaerts /
      // Aux 7): the clipboard keeps what was copied before.
      const one = Object.assign([...FACTORY], { 6: "7" });
      await t.click("#werkseinstellung");
      await t.click(box(6, "7"));
      await t.click("#nur-abweichende");
      await expectTable(t, fails, one, values(one), "only CV 159 deviates");
      await expectResult(t, fails, reference(lines(answers(one, "w"))).out, "only CV 159 listed");
      const after = await copy(t);
      await expectShown(t, fails, textIn, "#meldung",
                        "Nichts kopiert. Nicht kopiert: CV 159 (256): über 255, so in keine CV zu schreiben. " +
                        "Nennen Sie für diese Tasten andere Ausgänge.", "nothing to copy: #meldung");
      expect(fails, after === copied, `with nothing to copy the clipboard holds ${JSON.stringify(after.slice(0, 120))}`);
    },
  })),
  // ---- Files ------------------------------------------------------------------------------
  {
    name: "the page's own transcript as a file: in the dialogue view refused, no run started, the message says which file to load; in the table view its listing's values taken, and said so",
    only: "chromium",  // the page's own reading and wording: no engine decides them
    typed: DEVIATING,
    check: async (t, fails, ref) => {
      const transcript = (await t.download("#speichern")).data;
      const before = await t.evaluate(() => [document.getElementById("ausgabe").textContent, document.getElementById("status").textContent]);
      await t.load({ name: "mitschrift.txt", data: transcript });
      await expectShown(t, fails, textIn, "#meldung",
                        "mitschrift.txt ist eine Mitschrift (\"Mitschrift speichern\"), keine Antwortdatei: sie wird nicht als " +
                        "Antworten gelesen. Laden Sie die Datei von \"Antworten speichern\", oder in der Tabelle die Mitschrift, " +
                        "deren Auflistung die Tabelle dann übernimmt.", "dialogue view: #meldung");
      await t.sleep(300);
      const after = await t.evaluate(() => [document.getElementById("ausgabe").textContent, document.getElementById("status").textContent]);
      expect(fails, after[0] === before[0] && after[1] === before[1],
             `dialogue view: a run started, the status now ${JSON.stringify(after[1])}, the transcript ends ${JSON.stringify(after[0].slice(-80))}`);
      // The table first elsewhere, so that a table left as it was shows.
      await tableView(t);
      await t.click("#alles-aus");
      const listed = new Map(listing(ref.out));
      const assign = CVS.map((cv, i) => (listed.has(cv) ? charsOf(listed.get(cv)) : FACTORY[i]));
      await t.load({ name: "mitschrift.txt", data: transcript });
      await expectTable(t, fails, assign, values(assign), "table view");
      await expectShown(t, fails, textIn, "#meldung",
                        `mitschrift.txt ist eine Mitschrift, keine Antwortdatei: ihre Auflistung übernommen. ${listed.size} CVs ` +
                        `aus den Zeilen, ${36 - listed.size} auf Werkseinstellung. Rückgängig: Strg+Z`, "table view: #meldung");
      const hints = await t.evaluate(() => document.querySelectorAll("#tabelle-hinweise li").length);
      expect(fails, hints === 0, `table view: ${hints} hints on the transcript`);
    },
  },
  {
    name: "answer files in the table view set nur abweichende as their listing asks: w sets it, no listing keeps it, a takes it off",
    only: "chromium",  // the page's own doing: no engine decides it
    run: async (t, fails) => {
      await tableView(t);
      const assign = Object.assign([...FACTORY], { 0: "v1", 1: "h", 2: "", 3: "", 4: "", 5: "" });
      for (const [file, last, want] of [["alle.txt", "a", false], ["abweichende.txt", "w", true], ["keine.txt", "n", true],
        ["alle-wieder.txt", "a", false]]) {
        await t.load({ name: file, data: blockOne(last) });
        if (await waitMessage(t, fails, "#meldung", `Antwortdatei ${file}: Das Programm ist beendet.`, file)) {
          const now = await checked(t, "#nur-abweichende");
          expect(fails, now === want, `${file}, ending ${last}: nur abweichende ${now ? "on" : "off"}`);
          await expectResult(t, fails, reference(lines(answers(assign, want ? "w" : "a"))).out, `${file}: the result`);
        }
      }
    },
  },
  {
    name: "the result table copied by selection: what is seen, without the words for screen readers, which stay in the marked rows' names",
    only: "chromium",  // the copy of a selection, as the existing case of the result's rows does it
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ABOVE_255_TABLE);
      const vals = values(ABOVE_255_TABLE);
      await expectTable(t, fails, ABOVE_255_TABLE, vals, "ticked");
      await t.evaluate(copyResultSelection);
      const copied = await t.clipboard();
      const rows = copied.split("\n").filter((l) => l.trim() !== "");
      expect(fails, !/weicht|Werkseinstellung/.test(copied), `the copy holds the words for screen readers: ${JSON.stringify(copied.slice(0, 200))}`);
      expect(fails, rows.length === 36 && rows.every((l) => /^\d+\t\d+( zu groß)?\t/.test(l)), `copied rows: ${JSON.stringify(rows.slice(0, 3))} (${rows.length})`);
      // Each slot's name for a screen reader, in the result and in the table:
      // with the words where its value is not the factory value.
      const factory = values(FACTORY);
      const want = CVS.map((cv, i) => `${cv}: ${umlaute(SLOTS[i])}${vals.get(cv) !== factory.get(cv) ? SUFFIX : ""}`).sort().join("\n");
      const names = await t.evaluate(() => ({
        result: [...document.querySelectorAll("#ergebnis tbody tr[data-cv]")]
          .map((r) => `${r.dataset.cv}: ${r.children[2].getAttribute("aria-label")}`),
        table: [...document.querySelectorAll("#tabelle tbody tr[data-cv]")]
          .map((r) => `${r.dataset.cv}: ${r.querySelector("th").getAttribute("aria-label")}`),
      }));
      for (const [where, got] of Object.entries(names)) {
        const g = got.sort().join("\n");
        expect(fails, g === want, `${where}: the names are ${JSON.stringify(got.filter((x) => !want.split("\n").includes(x)).slice(0, 4))}`);
      }
    },
  },
  // ---- The dialogue's factory keys -----------------------------------------------------------
  {
    name: "the dialogue's factory keys: wie Werk shows and sends each slot's factory answer, Rest wie Werk the block's rest and no to the next, so that the listing question comes",
    // WebKit too: the keys are tapped there.
    input: lines(BY_FACTORY_KEYS.flatMap(([, ...l]) => l)),
    run: async (t, fails) => {
      const key = (z) => `.antworttaste[data-zeichen="${z}"]`;
      let sent = 0;
      for (const [how, ...send] of BY_FACTORY_KEYS) {
        const what = `${how} for ${send.length > 1 ? send.length + " lines" : JSON.stringify(send[0])} (after ${sent} lines)`;
        if (how === "type") {
          await type(t, send);
        } else {
          try {
            await t.waitFor(`the key ${how}`, (s) => {
              const b = document.querySelector(s);
              return !!b && !b.hidden && b.getClientRects().length > 0;
            }, key(how), 10);
          } catch (e) {
            fails.push(`${what}: the key is not shown`);
            break;
          }
          // The key's label follows the prompt within a frame or so.
          if (how === "werk") {
            try {
              await t.waitFor(`the key to say ${send[0]}`, ([s, w]) => document.querySelector(s).textContent === w,
                              [key("werk"), `${send[0]} wie Werk`], 5);
            } catch (e) {
              fails.push(`${what}: the key says ${JSON.stringify(await t.evaluate(textIn, key("werk")))}`);
            }
          }
          await t.click(key(how));
        }
        sent += send.length;
        try {
          await waitEchoed(t, sent);
        } catch (e) {
          fails.push(`${what}: ${e.message}`);
          break;
        }
        const e = await echoed(t);
        expect(fails, e.slice(-send.length).join("|") === send.join("|"), `${what}: sent ${e.slice(sent - send.length).join("|")}`);
        if (how === "rest") {
          const at = await t.evaluate(() => document.getElementById("ausgabe").textContent.trimEnd().slice(-60));
          expect(fails, at.endsWith("abweichen (w) ?"), `after Rest wie Werk the program asks ${JSON.stringify(at)}`);
          // The keys follow the question once the program waits for its answer.
          try {
            await t.waitFor("the factory keys to hide", () => [...document.querySelectorAll(
              ".antworttaste[data-zeichen='werk'], .antworttaste[data-zeichen='rest']")]
              .every((b) => b.hidden || b.getClientRects().length === 0), null, 5);
          } catch (e) {
            fails.push("at the listing question the factory keys show");
          }
        }
      }
      await pressAtEnd(t);
    },
  },
  // ---- Messages where the user looks ----------------------------------------------------
  ...[["chromium", "at 1280 x 800 and on a phone at 360 x 740"], ["firefox", "at 360 x 740"]].map(([engine, where]) => ({
    name: `messages in view of the button clicked, ${where}: copy, link, save, load, CV lines refused and taken, the whole table's buttons, undo (${engine})`,
    only: engine,  // the engine scrolls
    viewport: engine === "chromium" ? { width: 1280, height: 800 } : { width: 360, height: 740 },
    run: async (t, fails) => {
      if (engine !== "chromium") {
        await messagesInView(t, fails, "360 x 740");
        return;
      }
      await messagesInView(t, fails, "1280 x 800");
      const phone = await t.newPage({ page: "ohne", mobile: true, viewport: { width: 360, height: 740 } });
      try {
        await on(phone).firstLine();
        await messagesInView(phone, fails, "phone, 360 x 740");
      } finally {
        await phone.close();
      }
    },
  })),
  // ---- The focus ----------------------------------------------------------------------------
  {
    name: "nothing leaves the focus on the page's body: a tapped answer key that hides hands it to a shown key, the final wait's key to Neu beginnen, In die Tabelle to a checkbox",
    only: "chromium",  // a click focuses a button in chromium
    input: lines(TO_BLOCK_TWO),
    run: async (t, fails) => {
      await type(t, TO_BLOCK_TWO.slice(0, 6));
      await t.waitFor("the key j", () => {
        const b = document.querySelector("#antworttasten button[data-zeichen='j']");
        return !!b && !b.hidden;
      }, null, 10);
      await t.click("#antworttasten button[data-zeichen='j']");
      await waitEchoed(t, 7);
      await frames(t);
      let f = await focusIs(t);
      expect(fails, f.inKeys && f.shown && f.zeichen !== "j", `after the key j the focus is on ${JSON.stringify(f)}`);
      await type(t, TO_BLOCK_TWO.slice(7));
      await waitPrompt(t);
      await t.click("#antworttasten button[data-zeichen='']");
      await waitStatus(t);
      await frames(t);
      f = await focusIs(t);
      expect(fails, f.id === "neu", `after the final wait's key the focus is on ${JSON.stringify(f)}`);
    },
    check: async (t, fails) => {
      await t.click("#in-tabelle");
      await t.waitFor("the table view", () => !document.getElementById("tabellenansicht").hidden, null, 10);
      await frames(t);
      const f = await focusIs(t);
      expect(fails, f.inTable && f.type === "checkbox" && f.shown, `after In die Tabelle the focus is on ${JSON.stringify(f)}`);
    },
  },
  // ---- The CV text reader ---------------------------------------------------------------
  {
    name: "the CV text reader: a CSV list and forum lines taken, CVs not of the table counted as passed over; with Nur diese CVs ändern the other rows stay, and Ctrl+Z takes it back",
    only: "chromium",  // the page's own reading and wording: no engine decides them
    run: async (t, fails) => {
      await tableView(t);
      const ticked = Object.assign([...FACTORY], { 30: "4" });
      await t.click(box(30, "4"));
      await expectTable(t, fails, ticked, values(ticked), "F15 vorwaerts / Aux 4 ticked");
      const take = async (text, assign, message, what) => {
        await t.fill("#cv-zeilen", text);
        await t.click("#cv-uebernehmen");
        await expectTable(t, fails, assign, values(assign), what);
        await expectShown(t, fails, textIn, "#cv-meldung", message, `${what}: #cv-meldung`);
      };
      // CV 1 is none of the table's: passed over, and counted.
      const fromCsv = Object.assign([...FACTORY], { 6: charsOf(8), 7: charsOf(1) });
      await take("CV,value\r\n159,8\r\n162, 1\r\n1,3\r\n", fromCsv,
                 "2 CVs aus den Zeilen, 34 auf Werkseinstellung. 1 weitere CV übergangen. Rückgängig: Strg+Z", "a CSV list");
      const before = Object.assign([...fromCsv], { 30: "4" });
      await t.click(box(30, "4"));
      await expectTable(t, fails, before, values(before), "F15 vorwaerts / Aux 4 ticked again");
      await t.click("#cv-nur-diese");
      const mixed = Object.assign([...before], { 6: charsOf(16), 7: charsOf(3), 8: charsOf(4) });
      await take("CV 159 = 16\nIn CV 162 den Wert 3.\ncv165 4\nCV 1 = 3", mixed,
                 "3 CVs aus den Zeilen, 33 unverändert. 1 weitere CV übergangen. Rückgängig: Strg+Z",
                 "forum lines with Nur diese CVs ändern");
      await t.focus(box(0, "v"));
      await t.press("Control+z");
      await expectTable(t, fails, before, values(before), "Ctrl+Z on a checkbox");
    },
  },
];

module.exports = { CASES };
