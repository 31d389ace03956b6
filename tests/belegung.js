#!/usr/bin/env node
// The page's models without a browser. The table's (web/belegung.js): the
// CV text reader, the link's fragment, the steps to take back and their
// keeping, two tabs on one store, a store that fails, a kept table that is
// partly unreadable, the exports, and the answers the table gives the
// program, which the Linux test build must list as the values they stand
// for. The fleet's (web/flotte.js): locomotives made, copied, removed and
// taken back, over a reload and in two tabs, a 1.4 table taken over, the
// fleet file and links with a locomotive's names. The program's tables
// come from the page's window, built natively (fenster_json drucken).
//
// Usage: node belegung.js FENSTER_JSON TASTWERK_OHNE_PAUSE
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [fensterJson, linux] = process.argv.slice(2);
// The parts as the page loads them: classic scripts, one after the other.
const teile = vm.createContext({});
for (const teil of ["belegung", "flotte"]) {
  vm.runInContext(fs.readFileSync(path.join(__dirname, `../web/${teil}.js`), "utf8"), teile, { filename: `${teil}.js` });
}
const { Belegung, Flotte } = vm.runInContext("({ Belegung, Flotte })", teile);
const tafelnText = spawnSync(fensterJson, ["drucken"], { encoding: "utf8" });
if (tafelnText.status !== 0) {
  throw new Error(`${fensterJson} drucken: status ${tafelnText.status}`);
}
const T = JSON.parse(tafelnText.stdout);
const WERK = T.plaetze.map((p) => p.werk);
const CV = (cv) => T.plaetze.findIndex((p) => p.cv === cv);  // a CV's row

let failures = 0, checks = 0;
function expect(ok, what) {
  checks++;
  if (!ok) {
    failures++;
    console.log(`FAIL ${what}`);
  }
}
function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// A store as the page's: texts by name; it can refuse reads and writes, or
// take no more than a number of characters in all.
function ablage({ lesbar = true, schreibbar = true, platz = Infinity } = {}) {
  const daten = new Map();
  const belegt = () => [...daten.values()].reduce((s, t) => s + t.length, 0);
  return {
    daten,
    lesen(name) {
      if (!lesbar) {
        throw new Error("SecurityError");
      }
      return daten.has(name) ? daten.get(name) : null;
    },
    schreiben(name, text) {
      if (!schreibbar || belegt() - (daten.get(name) || "").length + text.length > platz) {
        throw new Error("QuotaExceededError");
      }
      daten.set(name, text);
      return true;
    },
    entfernen(name) {
      daten.delete(name);
    },
  };
}

// A table with the given CVs set, the others at their factory values.
function mit(werte) {
  const w = WERK.slice();
  for (const [cv, v] of Object.entries(werte)) {
    w[CV(Number(cv))] = v;
  }
  return w;
}

