// The browser tests' cases of what the page keeps steady: a tap does not
// move what lies under the finger, nothing made is lost (two tabs, a
// reload, Back, "Neu beginnen", a store that refuses), and no input stops
// the page (a link that cannot be read, a kept state partly unreadable, a
// browser without WebAssembly). Written against schritte.js, as faelle.js
// is; every name ends with "(held fast)", so that SEITE_FAELLE='held fast'
// runs these alone.
"use strict";
const eingaben = require("./eingaben");
const { lines, WHOLE } = eingaben;
const { expect } = require("./pruefen");
const sonden = require("./sonden");
const { shown, watchIntroduction, keysShown } = sonden;
const fs = require("fs");
const http = require("http");
const path = require("path");
const { fileURLToPath } = require("url");
const {
  CVS, FACTORY, NO_WASM, OUTPUTS, box, echoed, expectShown, expectTable, factory, on, reference,
  tableView, type, values, waitEchoed,
} = require("./schritte");

const HELD = " (held fast)";

// ---- In the page ------------------------------------------------------------------------
// The row of a CV scrolled to the middle of the window: the centre of its
// checkbox for the output, in the viewport.
function centreOfBox([cv, zeichen]) {
  const tr = document.querySelector(`#tabelle tr[data-cv="${cv}"]`);
  tr.scrollIntoView({ block: "center", inline: "nearest", behavior: "instant" });
  const r = tr.querySelector(`input[type=checkbox][data-zeichen="${zeichen}"]`).getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}

// Where each checkbox of the table stands in the viewport.
function boxRects() {
  return [...document.querySelectorAll("#tabelle input[type=checkbox]")].map((b) => {
    const r = b.getBoundingClientRect();
    return [b.closest("tr").dataset.cv + "/" + b.dataset.zeichen, r.left, r.top, r.width, r.height];
  });
}

// A row as its value, its flag and the list below the table show it.
function rowState(cv) {
  const tr = document.querySelector(`#tabelle tr[data-cv="${cv}"]`);
  const li = document.querySelector(`#tabelle-zu-gross li[data-cv="${cv}"]`);
  return `${tr.querySelector(".wert").textContent}${tr.querySelector(".zu-gross") ? " flagged" : ""}` +
    `${li && li.textContent.includes(tr.querySelector("th .lang").textContent) ? " listed" : ""}`;
}

// A control's centre in the viewport, once it is scrolled to the middle;
// null if it is not shown.
function centreOf(css) {
  const e = document.querySelector(css);
  if (!e || e.getClientRects().length === 0) {
    return null;
  }
  e.scrollIntoView({ block: "center", inline: "nearest", behavior: "instant" });
  const r = e.getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
}

// Two frames drawn: what the page writes once per frame is written.
function twoFrames() {
  return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));
}

function message(id) {
  return document.getElementById(id).textContent;
}

// ---- Nothing moves under a finger ----------------------------------------------------------
// F5 vorwaerts / Aux 7 (256, which no CV holds) tapped, then the same
// point again: the first tap flags the row and lists it below the table,
// and moves no checkbox, so that the second takes the tick back.
const F5 = 10;  // F5 vorwaerts, CV 171
async function tapTwice(t, fails, what) {
  const cv = CVS[F5];
  await tableView(t);
  const [x, y] = await t.evaluate(centreOfBox, [cv, "7"]);
  const before = await t.evaluate(boxRects);
  await t.clickAt(x, y);
  const known = fails.length;
  await expectShown(t, fails, rowState, cv, "256 flagged listed", `${what}: the first tap, CV ${cv}`);
  if (fails.length > known) {
    return;
  }
  const ticked = Object.assign([...FACTORY], { [F5]: "7" });
  await expectTable(t, fails, ticked, values(ticked), `${what}: the first tap`);
  const after = await t.evaluate(boxRects);
  const moved = after.filter((r, i) => r.slice(1).some((v, k) => Math.abs(v - before[i][k + 1]) > 0.5))
    .map((r) => {
      const b = before.find((x) => x[0] === r[0]);
      return `${r[0]} from ${b.slice(1, 3).map(Math.round)} to ${r.slice(1, 3).map(Math.round)}`;
    });
  expect(fails, moved.length === 0, `${what}: the flag moved ${moved.length} checkbox(es): ${moved.slice(0, 3).join("; ")}`);
  await t.clickAt(x, y);
  await expectShown(t, fails, rowState, cv, "0", `${what}: the second tap, CV ${cv}`);
  await expectTable(t, fails, FACTORY, factory(), `${what}: the second tap`);
}

