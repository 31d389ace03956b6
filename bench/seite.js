#!/usr/bin/env node
// Measurement of the page (tastwerk.html) in headless chromium, not a test:
// 1. Time from opening the file to the first line of the introduction, in
//    the page's own time (from the start of its navigation). Goal: under 1 s.
// 2. The size of tastwerk.html. Goal: under 300 KiB.
// 3. Time from loading a 16 MiB answer file (the change event of the file
//    field) to the listing, in the build without pauses, next to the Linux
//    program's whole run on the same file. Goal: at most 5 times as long.
//    Beside it, how long this browser takes to read the file alone
//    (File.arrayBuffer), and the longest task of the page while it read
//    (the browser's long task entries, 50 ms and more): nothing else runs
//    during a task, no input and no drawing.
// 4. Time from a checkbox click in the table view to its row's new value
//    in the document (goal: median under 3 ms), whether it was there by
//    the next animation frame, and the time to the frame that shows it
//    drawn: the first animation frame after the value came, up to the task
//    after that frame's drawing (goal: median under 16 ms, one frame). The
//    click is the element's own (click()), so that the time is the page's
//    work and not the driver's, at a point of the frame that moves from one
//    click to the next, as a user's clicks come at any time between frames.
// 5. Time from "Rueckgaengig" after "Alles aus" to the table restored: its
//    checkboxes and every row's value as before. Goal: median under 16 ms.
// 6. Time from opening the page with a link's table (#tabelle=...) to
//    that table shown: every row's value the link's, in the page's own
//    time. Goal: under 200 ms.
// 8. With 100 locomotives kept, each with 50 steps: time from choosing
//    another one to its table shown with its values (goal: median under
//    50 ms), and the time from opening the page in the table view to its
//    values shown, against the same with one locomotive (goal: at most
//    20 ms more).
// 7. Time from a paste of 1 MiB and of 4 MiB of answer lines into the input
//    line to the program's next prompt: it must grow with the paste's size
//    and no faster (goal: the 4 MiB paste at most 5 times the 1 MiB one).
// Each is run several times; the best run counts, for the ratio the median.
//
// Usage: node bench/seite.js [build-web] [build/tastwerk_ohne_pause] [chromium]
// Needs playwright-core in tests/browser (npm ci there).
"use strict";
const path = require("path");
const fs = require("fs");
const os = require("os");
const { spawnSync } = require("child_process");
const { pathToFileURL } = require("url");
const { chromium } = require(path.join(__dirname, "../tests/browser/node_modules/playwright-core"));

const [web = "build-web", linux = "build/tastwerk_ohne_pause", browserPath = "/usr/bin/chromium"] =
  process.argv.slice(2);
const RUNS = 7;
// A link's opening varies by tens of milliseconds from one to the next on a
// busy machine: enough of them for a median that holds still.
const LINK_RUNS = 21;
const MIB = 1 << 20;

// The same answer file as bench/lesen.py: all outputs named over and over
// at the first prompt, then the rest of a dialogue, so that all is read.
function writeEntries(file, size) {
  const line = "v h 1 2 3 4 5 6 7 8\n";
  const chunk = Buffer.from(line.repeat(Math.floor(MIB / line.length)));
  const fd = fs.openSync(file, "w");
  for (let written = 0; written + chunk.length <= size; written += chunk.length) {
    fs.writeSync(fd, chunk);
  }
  fs.writeSync(fd, "0\n0\n0\n0\n0\n0\nn\na\n");
  fs.closeSync(fd);
}