// ---- CV text ----------------------------------------------------------------------------
// [what, text, the CVs read (cv: value) and the count passed over, or the
// refusal's line and a part of its words]
const LESBAR = [
  ["the program's value lines, any case, no blank after CV, indented",
   "In CV 141 den Wert 5\nin cv162 den wert 48\n    IN CV 165 DEN WERT 96", { 141: 5, 162: 48, 165: 96 }],
  ["a full stop or a comment after the value",
   "In CV 159 den Wert 16.\nIn CV 162 den Wert 3 (F3)\nIn CV 165 den Wert 4. # F4\nIn CV 168 den Wert 8 // F4 r", { 159: 16, 162: 3, 165: 4, 168: 8 }],
  ["the short forms of forums and decoder programs",
   "CV 159 = 16\nCV162=3\nCV 165: 4\nCV 168 8\nCV 171 = 016\ncv174 32", { 159: 16, 162: 3, 165: 4, 168: 8, 171: 16, 174: 32 }],
  ["a CSV list with commas, blanks around them", "CV,value\r\n159,16\r\n 162 , 3 \r\n\r\n165,0\r\n", { 159: 16, 162: 3, 165: 0 }],
  ["a CSV list with semicolons, its head in another case", "cv;Wert\n159;16\n162;3", { 159: 16, 162: 3 }],
  ["rows copied from the result, by tabs and by blanks, a flag between",
   "CV\tWert\tTaste oder Zustand und Richtung\n141\t1023 zu groß\tF0 vorwaerts\n144  2  F0 rueckwaerts", { 141: 1023, 144: 2 }],
  ["a saved transcript: hints and answers passed over, its value lines read",
   "Tastwerk fuer ESU Decoder\n(7) fuer Aux 7\nv h 0\n3 0\nWollen Sie alle CVs angezeigt bekommen (a) oder nur diejenigen,\n" +
   "Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:\n\nIn CV 141 den Wert 768\n" +
   "tastwerk: Hinweis: CV 141 erhaelt den Wert 768; eine CV fasst nur 0 bis 255.\nIn CV 144 den Wert 3\n", { 141: 768, 144: 3 }],
  ["a whole decoder's list: the other CVs passed over and counted",
   "CV,value\n1,3\n2,5\n29,6\n141,5\n1024,0\n", { 141: 5 }, 4],
  ["the same CV twice with one value", "In CV 141 den Wert 5\nCV 141 = 5", { 141: 5 }],
  ["DCC-EX's answers and its commands that write, its read requests passed over",
   "<R 141>\n<v 141 5>\n<r 144 6>\n<W 147 4>\n< w 3 150 8 >\n<R 153>", { 141: 5, 144: 6, 147: 4, 150: 8 }],
];
const UNLESBAR = [
  ["a letter O for a zero", "In CV 159 den Wert 48\nIn CV 165 den Wert 5O", 2, "keinen lesbaren Wert"],
  ["the typo form without a blank after CV", "In CV 159 den Wert 48\nIn CV162 den Wert 5O", 2, "keinen lesbaren Wert"],
  ["a value in words", "in cv 171 den wert vier", 1, "keinen lesbaren Wert"],
  ["a fraction", "CV 171 = 1.5", 1, "keinen lesbaren Wert"],
  ["words after the value that are no comment", "In CV 171 den Wert 16 F5", 1, "keinen lesbaren Wert"],
  ["a value above the largest", "In CV 150 den Wert 1\nIn CV 141 den Wert 1024", 2, "der Wert 1024 liegt nicht zwischen 0 und 1023"],
  ["a value below 0", "CV 141 = -1", 1, "der Wert -1 liegt nicht zwischen 0 und 1023"],
  ["one CV with two values: the second line named, the first one given",
   "In CV 150 den Wert 4\nHallo\nIn CV 150 den Wert 5", 3, "CV 150 hat schon den Wert 4 (Zeile 1)"],
  ["a CSV row that cannot be read", "CV,value\n159,16\n162,x\n", 3, "keine CV-Nummer und kein Wert lesbar"],
  ["a CSV row of another form", "CV;Wert\n159;16\nCV 162 = 3\n", 3, "keine CV-Nummer und kein Wert lesbar"],
  ["a read that failed", "<v 141 5>\n<v 144 -1>", 2, "das Lesen von CV 144 ist fehlgeschlagen"],
  ["a write that failed", "<r 141 -1>", 1, "das Schreiben von CV 141 ist fehlgeschlagen"],
  ["a DCC-EX answer without a value", "<v 141 x>", 1, "keinen lesbaren Wert"],
];
const OHNE = [
  ["text without a CV line", "Hallo\n3 0\nv h 0\n"],
  ["a result row without its slot's name", "150 3 x"],
  ["only CVs that are not the table's", "CV 1 = 3\nCV 29 = 6"],
  ["nothing at all", ""],
];