// The case's problems, as runCase takes them, for a case that opens its
// page itself.
async function expectNoProblems(t, fails) {
  const p = await t.problems();
  expect(fails, p.errors.length === 0, `errors in the page: ${p.errors.join("; ")}`);
  expect(fails, p.refused.length === 0, `refused by the page's policy: ${p.refused.slice(0, 5).join("; ")}`);
}

// Narrow at 360 x 640: WebKit's driver shows a viewport narrower than its
// window in a frame, and a frame taller than the window (720 px) it cannot
// click into. The phone's row is 360 x 740.
const TAPS = [
  ...[[360, 640], [1280, 800]].map(([width, height]) => ({
    name: `a tap on F5 vorwaerts / Aux 7 at ${width} x ${height} flags the row and moves no checkbox; a second tap at the same point takes it back${HELD}`,
    viewport: { width, height },
    run: (t, fails) => tapTwice(t, fails, `${width} x ${height}`),
  })),
  {
    name: `a tap on F5 vorwaerts / Aux 7 on a phone (360 x 740, touch, the viewport meta): no checkbox moves, a second tap takes it back${HELD}`,
    needs: ["mobile"],
    alone: async (driver, fails) => {
      const t = await driver.open({ page: "ohne", mobile: true, viewport: { width: 360, height: 740 }, init: [watchIntroduction] });
      try {
        await on(t).firstLine();
        await tapTwice(t, fails, "phone");
        await expectNoProblems(t, fails);
      } finally {
        await t.clearStorage().catch(() => {});
        await t.close();
      }
    },
  },
];

// ---- Two tabs --------------------------------------------------------------------------------
// Tab A ticks F5 vorwaerts / Aux 6, tab B F6 vorwaerts / Aux 5: each shows
// the other's tick without a reload; Ctrl+Z in A takes back B's, the last
// change, and B shows that too; after reloading both, A's tick is there.
const F6 = 12;  // F6 vorwaerts, CV 177
// In every engine, a row each, as a case names one engine.
const TABS = ["chromium", "firefox", "webkit"].map((engine) => ({
  name: `two tabs: each shows the other's tick at once, Ctrl+Z in one takes back the other's, and after reloading both every tick not taken back is there, in ${engine}${HELD}`,
  only: engine,
  run: async (tab, fails) => {
    // In WebKit both tabs are windows of their own: the window a case opens
    // in has held the earlier cases' frames, and MiniBrowser then leaves it
    // without the other window's storage events while that one is in front.
    const t = engine === "webkit" ? await tab.newPage({ page: "ohne" }) : tab;
    const b = await t.newPage({ page: "ohne" });
    try {
      await on(t).firstLine();
      await on(b).firstLine();
      await tableView(t);
      await tableView(b);
      const both = Object.assign([...FACTORY], { [F5]: "6", [F6]: "5" });
      const onlyA = Object.assign([...FACTORY], { [F5]: "6" });
      await t.click(box(F5, "6"));
      await expectTable(b, fails, onlyA, values(onlyA), "B after A's tick");
      await b.click(box(F6, "5"));
      await expectTable(t, fails, both, values(both), "A after B's tick");
      await expectTable(b, fails, both, values(both), "B after its tick");
      await t.focus(box(0, "v"));
      await t.press("Control+z");
      await expectTable(t, fails, onlyA, values(onlyA), "A after Ctrl+Z in A");
      await expectShown(t, fails, message, "tabelle-meldung", "Rückgängig gemacht: F6 vorwaerts: Aux 5. Wiederholen: Strg+Y",
                        "A after Ctrl+Z: #tabelle-meldung");
      await expectTable(b, fails, onlyA, values(onlyA), "B after Ctrl+Z in A");
      for (const [tab, name] of [[t, "A"], [b, "B"]]) {
        await tab.reload();  // in the table view, where no dialogue starts
        await tableView(tab);
        await expectTable(tab, fails, onlyA, values(onlyA), `${name} reloaded`);
      }
    } finally {
      await b.close();
      if (t !== tab) {
        await t.close();
      }
    }
  },
}));

