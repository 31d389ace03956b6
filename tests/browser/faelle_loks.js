// The browser tests' cases of the locomotives in the table view: the
// choice with its buttons, the name and address fields, a kept 1.4 table
// taken over, the locomotive's names for its outputs and keys, the values
// read from its decoder, the exports for the programs that write decoders,
// the fleet file, links with a locomotive, the card that printing gives,
// and the names of the files the page saves. The model's own cases
// (formats, the taking over, the fleet file's form) are in node
// (tests/belegung.js); these are what the user sees and does.
"use strict";
const { expect } = require("./pruefen");
const sonden = require("./sonden");
const {
  CVS, FACTORY, NONE, OUTPUTS, OUTPUT_NAMES, SLOTS, answers, charsOf, checked, clickTo,
  expectNarrow, expectResult, expectShown, expectTable, factory, focused, lineDifference, listing, reference,
  tableBrief, tableView, textOf, valueOf, values, waitSelector,
} = require("./schritte");
const { lines } = require("./eingaben");

// ---- Assignments -----------------------------------------------------------------------
// A slot's value from its outputs' characters, and a table's values.
function bits(z) {
  return [...z].reduce((s, c) => s | (1 << OUTPUTS.indexOf(c)), 0);
}
function valuesOf(assign) {
  return assign.map(bits);
}

// The Linux program's values per assignment, asked once each.
const known = new Map();
function vals(assign) {
  const k = JSON.stringify(assign);
  if (!known.has(k)) {
    known.set(k, values(assign));
  }
  return known.get(k);
}

// Three locomotives' tables, each other than the factory setting and than
// each other. Slot numbers: 2n for Fn forward, 2n+1 reverse, 32 to 35 the
// driving conditions.
const V100 = Object.assign([...FACTORY], { 6: "3", 7: "4" });
const BR218 = Object.assign([...FACTORY], { 0: "v1", 10: "56" });
const KOEF = Object.assign([...NONE], { 2: "2", 33: "h" });
const LINKED = Object.assign([...FACTORY], { 6: "1", 35: "78" });
const THREE = [["V 100", V100], ["BR 218", BR218], ["Köf II", KOEF]];

// The program's words as the page says them to a screen reader.
function umlaute(text) {
  return text.replace(/ae/g, "ä").replace(/oe/g, "ö").replace(/ue/g, "ü");
}

// ---- Probes in the page ------------------------------------------------------------------
// The choice as shown: each entry's text, the one shown marked by "*".
function choiceShown() {
  return [...document.getElementById("lok-auswahl").options].map((o) => (o.selected ? "*" : "") + o.textContent).join(" | ");
}

// An entry of the choice chosen by its text, as the user picks it.
function pickEntry(text) {
  const s = document.getElementById("lok-auswahl");
  const o = [...s.options].find((x) => x.textContent === text);
  if (!o) {
    return false;
  }
  s.value = o.value;
  s.dispatchEvent(new Event("change", { bubbles: true }));
  return true;
}

