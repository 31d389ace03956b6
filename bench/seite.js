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
  await browser.close();
  fs.rmSync(tmp, { recursive: true });
  const median = ratios.sort((a, b) => a - b)[Math.floor(RUNS / 2)];
  console.log(`16 MiB answer file to the listing: page ${best(inPage).toFixed(0)} ms,` +
              ` Linux program ${best(native).toFixed(0)} ms (best runs);` +
              ` ratio ${median.toFixed(2)} (median of ${RUNS}; goal: at most 5)`);
  console.log(`  of that, reading the file alone takes this browser ${best(readAlone).toFixed(0)} ms`);
  console.log(`  longest task of the page while reading: ${gap ? gap.toFixed(0) + " ms" : "under 50 ms"}` +
              ` (worst of ${RUNS})`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
