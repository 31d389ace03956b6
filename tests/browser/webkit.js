#!/usr/bin/env node
// Browser tests in WebKit, the engine of Safari: the cases of alle.js in
// WebKitGTK's MiniBrowser, driven over classic WebDriver by Debian's
// WebKitWebDriver (Playwright needs a WebKit build of its own), through
// treiber_webdriver.js and the runner laeufer.js.
// WebKitWebDriver passes on no console messages: each page is opened as a
// copy with a small probe (sonden.PROBE) right after its content security
// policy, which collects errors and the policy's reports. The policy's
// default-src 'none' reports every request the page tries: there must be
// none. This file's own check: the probe works under either form of the
// policy.
//
// Usage: xvfb-run -a node webkit.js OHNE_PAUSE.html MIT_PAUSE.html LINUX_PROGRAM WEBKITDRIVER MINIBROWSER
//   OHNE_PAUSE.html  the web build without the pauses, for most cases
//   MIT_PAUSE.html   the page as released, for the pauses
// SEITE_FAELLE=REGEX runs only the cases whose name it finds.
"use strict";
const eingaben = require("./eingaben");
const { expect, waits, scriptSrc, inlineScripts, hash } = require("./pruefen");
const { PROBE } = require("./sonden");
const { call, ready, withScriptSrc, withScripts, webdriverDriver } = require("./treiber_webdriver");
const { runCases } = require("./laeufer");
const alle = require("./alle");
const schritte = require("./schritte");
const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");

const [ohnePause, mitPause, linux, driverPath, miniBrowser] = process.argv.slice(2);
const TEMP = fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-webkit-"));
const HOME = path.join(TEMP, "home");  // MiniBrowser saves its downloads here
process.on("exit", () => fs.rmSync(TEMP, { recursive: true, force: true }));

// ---- The driver and MiniBrowser -------------------------------------------------------
async function freePort() {
  const server = net.createServer().listen(0, "127.0.0.1");
  await new Promise((r) => server.once("listening", r));
  const port = server.address().port;
  await new Promise((r) => server.close(r));
  return port;
}

// The driver with its own HOME, and a session in MiniBrowser. The driver
// ends with this program.
async function startDriver() {
  const port = await freePort();
  const driver = spawn(driverPath, [`--port=${port}`], { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, HOME } });
  process.on("exit", () => driver.kill());
  const base = `http://127.0.0.1:${port}`;
  await ready(base, 10);
  const s = await call(base, "POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
  } } });
  return webdriverDriver({
    base, session: s.sessionId, engine: "webkit", version: s.capabilities.browserVersion,
    pages: { ohne: ohnePause, mit: mitPause }, scripts: [PROBE], temp: TEMP, downloads: HOME,
  });
}

// ---- The probe ------------------------------------------------------------------------
// The page under either form of its policy: inline scripts allowed by
// 'unsafe-inline', or each by its hash.
function policyForms(html) {
  const scripts = inlineScripts(html).map(hash);
  const plain = (list) => list.filter((s) => s !== "'unsafe-inline'" && !s.startsWith("'sha256-"));
  return {
    "'unsafe-inline'": withScriptSrc(html, (list) => ["'unsafe-inline'", ...plain(list)]),
    hashes: withScriptSrc(html, (list) => [...scripts, ...plain(list)]),
  };
}

// The probe itself: under either form of the policy it runs before the
// page, which still starts, and it reports an error and a tried request.
const PROBE_CASE = {
  name: "the probe under either form of the policy reports errors and tried requests",
  alone: async (driver, fails) => {
    const html = fs.readFileSync(ohnePause, "utf8");
    const t = await driver.open();
    try {
      for (const [form, page] of Object.entries(policyForms(html))) {
        const probed = withScripts(page, [PROBE]);
        const added = scriptSrc(probed).filter((s) => !scriptSrc(page).includes(s));
        expect(fails, added.join(" ") === (form === "hashes" ? hash(PROBE) : ""),
               `under ${form} the probe added ${added.join(" ") || "nothing"} to script-src`);
        const file = path.join(TEMP, "sonde.html");
        fs.writeFileSync(file, probed);
        await t.goto(pathToFileURL(file).href);
        await waits((...a) => t.waitFor(...a)).text("Die Zuordnung beginnt nun.");
        let probe = await t.evaluate(() => window.sonde);
        expect(fails, Array.isArray(probe) && probe.length === 0, `under ${form} the probe holds ${JSON.stringify(probe)}`);
        await t.evaluate(() => {
          new Image().src = "https://tastwerk.invalid/bild.png";
          setTimeout(() => { throw new Error("Sondentest"); });  // seen as "Script error."
        });
        await t.waitFor("the probe's reports", () => window.sonde.length >= 2, null, 30).catch(() => {});
        probe = await t.evaluate(() => window.sonde);
        expect(fails, probe.some((p) => p.includes("img-src https://tastwerk.invalid/")) && probe.some((p) => p.startsWith("error: ")),
               `under ${form} the probe reports ${JSON.stringify(probe)}`);
        await t.evaluate(() => window.sonde.splice(0));
      }
    } finally {
      await t.close();
    }
  },
};

// ---- Running them ---------------------------------------------------------------------
async function main() {
  const stale = eingaben.staleReference(linux);
  if (stale) {
    console.log(stale);
  }
  fs.mkdirSync(HOME);
  schritte.use({ ohnePause, mitPause, linux });
  const driver = await startDriver();
  console.log(`webkit ${driver.version}`);
  let failed;
  try {
    failed = await runCases(driver, [...alle.CASES, PROBE_CASE], schritte.runCase);
  } finally {
    await driver.close();
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