function cvText() {
  for (const [what, text, want, over = 0] of LESBAR) {
    const r = Belegung.cv_text_lesen(T, text);
    const got = r.werte ? Object.fromEntries([...r.werte].sort((a, b) => a[0] - b[0])) : r.fehler;
    expect(same(got, want) && r.uebergangen === over, `CV text, ${what}: ${JSON.stringify(got)}, ${r.uebergangen} passed over`);
  }
  for (const [what, text, line, words] of UNLESBAR) {
    const r = Belegung.cv_text_lesen(T, text);
    const z = text.split("\n")[line - 1];
    expect(!r.werte && r.fehler.startsWith(`Zeile ${line} ("${z.trim()}"): `) && r.fehler.includes(words),
           `CV text refused, ${what}: ${JSON.stringify(r)}`);
  }
  for (const [what, text] of OHNE) {
    const r = Belegung.cv_text_lesen(T, text);
    expect(!r.werte && /^Keine Zeile der Form/.test(r.fehler), `CV text, ${what}: ${JSON.stringify(r)}`);
  }
  // What taking them does to the rest, and says.
  const gelesen = Belegung.cv_text_lesen(T, "CV 1 = 4\nCV 159 = 16\nCV 141 = 0");
  const vorher = mit({ 162: 3, 231: 64 });
  expect(same(Belegung.aus_cv_werten(T, vorher, gelesen.werte, false), mit({ 159: 16, 141: 0 })),
         "CV values, the others at their factory values");
  expect(same(Belegung.aus_cv_werten(T, vorher, gelesen.werte, true), mit({ 162: 3, 231: 64, 159: 16, 141: 0 })),
         "CV values, the others as they were");
  expect(Belegung.cv_satz(T, gelesen, false) === "2 CVs aus den Zeilen, 34 auf Werkseinstellung. 1 weitere CV übergangen.",
         `the words: ${Belegung.cv_satz(T, gelesen, false)}`);
  expect(Belegung.cv_satz(T, Belegung.cv_text_lesen(T, "CV 159 = 16"), true) === "1 CV aus den Zeilen, 35 unverändert.",
         `the words, nur diese: ${Belegung.cv_satz(T, Belegung.cv_text_lesen(T, "CV 159 = 16"), true)}`);
}

