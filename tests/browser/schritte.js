// The browser tests' shared steps, inputs and expectations, and how one
// case runs (runCase), for the case files (faelle.js and those beside it),
// written once for every engine against the driver interface of
// laeufer.js. A case: the page (tastwerk.html) opened from
// disk, each case's input also given to the Linux test build of the same
// sources (tastwerk_ohne_pause), whose output the page must show: its
// standard output byte for byte (the text of #ausgabe without the typed
// lines and the hints), the hints where the combined stream (2>&1) has
// them, and the exit status. The page must make no request: every attempt
// breaks its content security policy (default-src 'none'), whose reports
// the drivers collect in every engine. The table view's cases run the
// Linux program on the answers the table stands for, and on the answer
// files the page saves.
// seite.js runs them in chromium and firefox, webkit.js in WebKit.
"use strict";
const eingaben = require("./eingaben");
const { lines, WHOLE } = eingaben;
const { expect, expectRun, waits, policies, directives, scriptSrc, inlineScripts, inlineStyles, hash } = require("./pruefen");
const sonden = require("./sonden");
const { shown, watchIntroduction, resultShown, tableShown, rowHidden } = sonden;
const fs = require("fs");
const os = require("os");
const path = require("path");

// The page files and the Linux program, as the entry gives them (use).
const FILES = { ohnePause: null, mitPause: null, linux: null };
function use(files) {
  Object.assign(FILES, files);
}
const MARKUP = "<img/src='x'/onerror=alert(1)>";
const AXE = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// ---- The Linux program on the same input ------------------------------------------
function reference(input) {
  return eingaben.reference(FILES.linux, input);
}

// ---- Inputs -------------------------------------------------------------------------------
const BOM8 = Buffer.from([0xef, 0xbb, 0xbf]);
const SHORT = [...Array(6).fill("0"), "n", "a"];
// Bytes that look like nothing: a binary file, the same every run.
function binary(size) {
  const b = Buffer.alloc(size);
  const naechste = zahlenfolge(20261214);
  for (let i = 0; i < size; i++) {
    b[i] = naechste() >>> 24;
  }
  return b;
}

// A fixed series of 32-bit numbers from its first value: the same every run.
function zahlenfolge(anfang) {
  let x = anfang >>> 0;
  return () => {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    return x;
  };
}

// ---- The page files' policies --------------------------------------------------------
// A page file's policies, its script-src, the sha256 of each of its inline
// scripts as the policy writes them, and the page with those two taken out.
function policyAndScripts(file) {
  const text = fs.readFileSync(file, "utf8");
  const scripts = inlineScripts(text);
  const hashes = scripts.map(hash);
  let rest = text;
  for (const s of [...scripts, ...hashes]) {
    rest = rest.replace(s, "");
  }
  return { name: path.basename(file), policy: policies(text), directives: directives(text), sources: scriptSrc(text),
           scripts, hashes, styles: inlineStyles(text).map(hash), rest };
}

// ---- Steps ------------------------------------------------------------------------------
// Answers into the input line, each sent with Enter: put in whole, as a
// phone's keyboard or a paste puts in text, or key by key where the keys
// matter (keys: true; in Firefox each key is a round trip to the browser).
// In WebKit each line is sent only once the one before it shows in the
// transcript: on a busy machine its driver was seen to lose an Enter sent
// right behind another line.
async function type(t, list, { keys = false } = {}) {
  const gezaehlt = () => document.querySelectorAll("#ausgabe .eingabe").length;
  for (const l of list) {
    const vorher = t.driver.engine === "webkit" ? await t.evaluate(gezaehlt) : 0;
    if (keys) {
      await t.typeKeys(l);
    } else {
      await t.fill("#eingabe", l);
    }
    await t.press("Enter");
    if (t.driver.engine === "webkit") {
      await t.waitFor("the line echoed", (n) => document.querySelectorAll("#ausgabe .eingabe").length > n, vorher, 5)
        .catch(() => {});
    }
  }
}

// The shared waits over the driver's: f(arg) polled in the page for at
// most s seconds.
function on(t) {
  return waits((what, f, arg, s) => t.waitFor(what, f, arg, s));
}