// ---- The dialogue kept with the tab ----------------------------------------------------------
// Some answers typed, then away and Back: the same lines again; the page
// reloaded: the same, said in one line; then the rest typed, and the whole
// run is the Linux program's on all the answers. Back comes first: after a
// Back, Playwright's firefox fills no field until the page is reloaded.
// The answers: the first block, the others declined; the lines kept end in
// the middle of F1 vorwaerts's answer.
const ANSWERS = [...WHOLE.slice(0, 10), "n", "a"];
const KEPT = 6;

// The lines echoed, once there are n of them (or what there is after 15 s),
// asked across a navigation.
async function echoedSettled(t, n) {
  let got = null;
  for (const end = Date.now() + 15000; Date.now() < end; await t.sleep(100)) {
    got = await t.evaluate(() => [...document.querySelectorAll("#ausgabe .eingabe")].map((x) => x.textContent)).catch(() => null);
    if (got && got.length === n) {
      return got;
    }
  }
  return got;
}

const DIALOGUE = [
  {
    name: `the dialogue over a reload and Back: the typed lines given again where they stood, said in one line; the rest typed, the run is the Linux program's${HELD}`,
    run: async (t, fails) => {
      await type(t, ANSWERS.slice(0, KEPT));
      await waitEchoed(t, KEPT);
      const before = await echoed(t);
      await t.evaluate(twoFrames);
      // With an unload handler firefox does not keep the page as it was, as
      // it would (and WebKit still does): it opens anew, as after a while
      // away.
      await t.evaluate(() => { window.addEventListener("unload", () => {}); });
      await t.goto("about:blank");
      await t.evaluate("history.back()");
      const back = await echoedSettled(t, KEPT);
      expect(fails, JSON.stringify(back) === JSON.stringify(before), `away and Back: the lines ${JSON.stringify(back)}`);
      await t.reload();
      await on(t).firstLine();
      const reloaded = await echoedSettled(t, KEPT);
      expect(fails, JSON.stringify(reloaded) === JSON.stringify(before),
             `reloaded: the lines ${JSON.stringify(reloaded)}, typed ${JSON.stringify(before)}`);
      await expectShown(t, fails, message, "dialog-meldung", `Der Dialog ist wiederhergestellt: ${KEPT} Zeilen erneut eingegeben.`,
                        "reloaded: #dialog-meldung");
      if (JSON.stringify(reloaded) !== JSON.stringify(before)) {
        throw new Error("the rest is not typed: it would answer other questions");
      }
    },
    typed: ANSWERS.slice(KEPT),
    reference: () => reference(lines(ANSWERS)),
  },
  // A line sent and the page left in one task, with no frame between them
  // (the tab closed or reloaded at once, or hidden and then dropped): the
  // line is kept all the same.
  {
    name: `a line typed just before the page is left, with no frame between, is kept with the tab too${HELD}`,
    run: async (t, fails) => {
      await type(t, ANSWERS.slice(0, KEPT));
      await waitEchoed(t, KEPT);
      await t.evaluate(twoFrames);
      await t.evaluate((l) => {
        window.verlassen = true;
        document.getElementById("eingabe").value = l;
        document.getElementById("zeile").requestSubmit();
        location.reload();
      }, ANSWERS[KEPT]);
      await t.waitFor("the page anew", () => !window.verlassen && document.readyState === "complete", null, 15);
      await on(t).firstLine();
      const got = await echoedSettled(t, KEPT + 1);
      expect(fails, JSON.stringify(got) === JSON.stringify(ANSWERS.slice(0, KEPT + 1)), `reloaded: the lines ${JSON.stringify(got)}`);
      if (!got || got.length !== KEPT + 1) {
        throw new Error("the rest is not typed: it would answer other questions");
      }
    },
    typed: ANSWERS.slice(KEPT + 1),
    reference: () => reference(lines(ANSWERS)),
  },
  // "Neu beginnen" taken back by its button, then by Ctrl+Z with the input
  // line empty (not while it holds text); a line typed in the new dialogue
  // ends the way back.
  {
    name: `Neu beginnen taken back once, by Rückgängig and by Ctrl+Z in an empty input line; a line typed after it ends the way back${HELD}`,
    only: "chromium",
    run: async (t, fails) => {
      const typed = WHOLE.slice(0, 8);
      await type(t, typed);
      await waitEchoed(t, typed.length);
      const same = async (what) => {
        const got = await echoedSettled(t, typed.length);
        expect(fails, JSON.stringify(got) === JSON.stringify(typed), `${what}: the lines ${JSON.stringify(got)}`);
      };
      await t.click("#neu");
      await waitEchoed(t, 0);
      await t.waitFor("#neu-rueckgaengig shown", sonden.usable, "#neu-rueckgaengig", 5);
      await t.click("#neu-rueckgaengig");
      await same("Rückgängig");
      await expectShown(t, fails, message, "dialog-meldung", "Neu beginnen zurückgenommen: 8 Zeilen wieder eingegeben.",
                        "Rückgängig: #dialog-meldung");
      expect(fails, await t.evaluate(() => document.getElementById("neu-rueckgaengig").hidden),
             "Rückgängig: the button is still shown");
      await t.click("#neu");
      await waitEchoed(t, 0);
      await t.fill("#eingabe", "v");
      await t.press("Control+z");
      await t.sleep(300);
      expect(fails, (await echoed(t)).length === 0, "Ctrl+Z with text in the input line took back Neu beginnen");
      await t.fill("#eingabe", "");
      await t.press("Control+z");
      await same("Ctrl+Z");
      await t.click("#neu");
      await waitEchoed(t, 0);
      await type(t, ["v"]);
      await waitEchoed(t, 1);
      await t.waitFor("#neu-rueckgaengig hidden", () => document.getElementById("neu-rueckgaengig").hidden, null, 5)
        .catch((e) => fails.push(`a line typed after Neu beginnen: ${e.message}`));
      await t.press("Control+z");
      await t.sleep(300);
      expect(fails, JSON.stringify(await echoed(t)) === JSON.stringify(["v"]),
             `Ctrl+Z after a typed line: the lines ${JSON.stringify(await echoed(t))}`);
    },
  },
];