// ---- Link fragments ----------------------------------------------------------------------
function links() {
  const werte = mit({ 159: 16, 234: 768, 138: 1023 });
  const fragment = Belegung.link(werte);
  expect(fragment === "tabelle=" + werte.join("."), `the link: ${fragment}`);
  expect(same(Belegung.link_lesen(T, fragment).werte, werte), "a link read back");
  expect(same(Belegung.link_lesen(T, encodeURIComponent(fragment)).werte, werte), "a link with its dots escaped");
  for (const [what, f] of [["35 values", "tabelle=" + Array(35).fill(0).join(".")],
    ["37 values", "tabelle=" + Array(37).fill(0).join(".")], ["a value of 1024", "tabelle=1024" + ".0".repeat(35)],
    ["a negative value", "tabelle=-1" + ".0".repeat(35)], ["text", "tabelle=Licht.vorne"], ["another prefix", "tafel=" + WERK.join(".")],
    ["a lone percent sign", "tabelle=%"], ["%zz", "tabelle=%zz"], ["%FF", "tabelle=%FF" + ".0".repeat(35)],
    ["a cut UTF-8 escape", "tabelle=%E0%A4%A"], ["nothing", ""]]) {
    const r = Belegung.link_lesen(T, f);
    expect(!r.werte && /^Der Link enthält keine lesbare Tabelle \(erwartet: 36 Werte von 0 bis 1023/.test(r.fehler),
           `link, ${what}: ${JSON.stringify(r)}`);
  }
}

// ---- Steps ------------------------------------------------------------------------------------
// n changes, each one output of one slot: the tables after each, from the first.
function aendern(m, n, von = 0) {
  const staende = [m.werte()];
  for (let i = von; i < von + n; i++) {
    const zeile = (i * 7) % 36, ausgang = i % 10;
    const an = !(m.werte()[zeile] & T.ausgaenge[ausgang].wert);
    m.ausgang(zeile, ausgang, an, `Schritt ${i}`);
    staende.push(m.werte());
  }
  return staende;
}

// Undo as far as it goes, each step checked against the tables it must give.
function zurueckBis(m, staende, what) {
  for (let i = staende.length - 2; i >= 0; i--) {
    const was = m.rueckgaengig();
    if (!same(m.werte(), staende[i]) || was === null) {
      expect(false, `${what}: undo ${staende.length - 1 - i} gives another table (${was})`);
      return;
    }
  }
  expect(m.rueckgaengig() === null, `${what}: an undo beyond the steps kept`);
}

function schritte() {
  let store = ablage();
  let m = Belegung.neu(T, store, "belegung");
  expect(same(m.werte(), WERK) && !m.kann_zurueck() && !m.kann_vor(), "a new table: the factory values, no steps");
  // 101 changes: the last 100 taken back one at a time, not the first.
  const staende = aendern(m, 101);
  zurueckBis(m, staende.slice(1), "101 changes");
  expect(same(m.werte(), staende[1]), "101 changes: the first stays");
  // Forward again one at a time; a new change after an undo ends the way forward.
  for (let i = 2; i <= 101; i++) {
    m.wiederholen();
  }
  expect(same(m.werte(), staende[101]), "100 redos: the last table");
  m.rueckgaengig();
  m.setzen(WERK, "Werkseinstellung");
  expect(!m.kann_vor() && m.wiederholen() === null && same(m.werte(), WERK), "after an undo and a new change: nothing to redo");
  expect(m.rueckgaengig() === "Werkseinstellung" && same(m.werte(), staende[100]), "the new change taken back");

  // Kept over a reload: 60 steps back and 3 forward, as they were.
  store = ablage();
  m = Belegung.neu(T, store, "belegung");
  const sechzig = aendern(m, 60);
  for (let i = 0; i < 3; i++) {
    m.rueckgaengig();
  }
  m = Belegung.neu(T, store, "belegung");
  for (let i = 0; i < 3; i++) {
    m.wiederholen();
  }
  expect(same(m.werte(), sechzig[60]), "3 redo steps kept over a reload");
  m = Belegung.neu(T, store, "belegung");
  zurueckBis(m, sechzig, "60 changes after a reload");

  // A kept list of 10,000 steps is cut to the cap as it is read.
  store = ablage();
  const viele = Array.from({ length: 10000 }, (x, i) => ({ werte: mit({ 159: i % 1024 }), was: `S${i}` }));
  store.schreiben("belegung", JSON.stringify({ werte: WERK, zurueck: viele, vor: viele }));
  m = Belegung.neu(T, store, "belegung");
  let n = 0;
  while (m.rueckgaengig() !== null) {
    n++;
  }
  expect(n === Belegung.schritte_hoechstens && same(m.werte(), viele[10000 - 100].werte),
         `10,000 kept steps: ${n} taken back, to ${m.werte()[CV(159)]}`);
  expect(JSON.parse(store.daten.get("belegung")).zurueck.length === 0 &&
         JSON.parse(store.daten.get("belegung")).vor.length === Belegung.schritte_hoechstens, "the kept steps cut to the cap");
}

// ---- Two tabs on one store ---------------------------------------------------------------
function tabs() {
  const store = ablage();
  const a = Belegung.neu(T, store, "belegung");
  const b = Belegung.neu(T, store, "belegung");
  a.ausgang(CV(171), 7, true, "F5 vorwaerts: Aux 6");   // A ticks F5 / Aux 6
  b.ausgang(CV(177), 6, true, "F6 vorwaerts: Aux 5");   // B, without a word from A
  expect(same(b.werte(), mit({ 171: 128, 177: 64 })), "B's change on A's: both there");
  expect(a.frisch() && same(a.werte(), b.werte()), "A reads B's change");
  expect(a.rueckgaengig() === "F6 vorwaerts: Aux 5" && same(a.werte(), mit({ 171: 128 })), "undo in A takes back B's change");
  expect(b.rueckgaengig() === "F5 vorwaerts: Aux 6" && same(b.werte(), WERK), "undo in B then takes back A's");
  expect(b.wiederholen() !== null && a.wiederholen() !== null && same(a.werte(), mit({ 171: 128, 177: 64 })), "and redo in either");
  const c = Belegung.neu(T, store, "belegung");
  expect(same(c.werte(), mit({ 171: 128, 177: 64 })), "a reload has every change");
  b.ausgang(CV(177), 6, true, "F6 vorwaerts: Aux 5");
  expect(!b.kann_vor() || same(b.werte(), c.werte()), "a box ticked that another tab ticked already: no step");
}

// ---- A store that fails ------------------------------------------------------------------
function ablagen() {
  let m = Belegung.neu(T, ablage({ lesbar: false, schreibbar: false }), "belegung");
  expect(m.bericht.nicht_gelesen && same(m.werte(), WERK), "storage refused: the factory table, and said");
  m.ausgang(0, 2, true, "x");
  expect(!m.gespeichert() && m.werte()[0] === 5 && m.rueckgaengig() === "x", "storage refused: the table works, not kept");
  // Full: a write that does not fit changes nothing kept; what is kept is
  // the last state that fitted, with its own steps.
  const store = ablage({ platz: 2000 });
  m = Belegung.neu(T, store, "belegung");
  let letzter = null, staende = [m.werte()], bisVoll = null;
  for (let i = 0; i < 40; i++) {
    staende.push(...aendern(m, 1, i).slice(1));
    if (m.gespeichert()) {
      letzter = store.daten.get("belegung");
    } else if (bisVoll === null) {
      bisVoll = i;
    }
  }
  expect(bisVoll !== null && bisVoll > 3 && !m.gespeichert() && store.daten.get("belegung") === letzter,
         `a full store keeps the last whole state (full after ${bisVoll} changes)`);
  const neu = Belegung.neu(T, store, "belegung");
  neu.rueckgaengig();
  expect(same(neu.werte(), staende[bisVoll - 1]), "after a reload: the last whole state, its steps with it");
}

// ---- A kept table partly unreadable ------------------------------------------------------
function unlesbar() {
  for (const [what, werte, want, words] of [
    ["35 values", WERK.slice(0, 35), WERK, "1 fehlender Wert"],
    ["1024", mit({ 171: 1024 }), WERK, "F5 vorwaerts (1024)"],
    ["-1", mit({ 171: -1, 159: 16 }), mit({ 159: 16 }), "F5 vorwaerts (-1)"],
    ["1.5", mit({ 171: 1.5, 159: 16 }), mit({ 159: 16 }), "F5 vorwaerts (1.5)"],
    ["null", mit({ 171: null, 159: 16 }), mit({ 159: 16 }), "F5 vorwaerts (null)"],
  ]) {
    const store = ablage();
    const text = JSON.stringify({ werte, zurueck: [{ werte: mit({ 162: 2 }), was: "alt" }, { werte: [1], was: "kaputt" }], vor: [] });
    store.schreiben("belegung", text);
    const m = Belegung.neu(T, store, "belegung");
    expect(same(m.werte(), want) && m.bericht.verworfen.join(", ").includes(words) &&
           m.bericht.verworfen.includes("1 Schritt zum Zurücknehmen"), `${what}: kept what can be read, said ${m.bericht.verworfen}`);
    expect(store.daten.get("belegung.beiseite") === text, `${what}: the text put aside`);
    expect(m.rueckgaengig() === "Unlesbares verworfen" && store.daten.get("belegung") === text &&
           !store.daten.has("belegung.beiseite"), `${what}: the drop taken back puts the text back as it was`);
    expect(m.wiederholen() === "Unlesbares verworfen" && store.daten.get("belegung.beiseite") === text &&
           same(JSON.parse(store.daten.get("belegung")).werte, want), `${what}: and done again`);
    m.rueckgaengig();
    m.ausgang(CV(231), 0, true, "F15 vorwaerts: Licht vorne");
    expect(same(m.werte(), Object.assign(want.slice(), { [CV(231)]: 1 })) && store.daten.get("belegung.beiseite") === text,
           `${what}: a change after the drop was taken back drops again, the text aside`);
    m.rueckgaengig();
    expect(m.rueckgaengig() === "Unlesbares verworfen" && m.rueckgaengig() === "alt" && same(m.werte(), mit({ 162: 2 })),
           `${what}: the change, the drop, then the kept step taken back`);
  }
  const store = ablage();
  store.schreiben("belegung", "{kaputt");
  const m = Belegung.neu(T, store, "belegung");
  expect(same(m.werte(), WERK) && same(m.bericht.verworfen, ["die ganze Tabelle"]) && store.daten.get("belegung.beiseite") === "{kaputt",
         `no JSON at all: ${m.bericht.verworfen}`);
}

// ---- What an older page kept -------------------------------------------------------------
function uebernahme() {
  const store = ablage();
  const alt = { werte: mit({ 159: 16 }), zurueck: [{ werte: WERK, was: "F3 vorwaerts: Aux 3" }], vor: [], nur_abweichende: true };
  let m = Belegung.neu(T, store, "belegung", () => alt);
  expect(same(m.werte(), alt.werte) && m.nur_abweichende() && m.rueckgaengig() === "F3 vorwaerts: Aux 3" && same(m.werte(), WERK),
         "an older page's table taken over with its steps and its switch");
  m = Belegung.neu(T, store, "belegung", () => ({ werte: mit({ 165: 4 }) }));
  expect(same(m.werte(), WERK), "taken over only where nothing is kept yet");
}

// ---- The answers, run by the program --------------------------------------------------------
// Each a table; its answers with "a" must make the Linux program list
// exactly its values, and with "w" exactly those that differ.
function programm() {
  let x = 20261218;
  const zufall = (n) => {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    return (x >>> 8) % n;
  };
  const tabellen = [WERK, WERK.map(() => 0), WERK.map(() => 1023), mit({ 171: 256, 234: 768, 129: 255 })];
  for (let i = 0; i < 6; i++) {
    tabellen.push(WERK.map(() => zufall(1024)));
  }
  const zeile = (p, w) => `${T.wertzeile.vor}${p.cv}${T.wertzeile.mitte}${w}`;
  for (const werte of tabellen) {
    for (const antwort of [T.liste.alle, T.liste.abweichende]) {
      const r = spawnSync(linux, [], { input: Belegung.antworten(T, werte, antwort).join("\n") + "\n", encoding: "latin1" });
      const liste = r.stdout.split("\n").filter((z) => z.startsWith(T.wertzeile.vor));
      const want = T.plaetze.map((p, i) => [p, werte[i]]).sort((a, b) => a[0].cv - b[0].cv)
        .filter(([p, w]) => antwort === T.liste.alle || w !== p.werk).map(([p, w]) => zeile(p, w));
      expect(r.status === 0 && same(liste, want), `the program on the answers for ${werte.join(".")} (${antwort}): ` +
             `status ${r.status}, ${liste.length} lines, want ${want.length}`);
    }
  }
  expect(Belegung.platz_antwort(T, 1) === "v 0" && Belegung.platz_antwort(T, 4) === "1 0" && Belegung.platz_antwort(T, 0) === "0",
         "a slot's answer by its value");
}

// ---- Values no CV holds ----------------------------------------------------------------------
function zuHoch() {
  const p = T.plaetze[CV(171)];
  expect(Belegung.zu_hohe_ausgaenge(T).map((a) => a.name).join(",") === "Aux 7,Aux 8", "the outputs above a CV's bits");
  expect(Belegung.zu_hoch_grund(T, p, 256) === "F5 vorwaerts: 256 passt in keine CV (höchstens 255). Aux 7 und Aux 8 " +
         "liegen außerhalb der acht Bits dieser CVs; diese Taste kann Aux 7 so nicht schalten. Aux 7 abhaken oder andere Ausgänge nennen.",
         `Aux 7 alone: ${Belegung.zu_hoch_grund(T, p, 256)}`);
  expect(/kann sie so nicht schalten\. Aux 7 und Aux 8 abhaken/.test(Belegung.zu_hoch_grund(T, p, 768 + 3)), "Aux 7 and Aux 8");
}

// ---- Exports --------------------------------------------------------------------------------
// Each format's exact text, and read back through the CV text reader the
// same values; a value no CV holds left out and named.
function exporte() {
  const zeilen = [{ cv: 141, wert: 5 }, { cv: 159, wert: 16 }, { cv: 171, wert: 256 }, { cv: 234, wert: 0 }];
  const want = {
    liste: "In CV 141 den Wert 5\nIn CV 159 den Wert 16\nIn CV 234 den Wert 0\n",
    csv: "CV,value\r\n141,5\r\n159,16\r\n234,0\r\n",
    lokprogrammer: "CV 141 = 005\nCV 159 = 016\nCV 234 = 000\n",
    dccex: "<W 141 5>\n<W 159 16>\n<W 234 0>\n",
    "dccex-haupt": "<w 3 141 5>\n<w 3 159 16>\n<w 3 234 0>\n",
  };
  for (const format of Belegung.formate) {
    const e = Belegung.exportieren(T, format, zeilen, 3);
    expect(e && e.text === want[format] && e.zeilen === 3 && same(e.weg, [{ cv: 171, wert: 256 }]),
           `export ${format}: ${JSON.stringify(e)}`);
    const zurueck = Belegung.cv_text_lesen(T, e.text);
    expect(zurueck.werte && same([...zurueck.werte], [[141, 5], [159, 16], [234, 0]]), `export ${format} read back: ${JSON.stringify(zurueck)}`);
  }
  expect(Belegung.exportieren(T, "dccex-haupt", zeilen, null) === null, "on the main without an address: none");
}

// ---- The fleet -------------------------------------------------------------------------------
function flotte() {
  const store = ablage();
  const tab = () => ablage();
  let sitzung = tab();
  let f = Flotte.neu(T, store, sitzung);
  const namen = () => f.liste().map((e) => e.name).join(",");
  expect(namen() === "Lok 1" && same(f.modell().werte(), WERK) && f.bericht.neu_angelegt, `a first start: ${namen()}`);
  f.modell().ausgang(CV(159), 4, true, "F3 vorwaerts: Aux 3");
  f.name_setzen("V 100");
  expect(f.adresse_setzen(3) && !f.adresse_setzen(10240) && !f.adresse_setzen(0) && f.eintrag().adresse === 3, "an address from 1 to 10239");
  const v100 = f.aktuell();
  f.neue();
  f.modell().ausgang(CV(162), 5, true, "F3 rueckwaerts: Aux 4");
  const zweite = f.aktuell();
  f.wechseln(v100);
  f.kopie();
  expect(namen() === "V 100,V 100 (Kopie),Lok 2" && same(f.modell().werte(), mit({ 159: 16 })) && !f.modell().kann_zurueck(),
         `made and copied: ${namen()}`);
  f.name_setzen("V 100");  // two may share a name
  // Kept over a reload, each with its own table and steps, the tab's own shown.
  f = Flotte.neu(T, store, sitzung);
  expect(namen() === "V 100,V 100,Lok 2" && same(f.modell().werte(), mit({ 159: 16 })), `after a reload: ${namen()}`);
  f.wechseln(zweite);
  expect(same(f.modell().werte(), mit({ 162: 32 })) && f.modell().rueckgaengig() === "F3 rueckwaerts: Aux 4",
         "the second one's table and its step");
  // Removed, and taken back by undo, which takes the newest change of all.
  f.wechseln(v100);
  f.modell().ausgang(CV(165), 0, true, "F4 vorwaerts: Licht vorne");
  const geloescht = f.loeschen();
  expect(geloescht === "V 100" && namen() === "V 100,Lok 2", `removed: ${namen()}`);
  let r = f.rueckgaengig();
  expect(r.art === "flotte" && namen() === "V 100,V 100,Lok 2" && f.aktuell() === v100, `the removal taken back: ${JSON.stringify(r)}`);
  r = f.rueckgaengig();
  expect(r.art === "tabelle" && r.was === "F4 vorwaerts: Licht vorne", `then the table's last step: ${JSON.stringify(r)}`);
  f.wiederholen();
  r = f.wiederholen();
  expect(r && r.art === "flotte" && namen() === "V 100,Lok 2", `redo: the table step, then the removal again: ${namen()} ${JSON.stringify(r)}`);
  f = Flotte.neu(T, store, sitzung);
  expect(f.rueckgaengig().art === "flotte" && namen() === "V 100,V 100,Lok 2", "a removal taken back after a reload");
  // Two tabs: each shows its own, both see every change.
  const b = Flotte.neu(T, store, tab());
  b.neue();
  expect(f.frisch() && f.liste().length === 4 && f.liste().some((e) => e.id === b.aktuell()), `another tab's new one: ${namen()}`);
  expect(f.aktuell() !== b.aktuell(), "each tab shows its own");
  // The last one removed leaves a new one.
  const eine = Flotte.neu(T, ablage(), tab());
  eine.loeschen();
  expect(eine.liste().length === 1 && eine.liste()[0].name === "Lok 2" && same(eine.modell().werte(), WERK), "the last one removed");
  // A 1.4 table becomes "Lok 1", with its steps.
  const alt = Belegung.text_von({ werte: mit({ 159: 16 }), zurueck: [{ werte: WERK, was: "F3 vorwaerts: Aux 3" }], vor: [],
                                  nur_abweichende: true, lok: Belegung.lok_leer() });
  const m = Flotte.neu(T, ablage(), tab(), () => alt);
  expect(m.liste()[0].name === "Lok 1" && same(m.modell().werte(), mit({ 159: 16 })) && m.modell().nur_abweichende() &&
         m.rueckgaengig().was === "F3 vorwaerts: Aux 3", "a 1.4 table taken over whole");
}

// ---- The fleet file ---------------------------------------------------------------------
function datei() {
  const f = Flotte.neu(T, ablage(), ablage());
  f.name_setzen("V 100");
  f.adresse_setzen(3);
  f.modell().ausgang(CV(159), 4, true, "x");
  f.modell().lok_setzen({ notiz: "Umbau 2019", ausgangsnamen: { 1: "Führerstandslicht" }, tastennamen: { 3: "Pfeife" },
                          decoder: { 141: 1, 159: 0 } });
  f.kopie();
  const text = f.datei();
  const r = Flotte.datei_lesen(T, text);
  expect(r.loks && r.loks.length === 2 && r.loks[0].name === "V 100" && r.loks[0].adresse === 3 &&
         same(r.loks[0].werte, mit({ 159: 16 })) && r.loks[0].lok.notiz === "Umbau 2019" &&
         r.loks[0].lok.ausgangsnamen["1"] === "Führerstandslicht" && r.loks[0].lok.tastennamen["3"] === "Pfeife" &&
         same(r.loks[0].lok.decoder, { 141: 1, 159: 0 }), `the fleet file read back: ${JSON.stringify(r).slice(0, 200)}`);
  const g = Flotte.neu(T, ablage(), ablage());
  g.hinzufuegen(r.loks, "Loks geladen");
  expect(g.liste().map((e) => e.name).join(",") === "Lok 1,V 100,V 100 (Kopie)", "a file's locomotives added");
  expect(g.rueckgaengig().art === "flotte" && g.liste().length === 1, "and taken back");
  const o = JSON.parse(text);
  for (const [what, t, words] of [
    ["no JSON", "{", "keine Lok-Datei"],
    ["another program's JSON", JSON.stringify({ loks: [] }), "keine Lok-Datei"],
    ["a later version", JSON.stringify(Object.assign({}, o, { version: 2 })), "Version 2 einer neueren Seite"],
    ["no locomotive", JSON.stringify(Object.assign({}, o, { loks: [] })), "enthält keine Lok"],
    ["an entry without a name", JSON.stringify(Object.assign({}, o, { loks: [o.loks[0], Object.assign({}, o.loks[1], { name: " " })] })),
     "Eintrag 2 (\" \") der Lok-Datei: ohne Namen"],
    ["35 values", JSON.stringify(Object.assign({}, o, { loks: [Object.assign({}, o.loks[0], { werte: WERK.slice(1) })] })),
     "Eintrag 1 (\"V 100\") der Lok-Datei: die Werte sind keine 36 Werte"],
    ["an address of 0", JSON.stringify(Object.assign({}, o, { loks: [Object.assign({}, o.loks[0], { adresse: 0 })] })),
     "die Adresse 0 liegt nicht zwischen 1 und 10239"],
    ["a name for an output that is none", JSON.stringify(Object.assign({}, o, { loks: [Object.assign({}, o.loks[0], { ausgangsnamen: { 9: "x" } })] })),
     "Namen der Ausgänge nicht lesbar"],
  ]) {
    const x = Flotte.datei_lesen(T, t);
    expect(x.fehler && x.fehler.includes(words), `fleet file, ${what}: ${JSON.stringify(x)}`);
  }
}

// ---- Links with a locomotive --------------------------------------------------------------
function lokLinks() {
  const lok = Object.assign(Belegung.lok_leer(), { ausgangsnamen: { 1: "Führerstand & Co" }, tastennamen: { 3: "Pfeife" } });
  const werte = mit({ 159: 16 });
  const text = Flotte.link(T, werte, "V 100", lok);
  expect(text === "tabelle=" + werte.join(".") + "&lok=V%20100&a1=F%C3%BChrerstand%20%26%20Co&t3=Pfeife", `the link: ${text}`);
  const r = Flotte.link_lesen(T, text);
  expect(same(r.werte, werte) && r.name === "V 100" && r.ausgangsnamen["1"] === "Führerstand & Co" && r.tastennamen["3"] === "Pfeife",
         `read back: ${JSON.stringify(r)}`);
  const alt = Flotte.link_lesen(T, "tabelle=" + werte.join("."));
  expect(same(alt.werte, werte) && alt.name === null, "a 1.4 link");
  for (const [what, t] of [["a bad escape in the name", "tabelle=" + werte.join(".") + "&lok=%E0%A4"],
    ["an output that is none", "tabelle=" + werte.join(".") + "&a9=x"], ["a key that is none", "tabelle=" + werte.join(".") + "&t16=x"],
    ["something else", "tabelle=" + werte.join(".") + "&x=1"]]) {
    expect(Flotte.link_lesen(T, t).fehler, `link, ${what}: ${JSON.stringify(Flotte.link_lesen(T, t))}`);
  }
}

for (const [name, f] of Object.entries({ flotte, datei, lokLinks, exporte, cvText, links, schritte, tabs, ablagen, unlesbar, uebernahme, programm, zuHoch })) {
  try {
    f();
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}: ${e.stack}`);
  }
}
console.log(`belegung: ${checks} checks, ${failures} failure(s)`);
process.exit(failures ? 1 : 0);