// A file handed to a file field as its chooser hands it over. The driver's
// load() gives files to the answer file's field (#datei) only; this works
// in Chromium and Firefox.
function fileTo([css, text, name]) {
  const dt = new DataTransfer();
  dt.items.add(new File([text], name, { type: "application/json" }));
  const input = document.querySelector(css);
  input.files = dt.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

function messageOf(id) {
  const e = document.getElementById(id);
  return `${e.className === "fehler" ? "fehler: " : ""}${e.textContent}`;
}

// ---- Steps -----------------------------------------------------------------------------------
async function pick(t, fails, text) {
  expect(fails, await t.evaluate(pickEntry, text), `the choice has no entry ${JSON.stringify(text)}: ${await t.evaluate(choiceShown)}`);
}

// A field's text replaced and the field left, as the user leaves it.
async function enter(t, css, text) {
  await t.fill(css, text);
  await t.press("Tab");
}

// The table by each row's CV, outputs ticked and value, whatever it is
// compared with.
function briefShown(order) {
  return [...document.querySelectorAll("#tabelle tbody tr[data-cv]")].map((r) => {
    const z = [...r.querySelectorAll("input[type=checkbox][data-zeichen]")].filter((c) => c.checked)
      .map((c) => c.dataset.zeichen).sort((x, y) => order.indexOf(x) - order.indexOf(y)).join("");
    return `CV ${r.dataset.cv} | ${z || "-"} | ${r.querySelector(".wert").textContent.trim()}`;
  }).join("\n");
}
async function expectBrief(t, fails, assign, what) {
  await expectShown(t, fails, briefShown, OUTPUTS, tableBrief(assign, vals(assign)), `${what}: table`);
}

async function expectChoice(t, fails, want, what) {
  await expectShown(t, fails, choiceShown, null, want, `${what}: #lok-auswahl`);
}

async function expectMessage(t, fails, id, want, what) {
  await expectShown(t, fails, messageOf, id, want, `${what}: #${id}`);
}

// The three locomotives made from the first: each named, with its table.
async function makeThree(t, fails) {
  await tableView(t);
  await expectChoice(t, fails, "*Lok 1", "at first");
  for (const [i, [name, assign]] of THREE.entries()) {
    if (i > 0) {
      await t.click("#lok-neu");
      expect(fails, await focused(t) === "lok-name", `${name}: the new locomotive's name field has no focus`);
      await expectTable(t, fails, FACTORY, factory(), `${name}, new`);
    }
    await enter(t, "#lok-name", name);
    await clickTo(t, FACTORY, assign);
  }
  await expectChoice(t, fails, "V 100 | BR 218 | *Köf II", "three made");
}

// Each locomotive picked in turn shows its name and table.
async function expectEach(t, fails, list, what) {
  for (const [entry, name, assign] of list) {
    await pick(t, fails, entry);
    await expectTable(t, fails, assign, vals(assign), `${what}, ${entry}`);
    expect(fails, await valueOf(t, "#lok-name") === name, `${what}, ${entry}: the name field holds ${JSON.stringify(await valueOf(t, "#lok-name"))}`);
  }
}

// ---- A table kept by 1.4 -------------------------------------------------------------------
// What 1.4 kept, before the page's script: its table, its steps and its
// switch, each under a key of its own; once a tab, so that a reload finds
// what the page made of it.
function write14([werte, verlauf]) {
  if (sessionStorage.getItem("test.alt-geschrieben")) {
    return;
  }
  sessionStorage.setItem("test.alt-geschrieben", "1");
  localStorage.setItem("tastwerk.v1.tabelle", JSON.stringify(werte));
  localStorage.setItem("tastwerk.v1.verlauf", JSON.stringify(verlauf));
  localStorage.setItem("tastwerk.v1.nur-abweichende", "true");
}
const OLD_STEPS = [[FACTORY, "Alles aus"], [Object.assign([...NONE], { 4: "2" }), "F2 vorwaerts: Aux 2"]];
const OLD_14 = Object.assign([...NONE], { 4: "2", 9: "vh" });

// ---- Names -------------------------------------------------------------------------------------
// The locomotive's names as the grid and the result show them: each
// output's head (the program's name, its own, the title), each row's own
// name, each checkbox's accessible name, and each result row's CV, slot and
// outputs.
function namesShown() {
  const heads = [...document.querySelectorAll("#tabelle thead th.ausgang")].map((th) =>
    `head ${th.querySelector(".programm").textContent} | ${th.querySelector(".eigen").textContent} | ${th.title}`);
  const rows = [...document.querySelectorAll("#tabelle tbody tr[data-cv]")].map((tr) =>
    `row ${tr.dataset.cv} | ${tr.querySelector("th .eigen").textContent} | ` +
    [...tr.querySelectorAll("input[type=checkbox]")].map((b) => b.getAttribute("aria-label")).join(" / "));
  const result = [...document.querySelectorAll("#ergebnis tbody tr[data-cv]")].map((tr) =>
    `result ${tr.dataset.cv} | ${tr.cells[2].textContent} | ${tr.cells[3].textContent}`);
  return [...heads, ...rows, ...result].join("\n");
}

// The same as it must read for the names given (outputs by character, keys
// by number) and the result's listing (values: cv -> value).
function namesWanted({ outputs, keys }, values) {
  const output = (k) => (outputs[OUTPUTS[k]] ? `${OUTPUT_NAMES[k]} (${outputs[OUTPUTS[k]]})` : OUTPUT_NAMES[k]);
  const key = (i) => (i < 32 && keys[i >> 1] ? keys[i >> 1] : "");
  const heads = OUTPUT_NAMES.map((n, k) => `head ${n} (${OUTPUTS[k]})${k >= 8 ? " ✱" : ""} | ${outputs[OUTPUTS[k]] || ""} | ` +
    (outputs[OUTPUTS[k]] ? `${n}: ${outputs[OUTPUTS[k]]}` : ""));
  const rows = SLOTS.map((s, i) => `row ${CVS[i]} | ${key(i)} | ` +
    OUTPUTS.split("").map((z, k) => `${umlaute(s)}${key(i) ? ` (${key(i)})` : ""}: ${output(k)}`).join(" / "));
  const result = [...values].map(([cv, v]) => `result ${cv} | ${SLOTS[CVS.indexOf(cv)]} | ` +
    [...charsOf(v)].map((z) => output(OUTPUTS.indexOf(z))).join(", "));
  return [...heads, ...rows, ...result].join("\n");
}

// Names typed into their fields under "Namen der Ausgänge und Tasten",
// each field left as the user leaves it; "" empties one.
async function giveNames(t, { outputs, keys }) {
  for (const [z, n] of Object.entries(outputs)) {
    await enter(t, `input.ausgangsname[data-zeichen="${z}"]`, n);
  }
  for (const [k, n] of Object.entries(keys)) {
    await enter(t, `input.tastenname[data-taste="${k}"]`, n);
  }
}

// V 100 as the fleet and link cases make it: Aux 1 "Führerstand" and F3
// "Pfeife", with the address and the note the case gives.
async function nameV100(t, { adresse, notiz } = {}) {
  await enter(t, "#lok-name", "V 100");
  if (adresse !== undefined) {
    await enter(t, "#lok-adresse", adresse);
  }
  if (notiz !== undefined) {
    await enter(t, "#lok-notiz", notiz);
  }
  await t.click("#namen-bereich summary");
  await giveNames(t, { outputs: { 1: "Führerstand" }, keys: { 3: "Pfeife" } });
}

// Whether each element's text is cut where it stands (by it or by what
// holds it, up to its cell), and with an ellipsis.
function cutShown(list) {
  return list.map((css) => {
    const e = document.querySelector(css);
    for (let x = e; x && x.tagName !== "TR"; x = x.parentElement) {
      const s = getComputedStyle(x);
      if (s.overflow !== "visible" && (x.scrollWidth > x.clientWidth + 1 || x.scrollHeight > x.clientHeight + 1)) {
        return s.textOverflow === "ellipsis" ? "cut with an ellipsis" : `cut by ${x.className || x.tagName} without an ellipsis`;
      }
    }
    return "whole";
  });
}

// ---- The decoder's values -----------------------------------------------------------------
// A table and the forms its decoder's values come in: [name, a CV's line,
// the lines before them].
const DECODED = Object.assign([...FACTORY], { 6: "3", 32: "v" });
const DECODER_FORMS = [
  ["CV lines", (cv, v) => `CV ${cv} = ${v}`, []],
  ["CSV", (cv, v) => `${cv},${v}`, ["CV,value"]],
  ["the LokProgrammer's list", (cv, v) => `CV ${cv} = ${String(v).padStart(3, "0")}`, []],
  ["the program's lines", (cv, v) => `In CV ${cv} den Wert ${v}`, []],
  ["DCC-EX's answers to reads", (cv, v) => `<v ${cv} ${v}>`, []],
  ["DCC-EX's answers to writes", (cv, v) => `<r ${cv} ${v}>`, []],
];

// What the page says of the decoder's values: the message, the switch's
// word, the rows marked (by CV, in the table's order), the field's mark.
function decoderShown() {
  const m = document.getElementById("decoder-meldung");
  const marked = [...document.querySelectorAll("#tabelle tbody tr.abweichend")].map((r) => r.dataset.cv).join(" ");
  return `${m.className === "fehler" ? "fehler: " : ""}${m.textContent}\n${document.getElementById("nur-abweichende-wort").textContent}\n` +
    `marked ${marked}\ninvalid ${document.getElementById("decoder-werte").getAttribute("aria-invalid")}`;
}

// ---- Exports -----------------------------------------------------------------------------------
// A table with a value above 255 (F3 vorwaerts: Aux 7, 256) and one that
// differs from the factory setting (F4 rueckwaerts: Aux 3).
const EXPORTED = Object.assign([...FACTORY], { 6: "7", 9: "3" });
// Each format: its file's ending, a CV's line, its first line.
const FORMATS = {
  "liste": ["cv.txt", (cv, v) => `In CV ${cv} den Wert ${v}\n`, ""],
  "csv": ["cv.csv", (cv, v) => `${cv},${v}\r\n`, "CV,value\r\n"],
  "lokprogrammer": ["cv-lokprogrammer.txt", (cv, v) => `CV ${cv} = ${String(v).padStart(3, "0")}\n`, ""],
  "dccex": ["dccex.txt", (cv, v) => `<W ${cv} ${v}>\n`, ""],
  "dccex-haupt": ["dccex-haupt.txt", (cv, v) => `<w 3 ${cv} ${v}>\n`, ""],
};

// What the page gives the clipboard, kept in the page as window.kopiert.
function watchCopy() {
  const clip = navigator.clipboard;
  const write = clip.writeText.bind(clip);
  window.kopiert = null;
  clip.writeText = (text) => {
    window.kopiert = text;
    return write(text);
  };
}

// The locomotive to export: named, with EXPORTED ticked.
async function exportTable(t, fails) {
  await tableView(t);
  await enter(t, "#lok-name", "V 100");
  await clickTo(t, FACTORY, EXPORTED);
  await expectTable(t, fails, EXPORTED, vals(EXPORTED), "to export");
}

// A format chosen in #export-format, as the user picks it.
function chooseFormat(t, format) {
  return t.evaluate((f) => {
    const s = document.getElementById("export-format");
    s.value = f;
    s.dispatchEvent(new Event("change", { bubbles: true }));
  }, format);
}

// The listing shown (listed: cv -> value) in a format, saved and copied:
// the file's name and bytes, the clipboard's text, the message naming the
// value above 255; then the text read back as CV lines after "Alles aus",
// which gives the table again (the CV left out at its factory value), and
// both steps taken back.
async function expectExport(t, fails, format, listed, { nur = false } = {}) {
  const [ending, line, head] = FORMATS[format];
  const want = head + [...listed].filter(([, v]) => v <= 255).map(([cv, v]) => line(cv, v)).join("");
  const n = [...listed].filter(([, v]) => v <= 255).length;
  const left = [...listed].filter(([, v]) => v > 255).map(([cv, v]) => `CV ${cv} (${v})`);
  const said = left.length ? ` Ausgelassen: ${left.join(", ")}, über 255: so passt der Wert in keine CV.` : "";
  const what = `${format}${nur ? ", nur abweichende" : ""}`;
  await chooseFormat(t, format);
  const saved = await t.download("#export-speichern");
  expect(fails, saved.name === `V-100-${ending}`, `${what}: saved as ${saved.name}`);
  expect(fails, saved.data.equals(Buffer.from(want, "utf8")), `${what}: saved ${JSON.stringify(saved.data.toString("utf8").slice(0, 160))}, want ${JSON.stringify(want.slice(0, 160))}`);
  await expectMessage(t, fails, "export-meldung", `${left.length ? "fehler: " : ""}V-100-${ending} gespeichert.${said}`, `${what}, saved`);
  await t.evaluate(watchCopy);
  await t.click("#export-kopieren");
  await expectMessage(t, fails, "export-meldung", `${left.length ? "fehler: " : ""}${n === 1 ? "1 Zeile" : `${n} Zeilen`} kopiert.${said}`, `${what}, copied`);
  const given = await t.evaluate(() => window.kopiert);
  expect(fails, given === want, `${what}: given to the clipboard ${JSON.stringify(String(given).slice(0, 160))}`);
  // WebKit's driver reads the clipboard through a text field, which makes each CR LF an LF.
  const copied = await t.clipboard();
  expect(fails, copied === want || copied === want.replace(/\r\n/g, "\n"), `${what}: copied ${JSON.stringify(copied.slice(0, 160))}`);
  if (nur) {
    return;
  }
  await t.click("#alles-aus");
  await t.fill("#cv-zeilen", want);
  await t.click("#cv-uebernehmen");
  const back = Object.assign([...EXPORTED], { 6: FACTORY[6] });
  await expectTable(t, fails, back, vals(back), `${what}, read back`);
  await t.click("#rueckgaengig");
  await t.click("#rueckgaengig");
  await expectTable(t, fails, EXPORTED, vals(EXPORTED), `${what}, read back and taken back`);
}

// ---- The fleet file ------------------------------------------------------------------------
// Two locomotives' tables.
const FLEET = [Object.assign([...FACTORY], { 6: "1" }), Object.assign([...NONE], { 33: "h" })];

// A value as JSON with its objects' keys in order, to compare.
function canonical(v) {
  return JSON.stringify(v, (k, x) => (x && typeof x === "object" && !Array.isArray(x)
    ? Object.fromEntries(Object.keys(x).sort().map((n) => [n, x[n]])) : x));
}

// The locomotive's fields: name, address, note, the names given, the switch's word.
function fieldsShown() {
  const v = (css) => [...document.querySelectorAll(css)].map((e) => e.value).filter((x) => x).join(", ");
  return [v("#lok-name"), v("#lok-adresse"), v("#lok-notiz"), v("input.ausgangsname"), v("input.tastenname"),
    document.getElementById("nur-abweichende-wort").textContent].join(" | ");
}

// ---- The card ---------------------------------------------------------------------------------
// F3 vorwaerts switches Aux 1, named on the card with F3's name.
const CARD = Object.assign([...FACTORY], { 6: "1" });

// The card as printed: its heading, its lines and each slot's line.
function cardShown() {
  const k = document.getElementById("lok-karte");
  return [...k.querySelectorAll("h2, p, li")].map((e) => e.textContent).join("\n");
}

// Each slot's line on the card: its name, the key's name, the outputs it
// switches by their names.
function cardSlots(assign, { outputs, keys }) {
  return SLOTS.map((s, i) => {
    const key = i < 32 && keys[i >> 1] ? ` (${keys[i >> 1]})` : "";
    const on = [...assign[i]].sort((x, y) => OUTPUTS.indexOf(x) - OUTPUTS.indexOf(y))
      .map((z) => OUTPUT_NAMES[OUTPUTS.indexOf(z)] + (outputs[z] ? ` (${outputs[z]})` : ""));
    return `${s}${key}: ${on.length ? on.join(", ") : "nichts"}`;
  });
}

// Today as the card writes it.
function today() {
  return new Date().toLocaleDateString("de-DE", { day: "numeric", month: "long", year: "numeric" });
}

// ---- The cases ----------------------------------------------------------------------------
const CASES = [
  {
    name: "locomotives: three made, each named with its own table, switched; a copy, two of one name told apart; deleted and taken back by the message's Rückgängig and by Ctrl+Z; addresses 1 to 10239 taken, others refused",
    only: "chromium",
    run: async (t, fails) => {
      await makeThree(t, fails);
      await expectEach(t, fails, THREE.map(([n, a]) => [n, n, a]), "switched");
      // A copy of the one shown, after it, with its table; a tick there is its own.
      await pick(t, fails, "BR 218");
      await t.click("#lok-kopie");
      await expectChoice(t, fails, "V 100 | BR 218 | *BR 218 (Kopie) | Köf II", "copied");
      await expectTable(t, fails, BR218, vals(BR218), "the copy");
      const copy = Object.assign([...BR218], { 35: "8" });
      await clickTo(t, BR218, copy);
      await enter(t, "#lok-name", "BR 218");
      await expectChoice(t, fails, "V 100 | BR 218 (1) | *BR 218 (2) | Köf II", "the copy renamed as the other");
      const four = [["V 100", "V 100", V100], ["BR 218 (1)", "BR 218", BR218], ["BR 218 (2)", "BR 218", copy], ["Köf II", "Köf II", KOEF]];
      await expectEach(t, fails, four, "four");
      // Deleted, and back by the message's Rückgängig; then by Ctrl+Z.
      await pick(t, fails, "BR 218 (2)");
      await t.click("#lok-loeschen");
      await expectChoice(t, fails, "V 100 | BR 218 | *Köf II", "the copy deleted");
      await expectTable(t, fails, KOEF, vals(KOEF), "the copy deleted");
      await expectMessage(t, fails, "tabelle-meldung", "Lok \"BR 218\" gelöscht. Rückgängig: Strg+Z Rückgängig", "the copy deleted");
      await t.click("#tabelle-meldung button");
      await expectChoice(t, fails, "V 100 | BR 218 (1) | *BR 218 (2) | Köf II", "taken back by the message's button");
      await expectTable(t, fails, copy, vals(copy), "taken back by the message's button");
      await pick(t, fails, "V 100");
      await t.click("#lok-loeschen");
      await expectChoice(t, fails, "*BR 218 (1) | BR 218 (2) | Köf II", "V 100 deleted");
      await t.press("Control+z");
      await expectChoice(t, fails, "*V 100 | BR 218 (1) | BR 218 (2) | Köf II", "taken back by Ctrl+Z");
      await expectEach(t, fails, four, "after the deletions taken back");
      // The address: 1 to 10239 or none; anything else keeps the last one.
      await pick(t, fails, "V 100");
      const refused = (a) => `fehler: Eine DCC-Adresse ist eine Zahl von 1 bis 10239 (oder leer); die Adresse bleibt ${a}.`;
      for (const [text, want] of [["1", ""], ["10239", ""], ["0", refused(10239)], ["10240", refused(10239)],
        ["-3", refused(10239)], ["12a", refused(10239)], ["", ""], ["99999", refused("leer")], ["3", ""]]) {
        await enter(t, "#lok-adresse", text);
        await expectMessage(t, fails, "lok-feld-meldung", want, `the address ${JSON.stringify(text)}`);
        const invalid = await t.evaluate(() => document.getElementById("lok-adresse").getAttribute("aria-invalid"));
        expect(fails, invalid === (want ? "true" : null), `the address ${JSON.stringify(text)}: aria-invalid ${invalid}`);
      }
      await enter(t, "#lok-adresse", "10240");
      await pick(t, fails, "Köf II");
      await pick(t, fails, "V 100");
      expect(fails, await valueOf(t, "#lok-adresse") === "3", `switched away and back, the address is ${JSON.stringify(await valueOf(t, "#lok-adresse"))}`);
      await enter(t, "#lok-name", " ");
      await expectMessage(t, fails, "lok-feld-meldung", "fehler: Eine Lok braucht einen Namen; er bleibt \"V 100\".", "an empty name");
      await pick(t, fails, "Köf II");
      await expectChoice(t, fails, "V 100 | BR 218 (1) | BR 218 (2) | *Köf II", "after an empty name");
    },
  },
  {
    name: "locomotives: three, each with its table and the one shown, kept over a reload",
    run: async (t, fails) => {
      await makeThree(t, fails);
      await pick(t, fails, "BR 218");
      await enter(t, "#lok-adresse", "218");
      await t.reload();
      await waitSelector(t, "#tabelle tbody tr[data-cv]", { attached: true });
      await expectChoice(t, fails, "V 100 | *BR 218 | Köf II", "reloaded");
      await expectTable(t, fails, BR218, vals(BR218), "reloaded, BR 218");
      expect(fails, await valueOf(t, "#lok-adresse") === "218", `reloaded: the address is ${JSON.stringify(await valueOf(t, "#lok-adresse"))}`);
      await expectEach(t, fails, THREE.map(([n, a]) => [n, n, a]), "reloaded");
    },
  },
  {
    name: "locomotives: the table kept by 1.4 becomes \"Lok 1\" on the first start, whole: its values, nur abweichende on, its steps to take back",
    only: "chromium",
    init: [write14, [valuesOf(OLD_14), { zurueck: OLD_STEPS.map(([w, was]) => ({ werte: valuesOf(w), was })), vor: [] }]],
    run: async (t, fails) => {
      await tableView(t);
      await expectChoice(t, fails, "*Lok 1", "taken over");
      expect(fails, await valueOf(t, "#lok-name") === "Lok 1", `taken over: the name field holds ${JSON.stringify(await valueOf(t, "#lok-name"))}`);
      await expectTable(t, fails, OLD_14, vals(OLD_14), "taken over");
      expect(fails, await checked(t, "#nur-abweichende"), "taken over: nur abweichende is off");
      await expectResult(t, fails, reference(lines(answers(OLD_14, "w"))).out, "taken over");
      for (const [i, [assign, was]] of [...OLD_STEPS].reverse().entries()) {
        if (await t.evaluate(() => document.getElementById("rueckgaengig").disabled)) {
          fails.push(`taken back ${i + 1}: Rückgängig is not offered`);
          break;
        }
        await t.click("#rueckgaengig");
        await expectTable(t, fails, assign, vals(assign), `taken back ${i + 1}`);
        await expectMessage(t, fails, "tabelle-meldung", `Rückgängig gemacht: ${was}. Wiederholen: Strg+Y`, `taken back ${i + 1}`);
      }
      expect(fails, await t.evaluate(() => document.getElementById("rueckgaengig").disabled), "Rückgängig still offered past the steps kept");
    },
  },
  {
    name: "locomotives: the names of its outputs and keys beside the program's in the grid's heads and row labels, in the checkboxes' accessible names and in the result; at 360 px a long name is cut with an ellipsis, the page still as wide as the window",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      await t.click("#namen-bereich summary");
      const named = Object.assign([...FACTORY], { 6: "1" });
      await clickTo(t, FACTORY, named);
      const names = { outputs: { v: "Spitzenlicht", 1: "Führerstandslicht" }, keys: { 3: "Pfeife" } };
      await giveNames(t, names);
      await expectShown(t, fails, namesShown, null, namesWanted(names, vals(named)), "named");
      // Emptied, a name is the program's again.
      await giveNames(t, { outputs: { v: "" }, keys: {} });
      const fewer = { outputs: { 1: "Führerstandslicht" }, keys: { 3: "Pfeife" } };
      await expectShown(t, fails, namesShown, null, namesWanted(fewer, vals(named)), "one name emptied");
      const long = { outputs: { 1: "Führerstandsbeleuchtung mit Nachtabsenkung" }, keys: { 3: "Pfeife lang, dann zweimal kurz" } };
      await giveNames(t, long);
      await t.viewport({ width: 360, height: 640 });
      await expectNarrow(t, fails, "long names at 360 px");
      const cut = await t.evaluate(cutShown, ['#tabelle thead th.ausgang:nth-of-type(4) .eigen', `#tabelle tr[data-cv="${CVS[6]}"] th .eigen`]);
      expect(fails, cut.join(", ") === "cut with an ellipsis, cut with an ellipsis", `at 360 px the head's and the label's names: ${cut.join(", ")}`);
      await expectShown(t, fails, namesShown, null, namesWanted(long, vals(named)), "long names at 360 px");
    },
  },
  {
    name: "locomotives: the decoder's values in each form (CV lines, CSV, the LokProgrammer's list, the program's lines, DCC-EX's answers); the rows to write marked, \"nur zu schreibende\" lists them; a -1 answer refused by name; the table set to them and back; forgotten",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, DECODED);
      const table = vals(DECODED);
      // The decoder holds the table's values but two; two CVs it does not name.
      const decoder = new Map([...table].filter(([cv]) => cv !== 129 && cv !== 234)
        .map(([cv, v]) => [cv, cv === 147 || cv === CVS[6] ? 0 : v]));
      const others = [[1, 3], [29, 6]];
      const toWrite = CVS.filter((cv) => decoder.get(cv) !== table.get(cv));
      const taken = "Werte von 34 CVs übernommen; 2 der 36 CVs nennen sie nicht (sie gelten als zu schreiben); 2 weitere CVs übergangen.";
      const known = (message) => `${message}\nnur zu schreibende\nmarked ${toWrite.join(" ")}\ninvalid null`;
      for (const [form, line, head] of DECODER_FORMS) {
        if (!(await t.evaluate(() => document.getElementById("decoder-vergessen").disabled))) {
          await t.click("#decoder-vergessen");
        }
        await t.fill("#decoder-werte", [...head, ...[...decoder, ...others].map(([cv, v]) => line(cv, v))].join(form === "CSV" ? "\r\n" : "\n"));
        await t.click("#decoder-uebernehmen");
        await expectShown(t, fails, decoderShown, null, known(taken), form);
      }
      await t.click("#nur-abweichende");
      const listed = [...table].filter(([cv]) => toWrite.includes(cv)).map(([cv, v]) => `CV ${cv} = ${v} abweichend`).join("\n");
      await expectShown(t, fails, sonden.resultShown, null, listed, "nur zu schreibende: #ergebnis");
      expect(fails, await textOf(t, "#ergebnis-quelle") === "Nur die zu schreibenden CVs: ihr Wert weicht von dem des Decoders ab.",
             `nur zu schreibende: the result says ${JSON.stringify(await textOf(t, "#ergebnis-quelle"))}`);
      // A failed read or write refuses the whole text, and keeps what was known.
      for (const [answer, what] of [["<v 141 -1>", "das Lesen von CV 141"], ["<r 144 -1>", "das Schreiben von CV 144"]]) {
        await t.fill("#decoder-werte", `<v 147 7>\n${answer}\n`);
        await t.click("#decoder-uebernehmen");
        await expectShown(t, fails, decoderShown, null, `fehler: Zeile 2 ("${answer}"): die Zentrale meldet -1: ${what} ist ` +
                          "fehlgeschlagen, ein Wert fehlt. Die Werte des Decoders bleiben, wie sie waren.\nnur zu schreibende\n" +
                          `marked ${toWrite.join(" ")}\ninvalid true`, answer);
      }
      // The table set to the decoder's values, where it names them; taken back.
      await t.click("#decoder-als-tabelle");
      const set = Object.assign([...DECODED], { 2: "", 6: "" });  // CV 147 and F3's CV at 0, CV 129 kept
      await expectBrief(t, fails, set, "Decoderwerte als Tabelle");
      await expectShown(t, fails, decoderShown, null, "34 CVs aus den Werten des Decoders, die übrigen unverändert. Rückgängig: Strg+Z\n" +
                        "nur zu schreibende\nmarked 234 129\ninvalid true", "Decoderwerte als Tabelle");
      await t.press("Control+z");
      await expectBrief(t, fails, DECODED, "Decoderwerte als Tabelle taken back");
      await t.click("#decoder-vergessen");
      await expectShown(t, fails, decoderShown, null, "Die Werte des Decoders sind vergessen; die Tabelle vergleicht wieder mit der " +
                        `Werkseinstellung.\nnur abweichende\nmarked ${CVS.filter((cv) => table.get(cv) !== factory().get(cv)).join(" ")}\ninvalid true`, "forgotten");
      await expectResult(t, fails, reference(lines(answers(DECODED, "w"))).out, "forgotten");
      expect(fails, await t.evaluate(() => ["decoder-vergessen", "decoder-als-tabelle"].every((id) => document.getElementById(id).disabled)),
             "forgotten: their buttons still offered");
    },
  },
  {
    name: "locomotives: the CSV export saved as V-100-cv.csv and copied, byte for byte, the value above 255 left out and named; read back, the same table",
    run: async (t, fails) => {
      await exportTable(t, fails);
      await expectExport(t, fails, "csv", vals(EXPORTED));
    },
  },
  {
    name: "locomotives: the exports as the program's lines, the LokProgrammer's list and DCC-EX's commands, each saved and copied byte for byte and read back; the main track's export needs an address; with nur abweichende only the deviations",
    only: "chromium",
    run: async (t, fails) => {
      await exportTable(t, fails);
      await chooseFormat(t, "dccex-haupt");
      expect(fails, await t.evaluate(() => document.querySelector('#export-format option[value="dccex-haupt"]').disabled),
             "without an address the main track's export is offered");
      await t.click("#export-kopieren");
      await expectMessage(t, fails, "export-meldung", "fehler: Für das Hauptgleis braucht die Lok eine DCC-Adresse.", "dccex-haupt without an address");
      await enter(t, "#lok-adresse", "3");
      for (const format of ["liste", "lokprogrammer", "dccex", "dccex-haupt"]) {
        await expectExport(t, fails, format, vals(EXPORTED));
      }
      await t.click("#nur-abweichende");
      await expectExport(t, fails, "lokprogrammer", new Map(listing(reference(lines(answers(EXPORTED, "w"))).out)), { nur: true });
    },
  },
  {
    name: "locomotives: the fleet saved as tastwerk-loks.json with everything of each, loaded back as new entries and taken back by Ctrl+Z; a file that is not one, of a later version or with one bad entry changes nothing and says why",
    only: "chromium",
    run: async (t, fails) => {
      await tableView(t);
      await nameV100(t, { adresse: "3", notiz: "Rauchgenerator aus" });
      await clickTo(t, FACTORY, FLEET[0]);
      await t.fill("#decoder-werte", "CV 141 = 1\nCV 147 = 0\n");
      await t.click("#decoder-uebernehmen");
      await t.click("#nur-abweichende");
      await t.click("#lok-neu");
      await enter(t, "#lok-name", "Köf II");
      await clickTo(t, FACTORY, FLEET[1]);
      const saved = await t.download("#loks-speichern");
      expect(fails, saved.name === "tastwerk-loks.json", `saved as ${saved.name}`);
      await expectMessage(t, fails, "flotte-meldung", "tastwerk-loks.json gespeichert: 2 Loks.", "saved");
      let file = null;
      try {
        file = JSON.parse(saved.data.toString("utf8"));
      } catch (e) {
        fails.push(`the saved file is no JSON: ${e.message}`);
        return;
      }
      const want = { format: "tastwerk-loks", version: 1, loks: [
        { name: "V 100", adresse: 3, notiz: "Rauchgenerator aus", nur_abweichende: true, werte: valuesOf(FLEET[0]),
          ausgangsnamen: { 1: "Führerstand" }, tastennamen: { 3: "Pfeife" }, decoder: { 141: 1, 147: 0 } },
        { name: "Köf II", adresse: null, notiz: "", nur_abweichende: false, werte: valuesOf(FLEET[1]),
          ausgangsnamen: {}, tastennamen: {}, decoder: null }] };
      expect(fails, canonical(file) === canonical(want), `the saved file holds ${canonical(file).slice(0, 400)}`);
      // Loaded back: two new entries after the one shown, the same in all.
      const text = saved.data.toString("utf8");
      await t.evaluate(fileTo, ["#loks-laden", text, "tastwerk-loks.json"]);
      await expectMessage(t, fails, "flotte-meldung", "tastwerk-loks.json: 2 Loks hinzugefügt. Rückgängig: Strg+Z", "loaded");
      await expectChoice(t, fails, "V 100 (1) | Köf II (1) | *V 100 (2) | Köf II (2)", "loaded");
      await expectShown(t, fails, fieldsShown, null, "V 100 | 3 | Rauchgenerator aus | Führerstand | Pfeife | nur zu schreibende", "loaded");
      await expectBrief(t, fails, FLEET[0], "loaded");
      const again = JSON.parse((await t.download("#loks-speichern")).data.toString("utf8"));
      expect(fails, canonical(again.loks) === canonical([...want.loks, ...want.loks]), `saved again: ${canonical(again.loks).slice(0, 400)}`);
      await t.focus("#loks-speichern");
      await t.press("Control+z");
      await expectChoice(t, fails, "V 100 | *Köf II", "loaded and taken back");
      // Files that change nothing, each said with its reason.
      const bad = (change) => JSON.stringify(Object.assign(JSON.parse(text), change(JSON.parse(text))));
      for (const [name, body, reason] of [
        ["kaputt.json", "{ \"format\": \"tastwerk-loks\", ", "Die Datei ist keine Lok-Datei von Tastwerk (\"Alle Loks speichern\")."],
        ["roster.json", JSON.stringify({ roster: [{ id: "V 100", cv: { 141: 1 } }] }), "Die Datei ist keine Lok-Datei von Tastwerk (\"Alle Loks speichern\")."],
        ["neuer.json", bad(() => ({ version: 2 })), "Die Lok-Datei hat die Version 2 einer neueren Seite; diese Seite liest Version 1."],
        ["werte.json", bad((f) => ({ loks: [f.loks[0], { ...f.loks[1], werte: f.loks[1].werte.slice(1) }] })),
          "Eintrag 2 (\"Köf II\") der Lok-Datei: die Werte sind keine 36 Werte von 0 bis 1023. Nichts wurde übernommen."],
        ["adresse.json", bad((f) => ({ loks: [{ ...f.loks[0], adresse: 10240 }, f.loks[1]] })),
          "Eintrag 1 (\"V 100\") der Lok-Datei: die Adresse 10240 liegt nicht zwischen 1 und 10239. Nichts wurde übernommen."],
        ["namen.json", bad((f) => ({ loks: [f.loks[0], { ...f.loks[1], ausgangsnamen: { 9: "Rauch" } }] })),
          "Eintrag 2 (\"Köf II\") der Lok-Datei: die Namen der Ausgänge nicht lesbar. Nichts wurde übernommen."],
      ]) {
        await t.evaluate(fileTo, ["#loks-laden", body, name]);
        await expectMessage(t, fails, "flotte-meldung", `fehler: ${name}: ${reason}`, name);
        await expectChoice(t, fails, "V 100 | *Köf II", name);
      }
    },
  },
  {
    name: "locomotives: a link with the locomotive's name and names, opened in another tab as a new entry \"(aus einem Link)\" beside the one of that name, taken back; a 1.4 link opens as a new entry too",
    run: async (t, fails) => {
      await tableView(t);
      await nameV100(t);
      await clickTo(t, FACTORY, LINKED);
      await t.click("#link-kopieren");
      const link = await t.clipboard();
      const want = `${t.address}#tabelle=${valuesOf(LINKED).join(".")}&lok=V%20100&a1=F%C3%BChrerstand&t3=Pfeife`;
      expect(fails, link === want, `the link is ${link}, want ${want}`);
      await t.click("#werkseinstellung");  // V 100 as it is kept, before the link is opened
      const other = await t.newPage();
      try {
        await other.goto(link);
        await expectChoice(other, fails, "V 100 | *V 100 (aus einem Link)", "opened");
        await expectTable(other, fails, LINKED, vals(LINKED), "opened");
        await expectShown(other, fails, fieldsShown, null, "V 100 (aus einem Link) |  |  | Führerstand | Pfeife | nur abweichende", "opened");
        await pick(other, fails, "V 100");
        await expectTable(other, fails, FACTORY, vals(FACTORY), "opened, V 100 beside it");
        await pick(other, fails, "V 100 (aus einem Link)");
        await other.click("#rueckgaengig");
        await expectChoice(other, fails, "*V 100", "taken back");
        await expectTable(other, fails, FACTORY, vals(FACTORY), "taken back");
        await other.goto(`${t.address}#tabelle=${valuesOf(KOEF).join(".")}`);
        await expectChoice(other, fails, "V 100 | *Lok (aus einem Link)", "a 1.4 link");
        await expectTable(other, fails, KOEF, vals(KOEF), "a 1.4 link");
      } finally {
        await other.close();
      }
    },
  },
  {
    name: "locomotives: the card printed from the table view: name, address, note and today's date, each key with its outputs by their names, the line on the other CVs (the factory setting, or with the decoder's values as the decoder has them); before the result, the grid not printed",
    only: "chromium",
    needs: ["printMedia"],
    run: async (t, fails) => {
      await tableView(t);
      await enter(t, "#lok-name", "V 100");
      await enter(t, "#lok-adresse", "3");
      await enter(t, "#lok-notiz", "Rauchgenerator aus");
      await t.click("#namen-bereich summary");
      const names = { outputs: { v: "Spitzenlicht", 1: "Führerstandslicht" }, keys: { 3: "Pfeife" } };
      await giveNames(t, names);
      await clickTo(t, FACTORY, CARD);
      await expectTable(t, fails, CARD, vals(CARD), "to print");
      const printed = async (what, head, rest) => {
        const before = today();
        await t.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
        await t.emulatePrint(true);
        const card = await t.evaluate(cardShown);
        const problems = await t.evaluate(sonden.printProblems, { whole: ["#lok-karte", "#ergebnis"], ifShown: [] });
        const grid = await t.evaluate(() => ["#tabellenbox", "#tabelle", "#lok-felder", "#namen-bereich"]
          .filter((s) => document.querySelector(s).getClientRects().length > 0));
        await t.emulatePrint(false);
        const want = (date) => [...head(date), ...cardSlots(CARD, names), rest].join("\n");
        expect(fails, card === want(before) || card === want(today()), `${what}: the card ${lineDifference(card, want(before))}`);
        expect(fails, problems.length === 0, `${what}: printed ${problems.slice(0, 6).join("; ")}`);
        expect(fails, grid.length === 0, `${what}: printed too: ${grid.join(", ")}`);
      };
      await printed("without the decoder's values", (date) => ["V 100", `DCC-Adresse 3 · Stand ${date}`, "Rauchgenerator aus"],
                    "Alle anderen CVs bleiben auf Werkseinstellung.");
      await enter(t, "#lok-adresse", "");
      await enter(t, "#lok-notiz", "");
      await t.fill("#decoder-werte", "CV 141 = 1\n");
      await t.click("#decoder-uebernehmen");
      await printed("with the decoder's values, without address and note", (date) => ["V 100", `ohne DCC-Adresse · Stand ${date}`],
                    "Alle anderen CVs bleiben, wie sie im Decoder sind.");
    },
  },
  {
    name: "locomotives: the saved answers and transcript named for the locomotive shown, what a file name cannot hold replaced",
    only: "chromium",
    run: async (t, fails) => {
      for (const [name, part] of [["V 100", "V-100"], ["Köf II: \"Emma\" / 2*", "Köf-II-Emma-2"], ["Ko\u0308f", "Köf"], ["..<>..", "Lok"]]) {
        await tableView(t);
        await enter(t, "#lok-name", name);
        const answers = await t.download("#antworten-speichern");
        await t.click("#ansicht-dialog");
        const transcript = await t.download("#speichern");
        const got = [answers.name, transcript.name].join(", ");
        expect(fails, got === `tastwerk-${part}-antworten.txt, tastwerk-${part}-ergebnis.txt`, `${JSON.stringify(name)}: saved as ${got}`);
      }
    },
  },
];

module.exports = { CASES };