// ---- A store that refuses ----------------------------------------------------------------
const NOT_KEPT = "Der Browser behält die Tabelle nicht (Speicher voll oder abgeschaltet): nach dem Neuladen ist sie fort. " +
  "Zum Aufheben \"Antworten speichern\" oder \"Link kopieren\".";

// A full store: every write refused as a browser refuses it.
function storeFull() {
  Storage.prototype.setItem = function () {
    throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
  };
}

// Storage switched off: the store itself cannot be had.
function storeOff() {
  Object.defineProperty(window, "localStorage", {
    configurable: true,
    get: function () {
      throw new DOMException("Access is denied for this document.", "SecurityError");
    },
  });
}

// Writes into the message line from now on, counted.
function countWrites(id) {
  window.schreibzaehler = 0;
  new MutationObserver(() => { window.schreibzaehler++; })
    .observe(document.getElementById(id), { childList: true, characterData: true, subtree: true });
}

const STORE = [
  {
    name: `a full store: a tick still changes the value, and the table's message line says once that the table is not kept, without moving the page under the finger, and the tick's announcement says it too${HELD}`,
    only: "chromium",
    init: storeFull,
    run: async (t, fails) => {
      await tableView(t);
      const first = Object.assign([...FACTORY], { 24: "1" });  // F12 vorwaerts, low on the page
      await t.evaluate((b) => document.querySelector(b).scrollIntoView({ block: "center" }), box(24, "1"));
      const scrolled = await t.evaluate(() => scrollY);
      await t.click(box(24, "1"));
      await expectTable(t, fails, first, values(first), "the first tick");
      await expectShown(t, fails, message, "tabelle-meldung", NOT_KEPT, "the first tick: #tabelle-meldung");
      expect(fails, await t.evaluate(() => scrollY) === scrolled, "the first tick moved the page");
      await t.waitFor("the tick's announcement", (n) => document.getElementById("tabelle-ansage").textContent.includes(n), NOT_KEPT, 5)
        .catch(async () => fails.push(`the tick's announcement: ${await t.evaluate(() => document.getElementById("tabelle-ansage").textContent)}`));
      await t.evaluate(countWrites, "tabelle-meldung");
      const second = Object.assign([...FACTORY], { 24: "12" });
      await t.click(box(24, "2"));
      await expectTable(t, fails, second, values(second), "the second tick");
      expect(fails, await t.evaluate(() => window.schreibzaehler) === 0, "the second tick wrote the message line again");
      await t.click("#werkseinstellung");
      await expectShown(t, fails, message, "tabelle-meldung", "36 Zeilen auf Werkseinstellung gesetzt. Rückgängig: Strg+Z",
                        "Werkseinstellung: #tabelle-meldung");
    },
  },
  {
    name: `storage switched off: the page starts, the table view says at once that the table is not kept, and a tick changes the value${HELD}`,
    only: "chromium",
    init: storeOff,
    run: async (t, fails) => {
      await tableView(t);
      await expectShown(t, fails, message, "tabelle-meldung", NOT_KEPT, "opened: #tabelle-meldung");
      const ticked = Object.assign([...FACTORY], { [F5]: "3" });
      await t.click(box(F5, "3"));
      await expectTable(t, fails, ticked, values(ticked), "a tick");
      await expectShown(t, fails, message, "tabelle-meldung", NOT_KEPT, "a tick: #tabelle-meldung");
    },
  },
];