async function waitText(t, text) {
  await on(t).text(text);
}

// Until standard output ends with the final wait's prompt.
async function waitPrompt(t) {
  await on(t).prompt();
}

async function waitStatus(t) {
  await on(t).status();
}

// The final wait of a typed run, ended by one key.
async function pressAtEnd(t) {
  await waitPrompt(t);
  await t.press("x");
}

// Until the element is shown, as Playwright's waitForSelector has it: a
// box that is not empty, and not hidden by visibility (attached: only in
// the document).
async function waitSelector(t, css, { attached = false } = {}) {
  await t.waitFor(css, ([s, a]) => {
    const e = document.querySelector(s);
    const r = e && e.getBoundingClientRect();
    return !!e && (a || (r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== "hidden"));
  }, [css, attached]);
}

// A file dropped on the transcript; the page must cancel both events.
async function drop(t, bytes, name, fails) {
  const cancelled = await t.evaluate(sonden.dropFile, [[...bytes], name]);
  expect(fails, cancelled.dragover && cancelled.drop,
         `dropped: dragover cancelled ${cancelled.dragover}, drop cancelled ${cancelled.drop}`);
}

// What the page shows in a control, as the user would read it.
function textOf(t, css) {
  return t.evaluate((s) => document.querySelector(s).textContent, css);
}
function valueOf(t, css) {
  return t.evaluate((s) => document.querySelector(s).value, css);
}
function checked(t, css) {
  return t.evaluate((s) => document.querySelector(s).checked, css);
}
function focused(t) {
  return t.evaluate(() => document.activeElement.id);
}

// ---- The slot table as the tests know it ------------------------------------------
// Slots in dialogue order: keys F0 to F15, forward and reverse, then the
// driving conditions. An assignment is each slot's output characters; the
// table writes it as the dialogue takes it: the characters and 0 per slot,
// "j" after F2 and F8, then the listing's answer.
// A slot or key as the page names it for a screen reader: the program's
// words with real umlauts ("F0 rückwärts").
function spoken(name) {
  return name.replace(/ae/g, "ä").replace(/oe/g, "ö").replace(/ue/g, "ü");
}
// The files the page saves, named for the locomotive shown: the first one
// a page starts with is "Lok 1".
const SAVED = { answers: "tastwerk-Lok-1-antworten.txt", transcript: "tastwerk-Lok-1-ergebnis.txt" };
const OUTPUTS = "vh12345678";
const OUTPUT_NAMES = ["Licht vorne", "Licht hinten", ...[1, 2, 3, 4, 5, 6, 7, 8].map((n) => `Aux ${n}`)];
const SLOTS = [...Array(16).keys()].flatMap((n) => [`F${n} vorwaerts`, `F${n} rueckwaerts`])
  .concat(["im Stand vorwaerts", "im Stand rueckwaerts", "bei Fahrt vorwaerts", "bei Fahrt rueckwaerts"]);
const CVS = [...Array(32).keys()].map((i) => 141 + 3 * i).concat([129, 132, 135, 138]);
const FACTORY = ["v", "h", "1", "1", "2", "2", ...Array(30).fill("")];
const NONE = Array(36).fill("");

function answers(assign, last) {
  const a = [];
  assign.forEach((z, i) => {
    a.push([...z, "0"].join(" "));
    if (i === 5 || i === 17) {
      a.push("j");
    }
  });
  return [...a, last];
}

function sorted(chars) {
  return [...chars].sort((x, y) => OUTPUTS.indexOf(x) - OUTPUTS.indexOf(y)).join("");
}

// The outputs whose bits make up a value.
function charsOf(value) {
  return [...OUTPUTS].filter((z, i) => value & (1 << i)).join("");
}

// The CV lines of a listing in its order, or null where there is none.
function listing(out) {
  if (!out.includes("Sie muessen nachfolgende Werte")) {
    return null;
  }
  return [...out.matchAll(/^In CV (\d+) den Wert (-?\d+)$/gm)].map((m) => [Number(m[1]), Number(m[2])]);
}