// In the page, before its own script: when the first line and the listing
// show, when a file was chosen, and the longest task from then on.
function watch() {
  window.messung = { erste: null, datei: null, liste: null, laengste: 0 };
  const m = window.messung;
  new MutationObserver(function () {
    const a = document.getElementById("ausgabe");
    const jetzt = performance.now();
    if (a && m.erste === null && a.textContent.includes("Tastwerk fuer ESU")) {
      m.erste = jetzt;
    }
    if (a && m.datei !== null && m.liste === null && a.textContent.includes("Sie muessen nachfolgende")) {
      m.liste = jetzt;
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
  document.addEventListener("change", function () {
    m.datei = performance.now();
  }, true);
  new PerformanceObserver(function (liste) {
    for (const e of liste.getEntries()) {
      if (m.datei !== null && e.startTime >= m.datei) {
        m.laengste = Math.max(m.laengste, e.duration);
      }
    }
  }).observe({ type: "longtask" });
}

// The Linux program's whole run on the file, in milliseconds.
function linuxRun(file) {
  const start = process.hrtime.bigint();
  const r = spawnSync("sh", ["-c", '"$0" <"$1" >/dev/null 2>&1', path.resolve(linux), file]);
  if (r.status !== 0) {
    throw new Error(`${linux} ended with ${r.status}`);
  }
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function best(values) {
  return Math.min(...values);
}

async function main() {
  const page_mit = pathToFileURL(path.resolve(web, "tastwerk.html")).href;
  const page_ohne = pathToFileURL(path.resolve(web, "tastwerk_ohne_pause.html")).href;
  const browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const context = await browser.newContext();
  await context.addInitScript(watch);

  const first = [];
  for (let i = 0; i < RUNS; i++) {
    const page = await context.newPage();
    await page.goto(page_mit);
    await page.waitForFunction(() => window.messung.erste !== null);
    first.push(await page.evaluate(() => window.messung.erste));
    await page.close();
  }
  console.log(`first line of the introduction: ${best(first).toFixed(0)} ms after opening` +
              ` (best of ${RUNS}; goal: under 1000 ms)`);

  const size = fs.statSync(path.resolve(web, "tastwerk.html")).size;
  console.log(`tastwerk.html: ${(size / 1024).toFixed(1)} KiB (goal: under 300 KiB)`);

  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-"));
  const file = path.join(tmp, "antworten.txt");
  writeEntries(file, 16 * MIB);
  // Each run of the page is followed by runs of the Linux program, so that
  // both are measured under the same load of the machine; the ratio is the
  // median of the runs' ratios.
  const inPage = [], native = [], ratios = [], readAlone = [];
  let gap = 0;
  for (let i = 0; i < RUNS; i++) {
    const page = await context.newPage();
    await page.goto(page_ohne);
    await page.waitForFunction(() => window.messung.erste !== null);
    await page.setInputFiles("#datei", file);
    await page.waitForFunction(() => document.getElementById("status").textContent !== "", null,
                               { timeout: 120000 });
    await page.waitForTimeout(200);  // the last long task's entry comes after it
    const m = await page.evaluate(() => window.messung);
    await page.close();
    gap = Math.max(gap, m.laengste);
    inPage.push(m.liste - m.datei);
    native.push(best([0, 1, 2].map(() => linuxRun(file))));
    ratios.push(inPage[i] / native[i]);
  }
  const page = await context.newPage();
  await page.setContent('<input type="file" id="f">');
  await page.setInputFiles("#f", file);
  for (let i = 0; i < RUNS; i++) {
    readAlone.push(await page.evaluate(async () => {
      const start = performance.now();
      await document.getElementById("f").files[0].arrayBuffer();
      return performance.now() - start;
    }));
  }
  await page.close();
  const clicks = await clickTimes(context, page_mit);
  const undos = await undoTimes(context, page_mit);
  const links = await linkTimes(browser, page_mit);
  const pastes = await pasteTimes(browser, page_ohne);
  const fleet = await fleetTimes(browser, page_mit);
  await browser.close();
  fs.rmSync(tmp, { recursive: true });
  const median = ratios.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  console.log(`16 MiB answer file to the listing: page ${best(inPage).toFixed(0)} ms,` +
              ` Linux program ${best(native).toFixed(0)} ms (best runs);` +
              ` ratio ${median.toFixed(2)} (median of ${RUNS}; goal: at most 5)`);
  console.log(`  of that, reading the file alone takes this browser ${best(readAlone).toFixed(0)} ms`);
  console.log(`  longest task of the page while reading: ${gap ? gap.toFixed(0) + " ms" : "under 50 ms"}` +
              ` (worst of ${RUNS})`);
  const framed = clicks.filter((c) => c.bisBild).length;
  console.log(`checkbox click to its row's new value: median ${medianOf(clicks.map((c) => c.ms)).toFixed(1)} ms,` +
              ` ${framed} of ${clicks.length} by the next animation frame (goal: median under 3 ms)`);
  console.log(`checkbox click to the frame that shows it drawn: median ${medianOf(clicks.map((c) => c.gezeichnet)).toFixed(1)} ms,` +
              ` worst ${Math.max(...clicks.map((c) => c.gezeichnet)).toFixed(1)} ms (goal: median under 16 ms)`);
  console.log(`undo of "Alles aus" to the table restored: median ${medianOf(undos).toFixed(1)} ms,` +
              ` worst ${Math.max(...undos).toFixed(1)} ms over ${undos.length} (goal: median under 16 ms)`);
  console.log(`a link opened to its table shown: ${best(links).toFixed(0)} ms (best of ${links.length}),` +
              ` median ${medianOf(links).toFixed(0)} ms (goal: under 200 ms)`);
  console.log(`100 locomotives: another one chosen to its table shown, median ${medianOf(fleet.switches).toFixed(1)} ms` +
              ` over ${fleet.switches.length} (goal: under 50 ms); the page opened to the table's values,` +
              ` median ${medianOf(fleet.open[100]).toFixed(0)} ms, with one ${medianOf(fleet.open[1]).toFixed(0)} ms` +
              ` (goal: at most 20 ms more)`);
  console.log(`a paste into the input line to the next prompt: 1 MiB ${best(pastes[1]).toFixed(0)} ms,` +
              ` 4 MiB ${best(pastes[4]).toFixed(0)} ms (best of ${PASTE_RUNS}), ratio` +
              ` ${(best(pastes[4]) / best(pastes[1])).toFixed(1)} (goal: at most 5)`);
}

function medianOf(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// ---- Clicks in the table view ----------------------------------------------------------
const CLICKS = 40;

// In the page: one box clicked; when its row's value changed (the value is
// looked up afresh, as the page may redraw the row), and whether that was
// before the next animation frame.
function clickOnce(i) {
  const rows = document.querySelectorAll("#tabelle tbody tr[data-cv]");
  const cv = rows[(i * 5) % rows.length].dataset.cv;
  const row = () => document.querySelector(`#tabelle tr[data-cv="${cv}"]`);
  const value = () => row().querySelector(".wert").textContent;
  const boxes = row().querySelectorAll("input[type=checkbox][data-zeichen]");
  const before = value();
  return new Promise((resolve) => {
    let changed = null, drawn = null, inFrame = null;
    let start = null;
    const end = () => {
      if (drawn !== null && inFrame !== null) {
        watch.disconnect();
        resolve({ ms: changed - start, bisBild: inFrame, gezeichnet: drawn - start });
      }
    };
    // The frame after the change: its callback runs before its drawing,
    // a message posted there is taken after it.
    const kanal = new MessageChannel();
    kanal.port1.onmessage = () => {
      drawn = performance.now();
      end();
    };
    const seen = () => {
      if (start !== null && changed === null && value() !== before) {
        changed = performance.now();
        requestAnimationFrame(() => kanal.port2.postMessage(0));
      }
    };
    const watch = new MutationObserver(seen);
    watch.observe(document.getElementById("tabelle"), { subtree: true, childList: true, characterData: true });
    // A user's click comes at any time between two frames: this one at a
    // point of the frame that the round number i gives, spread over it.
    const klicken = () => {
      start = performance.now();
      boxes[i % boxes.length].click();
      seen();
      requestAnimationFrame(() => {
        inFrame = changed !== null;
        end();
      });
    };
    requestAnimationFrame(() => setTimeout(klicken, ((i * 7) % 16) + 0.5));
    setTimeout(() => {
      if (drawn === null) {
        watch.disconnect();
        resolve({ ms: Infinity, bisBild: false, gezeichnet: Infinity });
      }
    }, 2000);
  });
}

// In the table view of a fresh page: inPage(i) runs in the page count
// times after warm-up runs that warm up the page's code; their times.
async function timesInTable(context, url, inPage, count, warmUp, pauseMs) {
  const page = await context.newPage();
  await page.goto(url);
  await page.click("#ansicht-tabelle");
  await page.waitForSelector("#tabelle tbody tr[data-cv] .wert:not(:empty)");
  const times = [];
  for (let i = 0; i < count + warmUp; i++) {
    const t = await page.evaluate(inPage, i);
    if (i >= warmUp) {
      times.push(t);
    }
    await page.waitForTimeout(pauseMs);
  }
  await page.close();
  return times;
}

function clickTimes(context, url) {
  return timesInTable(context, url, clickOnce, CLICKS, 5, 20);
}

// ---- Undo and links ---------------------------------------------------------------------
const UNDOS = 20;

// In the page: "Alles aus", then, once its values show, "Rueckgaengig";
// the time until the table is as it was before (its values and boxes).
function undoOnce() {
  const state = () => [...document.querySelectorAll("#tabelle tbody tr[data-cv]")].map((r) =>
    r.querySelector(".wert").textContent + ":" +
    [...r.querySelectorAll("input[type=checkbox]")].map((b) => (b.checked ? 1 : 0)).join("")).join(" ");
  return new Promise((resolve) => {
    const before = state();
    const until = (ok, then) => {
      if (ok()) {
        then();
        return;
      }
      const watch = new MutationObserver(() => {
        if (ok()) {
          watch.disconnect();
          then();
        }
      });
      watch.observe(document.getElementById("tabelle"), { subtree: true, childList: true, characterData: true, attributes: true });
    };
    document.getElementById("alles-aus").click();
    until(() => state() !== before && !/(^|\s)[1-9]/.test(state()), () => {
      const start = performance.now();
      document.getElementById("rueckgaengig").click();
      until(() => state() === before, () => resolve(performance.now() - start));
    });
  });
}

function undoTimes(context, url) {
  return timesInTable(context, url, undoOnce, UNDOS, 3, 0);
}

// A link's table: a few outputs on a few keys.
const LINK = [5, 10, 16, 16, 32, 32, 3, 0, 0, 4, ...Array(26).fill(0)];

// In the page, before its own script: when every row shows the link's value.
function watchLink(values) {
  window.linkDa = null;
  new MutationObserver(function () {
    const rows = document.querySelectorAll("#tabelle tbody tr[data-cv]");
    if (window.linkDa === null && rows.length === values.length &&
        [...rows].every((r, i) => r.querySelector(".wert").textContent === String(values[i]))) {
      window.linkDa = performance.now();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

async function linkTimes(browser, url) {
  const times = [];
  for (let i = 0; i < LINK_RUNS; i++) {
    const context = await browser.newContext();  // a first visit each time
    await context.addInitScript(watchLink, LINK);
    const page = await context.newPage();
    await page.goto(url + "#tabelle=" + LINK.join("."));
    await page.waitForFunction(() => window.linkDa !== null);
    times.push(await page.evaluate(() => window.linkDa));
    await context.close();
  }
  return times;
}

// ---- A fleet of 100 --------------------------------------------------------------------
const FLEET_RUNS = 11;

// What the page keeps for n locomotives, each a different table with 50
// steps behind it, in the form the page keeps them in.
function fleetStore(n) {
  const store = { "tastwerk.v1.ansicht": JSON.stringify("tabelle") };
  const loks = [];
  for (let i = 1; i <= n; i++) {
    const werte = [1, 2, 4, 4, 8, 8, ...Array(30).fill(0)];
    werte[6 + (i % 30)] = (i * 7) % 256;
    const zurueck = Array.from({ length: 50 }, (x, k) => ({ werte: werte.map((w, j) => (j === k % 36 ? 0 : w)), was: `Schritt ${k}`, zeit: k }));
    store[`tastwerk.v1.lok.${i}`] = JSON.stringify({ werte, zurueck, vor: [], nur_abweichende: false,
      lok: { notiz: "", ausgangsnamen: { 1: `Licht ${i}` }, tastennamen: {}, decoder: null } });
    loks.push({ id: String(i), name: `Lok ${i}`, adresse: i });
  }
  store["tastwerk.v1.loks"] = JSON.stringify({ version: 1, loks, zuletzt: "1", naechste: n + 1, zurueck: [], vor: [] });
  return store;
}

// In the page: the locomotive id chosen; the time until every row shows
// the value its table holds (werte, in dialogue order).
function switchOnce([id, werte]) {
  const rows = [...document.querySelectorAll("#tabelle tbody tr[data-cv]")];
  const da = () => rows.every((r, i) => r.querySelector(".wert").textContent === String(werte[i]));
  return new Promise((resolve) => {
    const start = performance.now();
    const watch = new MutationObserver(() => {
      if (da()) {
        watch.disconnect();
        resolve(performance.now() - start);
      }
    });
    watch.observe(document.getElementById("tabelle"), { subtree: true, childList: true, characterData: true });
    const auswahl = document.getElementById("lok-auswahl");
    auswahl.value = id;
    auswahl.dispatchEvent(new Event("change"));
  });
}

async function fleetTimes(browser, url) {
  const result = { switches: [], open: { 1: [], 100: [] } };
  for (const n of [1, 100]) {
    const store = fleetStore(n);
    for (let i = 0; i < FLEET_RUNS; i++) {
      const context = await browser.newContext();
      await context.addInitScript((s) => {
        if (!sessionStorage.getItem("bench")) {
          sessionStorage.setItem("bench", "1");
          for (const k in s) {
            localStorage.setItem(k, s[k]);
          }
        }
      }, store);
      await context.addInitScript(() => {
        window.werteDa = null;
        new MutationObserver(function () {
          const w = document.querySelector("#tabelle tbody tr[data-cv] .wert");
          if (window.werteDa === null && w && w.textContent !== "") {
            window.werteDa = performance.now();
          }
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.werteDa !== null);
      result.open[n].push(await page.evaluate(() => window.werteDa));
      if (n === 100 && i === 0) {
        for (let k = 0; k < 25; k++) {
          const id = 2 + ((k * 37) % 99);
          const werte = JSON.parse(store[`tastwerk.v1.lok.${id}`]).werte;
          const t = await page.evaluate(switchOnce, [String(id), werte]);
          if (k >= 5) {
            result.switches.push(t);
          }
        }
      }
      await context.close();
    }
  }
  return result;
}

// ---- A large paste ---------------------------------------------------------------------
const PASTE_RUNS = 3;

// In the page at the first prompt: a paste of size bytes of answer lines
// (all outputs, over and over, then the end mark) into the input line, as
// the browser hands a paste over; the time until the next prompt shows.
function pasteOnce(size) {
  const line = "v h 1 2 3 4 5 6 7 8\n";
  const t = new DataTransfer();
  t.setData("text/plain", line.repeat(Math.floor(size / line.length)) + "0\n");
  const start = performance.now();
  document.getElementById("eingabe").dispatchEvent(new ClipboardEvent("paste", { clipboardData: t, bubbles: true, cancelable: true }));
  return new Promise((resolve) => {
    const until = () => (document.getElementById("ausgabe").textContent.includes("F0 rueckwaerts")
      ? resolve(performance.now() - start) : setTimeout(until, 10));
    until();
  });
}

async function pasteTimes(browser, url) {
  const times = { 1: [], 4: [] };
  for (let i = 0; i < PASTE_RUNS; i++) {
    for (const mib of [1, 4]) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => document.getElementById("ausgabe").textContent.includes("F0 vorwaerts"));
      times[mib].push(await page.evaluate(pasteOnce, mib * MIB));
      await context.close();
    }
  }
  return times;
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