// ---- A link that cannot be read -------------------------------------------------------------
// Each fragment opened with the page, and then through hashchange on the
// open page: the page becomes ready, says the link holds no table, and
// the fragment is gone from the address, so that a reload starts clean.
// From file://, and from http on this machine's loopback (two of them:
// the escapes are read alike whatever the address).
const BAD_LINKS = ["#tabelle=%", "#tabelle=%zz", "#tabelle=%FF" + ".0".repeat(35), "#tabelle=%E0%A4%A"];
const NO_TABLE = "Der Link enthält keine lesbare Tabelle (erwartet: 36 Werte von 0 bis 1023, durch Punkte getrennt); " +
  "die Tabelle bleibt, wie sie war.";

function linkState() {
  const werte = [...document.querySelectorAll("#tabelle tbody tr[data-cv] .wert")].filter((w) => w.textContent !== "");
  return { view: !document.getElementById("tabellenansicht").hidden, values: werte.length,
           message: document.getElementById("tabelle-meldung").textContent, address: location.href };
}

// The page file served at http://127.0.0.1:PORT/NAME, its name as the file's;
// every path asked for is kept.
async function serve(file) {
  const name = path.basename(file);
  const asked = [];
  const server = http.createServer((req, res) => {
    asked.push(req.url);
    if (req.url === "/" + name) {
      res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
      res.end(fs.readFileSync(file));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return {
    url: `http://127.0.0.1:${server.address().port}/${name}`, name, asked,
    close: () => new Promise((r) => {
      server.closeAllConnections();
      server.close(r);
    }),
  };
}

async function badLinks(t, fails, address, where, fragments) {
  const ready = async (what) => {
    try {
      await t.waitFor("the table view with its values", () => document.body.classList.contains("bereit") &&
        !document.getElementById("tabellenansicht").hidden &&
        [...document.querySelectorAll("#tabelle tbody tr[data-cv] .wert")].filter((w) => w.textContent !== "").length === 36,
      null, 15);
    } catch (e) {
      fails.push(`${what}: not ready: ${JSON.stringify(await t.evaluate(linkState).catch((x) => x.message))}`);
      return false;
    }
    return true;
  };
  for (const fragment of fragments) {
    const what = `${where} ${fragment.slice(0, 20)}`;
    await t.goto("about:blank");
    await t.goto(address + fragment);
    if (await ready(`${what} opened`)) {
      await expectShown(t, fails, message, "tabelle-meldung", NO_TABLE, `${what} opened: #tabelle-meldung`);
      const s = await t.evaluate(linkState);
      expect(fails, s.address === address, `${what} opened: the address is ${s.address}`);
    }
    await t.reload();
    if (await ready(`${what} reloaded`)) {
      const s = await t.evaluate(linkState);
      expect(fails, s.message === "", `${what} reloaded: #tabelle-meldung says ${JSON.stringify(s.message)}`);
    }
    await t.evaluate((f) => { location.hash = f; }, fragment);
    await expectShown(t, fails, message, "tabelle-meldung", NO_TABLE, `${what} through hashchange: #tabelle-meldung`);
    await expectShown(t, fails, () => location.href, null, address, `${what} through hashchange: the address`);
  }
  await expectTable(t, fails, FACTORY, factory(), `${where}: the table after them`);
}

const LINKS = {
  name: `links whose fragment cannot be decoded, from file:// and http, opened and through hashchange: the page becomes ready, says so and drops the fragment${HELD}`,
  run: async (t, fails) => {
    await badLinks(t, fails, t.address, "file://", BAD_LINKS);
    const server = await serve(fileURLToPath(t.address));
    try {
      await badLinks(t, fails, server.url, "http", [BAD_LINKS[0], BAD_LINKS[3]]);
      await t.evaluate(() => {
        localStorage.clear();
        sessionStorage.clear();
      });
      expect(fails, server.asked.every((u) => u === "/" + server.name), `asked of the server: ${server.asked.join(" ")}`);
    } finally {
      await server.close();
    }
    await t.goto(t.address);  // the page's own storage is cleared after the case
  },
};

// ---- A kept state partly unreadable -----------------------------------------------------------
// Written before the page's first start in the tab (not again on a
// reload): a locomotive whose F3 vorwaerts holds 1024, or the table as a
// page of 1.4 kept it with a value missing. The table shows what could be
// read, the message names what was dropped, and Ctrl+Z puts the kept
// values back under the locomotive as they were.
function keep(items) {
  if (sessionStorage.getItem("fest.geschrieben") === null) {
    sessionStorage.setItem("fest.geschrieben", "1");
    for (const [k, v] of items) {
      localStorage.setItem(k, v);
    }
  }
}

const WERK = FACTORY.map((z) => [...z].reduce((s, c) => s + (1 << OUTPUTS.indexOf(c)), 0));
const WITH_F5 = Object.assign([...WERK], { [F5]: 128 });  // F5 vorwaerts: Aux 6
const LOK_1 = JSON.stringify({ werte: Object.assign([...WITH_F5], { 6: 1024 }), zurueck: [], vor: [], nur_abweichende: false,
                               lok: { notiz: "", ausgangsnamen: {}, tastennamen: {}, decoder: null } });
const INDEX = JSON.stringify({ version: 1, loks: [{ id: "1", name: "Lok 1", adresse: null }], zuletzt: "1", naechste: 2,
                               zurueck: [], vor: [] });
const UNREADABLE = [
  ["a locomotive whose F3 vorwaerts holds 1024", [["tastwerk.v1.loks", INDEX], ["tastwerk.v1.lok.1", LOK_1]],
    "F3 vorwaerts (1024)", Object.assign([...WITH_F5], { 6: 1024 })],
  ["the table of 1.4 with 35 values", [["tastwerk.v1.tabelle", JSON.stringify(WITH_F5.slice(0, 35))]],
    "1 fehlender Wert (dort die Werkseinstellung)", WITH_F5.slice(0, 35)],
].map(([what, items, dropped, kept]) => ({
  name: `a kept state partly unreadable (${what}): the table shows what could be read, the message names what was dropped, Ctrl+Z puts it back${HELD}`,
  only: "chromium",
  init: [keep, items],
  run: async (t, fails) => {
    await tableView(t);
    const read = Object.assign([...FACTORY], { [F5]: "6" });
    await expectTable(t, fails, read, values(read), "opened");
    await expectShown(t, fails, message, "tabelle-meldung", `Von der gespeicherten Tabelle war nicht alles lesbar; verworfen: ${dropped}. ` +
                      "Rückgängig: Strg+Z legt das Gespeicherte zurück.", "opened: #tabelle-meldung");
    await t.focus(box(0, "v"));
    await t.press("Control+z");
    await expectShown(t, fails, () => {
      try {
        return JSON.stringify(JSON.parse(localStorage.getItem("tastwerk.v1.lok.1")).werte);
      } catch (e) {
        return String(e);
      }
    }, null, JSON.stringify(kept), "Ctrl+Z: the kept values");
    await expectTable(t, fails, read, values(read), "Ctrl+Z");
  },
}));

// ---- Without WebAssembly -------------------------------------------------------------------------
// Every control that needs the program clicked as a user would (a press at
// its place, taken or not), and Enter in the input line: no error, the
// status line still says what is missing, those controls are off and
// described by it, and the table view says it too.
const NEEDS_PROGRAM = ["#neu", "#zurueck", "#in-tabelle", "#eingabe", "#senden", "#laden", "#antworten-speichern", "#kopieren",
  "#werkseinstellung", "#alles-aus", "#rueckgaengig", "#wiederholen", "#link-kopieren", "#cv-uebernehmen"];
function controlsOn(list) {
  return list.filter((s) => {
    const e = document.querySelector(s);
    return !e.disabled || !(e.getAttribute("aria-describedby") || "").split(" ").includes("status");
  });
}

const NO_WASM_CASE = {
  name: `without WebAssembly every control that needs the program is off and says why; clicks and Enter raise no error${HELD}`,
  init: () => {
    delete window.WebAssembly;
  },
  noRun: true,
  run: async (t, fails) => {
    const status = () => document.getElementById("status").textContent.trim();
    await expectShown(t, fails, status, null, NO_WASM, "opened: #status");
    const press = async (css) => {
      const at = await t.evaluate(centreOf, css);
      if (at) {
        await t.clickAt(at[0], at[1]);
      }
    };
    await press("#neu");
    await press("#laden");
    const keys = await t.evaluate(keysShown);
    if (keys.keys) {
      await press(`#antworttasten button[data-zeichen="${keys.keys[0]}"]`);
    }
    await press("#eingabe");
    await t.typeKeys("0");
    await t.press("Enter");
    await t.click("#ansicht-tabelle");
    await press("#werkseinstellung");
    await t.evaluate(twoFrames);
    expect(fails, await t.evaluate(status) === NO_WASM, `after the clicks: #status says ${JSON.stringify(await t.evaluate(status))}`);
    const table = await t.evaluate(message, "tabelle-meldung");
    expect(fails, table === NO_WASM, `the table view: #tabelle-meldung says ${JSON.stringify(table)}`);
    const left = await t.evaluate(controlsOn, NEEDS_PROGRAM);
    expect(fails, left.length === 0, `on, or not described by #status: ${left.join(" ")}`);
    const dialogue = await t.evaluate(shown);
    expect(fails, dialogue.out === "", `the transcript: ${JSON.stringify(dialogue.out.slice(0, 100))}`);
  },
};

const CASES = [...TAPS, ...TABS, ...DIALOGUE, ...STORE, LINKS, ...UNREADABLE, NO_WASM_CASE];

module.exports = { CASES };