// The Linux program's value per CV for an assignment, from its full listing.
function values(assign) {
  return new Map(listing(reference(lines(answers(assign, "a"))).out));
}
let factoryValues = null;
function factory() {
  factoryValues = factoryValues || values(FACTORY);
  return factoryValues;
}

// A value as a row shows it: the number, and the marks it must carry.
function valueText(cv, v) {
  return `${v}${v !== factory().get(cv) ? " abweichend" : ""}${v > 255 ? " zu-gross" : ""}`;
}
function resultWanted(out) {
  const l = listing(out);
  if (l === null) {
    return "leer: Keine Auflistung.";
  }
  if (l.length === 0) {
    return "leer: Keine CV weicht von der Werkseinstellung ab.";
  }
  return l.map(([cv, v]) => `CV ${cv} = ${valueText(cv, v)}`).join("\n");
}
function tableWanted(assign, vals) {
  return assign.map((z, i) => `${SLOTS[i]} | CV ${CVS[i]} | ${sorted(z) || "-"} | ${valueText(CVS[i], vals.get(CVS[i]))}`)
    .join("\n");
}

// The same in short, as sonden.undoneInTurn reads it: each row's CV, the
// outputs ticked and its value.
function tableBrief(assign, vals) {
  return assign.map((z, i) => `CV ${CVS[i]} | ${sorted(z) || "-"} | ${vals.get(CVS[i])}`).join("\n");
}

// The first line where two texts part.
function lineDifference(got, want) {
  const g = got.split("\n"), w = want.split("\n");
  let i = 0;
  while (i < g.length && g[i] === w[i]) {
    i++;
  }
  return `line ${i + 1}: page ${JSON.stringify(g[i])}, want ${JSON.stringify(w[i])}` +
    (g.length !== w.length ? ` (${g.length} lines, want ${w.length})` : "");
}

// Waits until fn(arg) in the page gives want: the page may update a little
// after the event. Asked from here, as the page's policy refuses a
// predicate given as text. A failure names the first line that differs.
async function expectShown(t, fails, fn, arg, want, what) {
  let got;
  for (const end = Date.now() + 5000; Date.now() < end; await t.sleep(40)) {
    got = await t.evaluate(fn, arg).catch((x) => x.message.split("\n")[0]);
    if (got === want) {
      return;
    }
  }
  fails.push(`${what}: ${lineDifference(String(got), want)}`);
}
async function expectTable(t, fails, assign, vals, what) {
  await expectShown(t, fails, tableShown, OUTPUTS, tableWanted(assign, vals), `${what}: table`);
}
async function expectResult(t, fails, out, what) {
  await expectShown(t, fails, resultShown, null, resultWanted(out), `${what}: #ergebnis`);
}

// ---- Page steps of the table view and the result -----------------------------------
async function tableView(t) {
  await t.click("#ansicht-tabelle");
  await waitSelector(t, "#tabelle tbody tr[data-cv]");
}

function box(slot, z) {
  return `#tabelle tr[data-cv="${CVS[slot]}"] input[type=checkbox][data-zeichen="${z}"]`;
}

// Clicks the boxes that differ between two assignments.
async function clickTo(t, from, to) {
  for (let i = 0; i < 36; i++) {
    for (const z of OUTPUTS) {
      if (from[i].includes(z) !== to[i].includes(z)) {
        await t.click(box(i, z));
      }
    }
  }
}

// A saved answer file as the console programs take it: its name, UTF-8
// without a byte order mark, CR LF; its last answer.
function expectAnswerFile(fails, saved, last, what) {
  const text = saved.data.toString("utf8");
  expect(fails, saved.name === SAVED.answers, `${what}: saved as ${saved.name}`);
  expect(fails, !saved.data.subarray(0, 3).equals(BOM8), `${what}: the file begins with a byte order mark`);
  expect(fails, text.endsWith("\r\n") && !/[\r\n]/.test(text.replace(/\r\n/g, "")),
         `${what}: not CR LF throughout: ${JSON.stringify(text.slice(-60))}`);
  const words = text.trim().split(/\s+/);
  expect(fails, words[words.length - 1] === last, `${what}: last answer ${JSON.stringify(words[words.length - 1])}, want "${last}"`);
}

