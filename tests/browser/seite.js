#!/usr/bin/env node
// Browser tests in chromium or firefox: the cases of alle.js in one
// browser engine, driven by Playwright through treiber_playwright.js and
// the runner laeufer.js, one browser for the whole table of cases. Last,
// the engine's own check: no request beyond the page files (Chromium also
// refuses and counts each request), and the policy's reports of a tried
// one seen working.
//
// Usage: node seite.js OHNE_PAUSE.html MIT_PAUSE.html LINUX_PROGRAM [BROWSER [ENGINE]]
//   OHNE_PAUSE.html  the web build without the pauses, for most cases
//   MIT_PAUSE.html   the page as released, for the pauses
//   BROWSER, ENGINE  /usr/bin/chromium and chromium (the default), or
//                    /usr/bin/firefox-esr and firefox
// SEITE_FAELLE=REGEX runs only the cases whose name it finds.
"use strict";
const eingaben = require("./eingaben");
const { playwrightDriver } = require("./treiber_playwright");
const { runCases } = require("./laeufer");
const alle = require("./alle");
const schritte = require("./schritte");
const fs = require("fs");
const os = require("os");
const path = require("path");

const [ohnePause, mitPause, linux, browserPath = "/usr/bin/chromium", engine = "chromium"] = process.argv.slice(2);
const DOWNLOADS = fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-downloads-"));
process.on("exit", () => fs.rmSync(DOWNLOADS, { recursive: true, force: true }));

async function main() {
  const stale = eingaben.staleReference(linux);
  if (stale) {
    console.log(stale);
  }
  schritte.use({ ohnePause, mitPause, linux });
  const driver = await playwrightDriver({ engine, browserPath, pages: { ohne: ohnePause, mit: mitPause }, downloads: DOWNLOADS });
  console.log(`${engine} ${driver.version}`);
  let failed;
  try {
    failed = await runCases(driver, [...alle.CASES, ...driver.ownCases], schritte.runCase);
  } finally {
    await driver.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