// Numbers below n, the same every run.
function wuerfel(anfang) {
  const naechste = zahlenfolge(anfang);
  return (n) => (naechste() >>> 8) % n;
}

// The page's width against the window's: nothing may scroll sideways. The
// window must be as wide as asked: a driver may have had to use a frame.
async function expectNarrow(t, fails, what, width = 360) {
  const w = await t.evaluate(() => [document.documentElement.scrollWidth, document.body.scrollWidth, window.innerWidth]);
  expect(fails, w[2] === width, `${what}: the window is ${w[2]} px wide, not ${width} px`);
  expect(fails, Math.max(w[0], w[1]) <= w[2], `${what}: the page is ${Math.max(w[0], w[1])} px wide at ${w[2]} px`);
}

// axe-core's rules on the page as it stands; its source is evaluated, as
// the page's policy refuses a script element's text.
async function expectAccessible(t, fails, what) {
  if (!(await t.evaluate(() => typeof window.axe === "object"))) {
    await t.evaluate(AXE);
  }
  const found = await t.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] }))
    .violations.map((v) => `${v.id} (${v.nodes.length}: ${v.nodes.slice(0, 2).map((n) => n.target.join(" ")).join(", ")})`));
  expect(fails, found.length === 0, `${what}: axe finds ${found.join("; ")}`);
}

// What of a tapped cell's row is out of view, once the page has scrolled
// it in (the click may leave a smooth scroll running).
async function rowHiddenSettled(t, cv, z) {
  let hidden = [];
  for (let i = 0; i < 10; i++) {
    hidden = await t.evaluate(rowHidden, [cv, z]);
    if (hidden.length === 0) {
      break;
    }
    await t.sleep(50);
  }
  return hidden;
}

// Whether a control is there to be used: present, shown and enabled.
async function usable(t, selector) {
  return t.evaluate(sonden.usable, selector);
}

async function echoed(t) {
  return t.evaluate(() => [...document.querySelectorAll("#ausgabe .eingabe")].map((x) => x.textContent));
}

async function waitEchoed(t, n) {
  try {
    await t.waitFor(`${n} echoed lines`, (k) => document.querySelectorAll("#ausgabe .eingabe").length === k, n, 10);
  } catch (e) {
    throw new Error(`waited for ${n} echoed lines, the page shows ${(await echoed(t)).join("|")}`);
  }
}

// A dialogue that stops after F8 and lists the deviations: its slots up to
// F8, and the table's assignment once it has been taken over.
const REACHED = ["v1", "h7", "1", "", "28", "vh", "34", "", "8", ...Array(9).fill("")];
function slotLine(z) {
  return [...z, "0"].join(" ");
}
const REACHED_LINES = [...REACHED.slice(0, 6).map(slotLine), "j", ...REACHED.slice(6).map(slotLine), "n", "w"];
// Boxes in rows that such a dialogue never reaches.
const ELSEWHERE = [...FACTORY.slice(0, 30), "3", "", "v", "", "", "h8"];
// Answer files loaded into the table: one lists all, one the deviations,
// one neither, with hints.
const TABLE_FILES = [
  ["a full dialogue answering a", WHOLE],
  ["a file answering neither, with hints", ["1 q 0", "0", "0", "0", "0", "0", "ja", "x"]],
  ["block 1 answering w, a value above 255", ["7 8 0", "v h 0", "0", "2 0", "0", "v 0", "n", "w"]],
];
// The answer keys shown at each kind of question, by their characters
// (the final wait's key as "*").
const KEYS_AT = { platz: "vh123456780werkrest", weiter: "jn", liste: "awn", taste: "*" };
// A whole dialogue (WHOLE) by the answer keys alone: the keys tapped for
// each answer, the last of them sending it.
const TAPPED = [["v", "0"], ["h", "1", "0"], ["2", "0"], ["0"], ["0"], ["0"], ["j"], ["3", "4", "0"],
  ...Array(11).fill(["0"]), ["j"], ["5", "0"], ...Array(17).fill(["0"]), ["a"]];
function questionOf(keys) {
  const last = keys[keys.length - 1];
  return last === "0" ? "platz" : last === "j" ? "weiter" : "liste";
}
// A table with values above 255: F0 forward all outputs (1023), F3 forward
// Aux 7 (256), F15 reverse Aux 7 and Aux 8 (768).
const ABOVE_255_TABLE = Object.assign([...FACTORY], { 0: OUTPUTS, 6: "7", 31: "78" });
const NO_WASM = "Diese Seite braucht einen Browser mit WebAssembly: Chrome oder Edge ab 97, Firefox ab 102, Safari ab 16.";
const READ_END = "tastwerk: Die Eingabe endet vor der letzten Antwort. Das Programm bricht ab.";
const READ_ERROR = "tastwerk: Die Eingabe konnte nicht gelesen werden. Das Programm bricht ab.";
// Answers over some MiB, as bench/seite.js writes them: all outputs named
// over and over at the first prompt, then the rest of a dialogue.
function entries(size) {
  const line = "v h 1 2 3 4 5 6 7 8\n";
  return Buffer.from(line.repeat(Math.floor(size / line.length)) + "0\n0\n0\n0\n0\n0\nn\na\n");
}
const BIG = entries(12 << 20);

// ---- Running them ---------------------------------------------------------------------
// One case through the driver: the page opened (with the watcher of the
// introduction's times before its script), the run done as the case says
// and compared with the Linux program's, then its check, and nothing the
// page did wrong. A case without input has no run to compare: its run and
// check say all. The page's storage is cleared after each case, so that
// each opens as on a first visit. What the case finds goes to fails as it
// goes, so that a case that breaks off keeps it.
async function runCase(driver, c, fails) {
  const t = await driver.open({ page: c.page || "ohne", viewport: c.viewport, mobile: c.mobile, fontSize: c.fontSize,
                                init: [watchIntroduction, ...(c.init ? [c.init] : [])] });
  try {
    if (!c.noRun) {
      await on(t).firstLine();
    }
    if (c.file) {
      await waitText(t, "Die Zuordnung beginnt nun.");  // the typed run that the page starts with
      if (c.drop) {
        await drop(t, c.input, c.file, fails);
      } else {
        await t.load({ name: c.file, data: c.input });
      }
    }
    if (c.run) {
      await c.run(t, fails);
    }
    if (c.typed) {
      await type(t, c.typed, { keys: c.keys });
      await waitPrompt(t);
      await (c.atEnd ? c.atEnd(t, fails) : t.press("x"));
    }
    let seen, ref;
    const input = c.typed ? lines(c.typed) : c.input;
    if (input !== undefined) {
      await waitStatus(t);
      seen = await t.evaluate(shown);
      ref = (c.reference || reference)(input);
      expectRun(fails, seen, ref);
      await expectResult(t, fails, ref.out, "the run's listing");
    }
    if (c.check) {
      await c.check(t, fails, ref, seen);
    }
    const unexpected = (text) => !(c.refused && c.refused.test(text));
    const problems = await t.problems();
    const errors = problems.errors.filter(unexpected);
    const refused = problems.refused.filter(unexpected);
    expect(fails, errors.length === 0, `errors in the page: ${errors.join("; ")}`);
    expect(fails, refused.length === 0, `refused by the page's policy: ${refused.slice(0, 5).join("; ")}`);
  } finally {
    await t.clearStorage().catch(() => {});
    await t.close();
  }
}

module.exports = {
  spoken, SAVED, ABOVE_255_TABLE, BIG, BOM8, CVS, ELSEWHERE, FACTORY, FILES, KEYS_AT, MARKUP, NONE,
  NO_WASM, OUTPUTS, OUTPUT_NAMES, REACHED, REACHED_LINES, READ_END, READ_ERROR, SHORT, SLOTS,
  TABLE_FILES, TAPPED, answers, binary, box, charsOf, checked, clickTo, drop, echoed, entries,
  expectAccessible, expectAnswerFile, expectNarrow, expectResult, expectShown, expectTable, factory,
  focused, lineDifference, listing, on, policyAndScripts, pressAtEnd, questionOf, reference,
  rowHiddenSettled, runCase, tableBrief, tableView, tableWanted, textOf, type, usable, use, valueOf,
  values, waitEchoed, waitPrompt, waitSelector, waitStatus, waitText, wuerfel,
};
