// The driver of laeufer.js over Playwright, for Debian's chromium (over the
// DevTools protocol) and firefox-esr (over WebDriver BiDi): one browser and
// one context for the whole run, a tab per case. The page's errors and
// console errors come as Playwright's events; what its content security
// policy refuses, from a watcher put in before the page's script
// (sonden.watchPolicy). In chromium each request is also refused and
// counted; the engine's own check at the end says there was none.
"use strict";
const { chromium, firefox } = require("playwright-core");
const { expect, savedFile } = require("./pruefen");
const { watchPolicy, storageCleared } = require("./sonden");
const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");

// ---- The engines --------------------------------------------------------------------
// chromium: Debian's chromium over the DevTools protocol; its requests are
// also refused and counted by Playwright.
// firefox: Debian's firefox-esr over WebDriver BiDi, Playwright's
// "moz-firefox" channel, which Playwright calls experimental. Debian's ESR
// cannot be pinned, so an update may break this run rather than the page.
// Then: compare the version printed first with the one of the last good
// run; rerun with DEBUG=pw:protocol to see the BiDi message that fails;
// look for a newer playwright-core whose release notes name that Firefox
// and pin it in package.json and package-lock.json (npm install
// playwright-core@VERSION), then run the chromium test too. Meanwhile
// cmake -DTASTWERK_FIREFOX= leaves the test out. An older ESR fails the same
// way: Debian 12's own 140 (without its security updates) refuses the
// launch ("network.addDataCollector: unknown command"); 153 works.
const ENGINES = {
  chromium: (browserPath, downloads) => chromium.launch({
    executablePath: browserPath,
    downloadsPath: downloads,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  }),
  firefox: (browserPath, downloads) => firefox.launch({
    channel: "moz-firefox",
    executablePath: browserPath,
    downloadsPath: downloads,
  }),
};

// ---- A tab ------------------------------------------------------------------------------
// The tabs of one case share a record of what went wrong in them.
class Tab {
  constructor(driver, page, record) {
    this.driver = driver;
    this.page = page;
    this.record = record;
    this.address = null;
    record.tabs.push(this);
  }

  // What the policy refused so far, taken from the page before its
  // document goes.
  async takeRefused() {
    const r = await this.page.evaluate(() => (window.verweigert || []).splice(0)).catch(() => []);
    this.record.refused.push(...r);
  }

  async goto(url) {
    await this.takeRefused();
    await this.page.goto(url);
  }

  async reload() {
    await this.takeRefused();
    await this.page.reload();
  }

  click(css) {
    return this.page.click(css);
  }

  focus(css) {
    return this.page.focus(css);
  }

  // A press of the mouse at a point of the viewport, as a finger's tap
  // lands there whatever lies under it.
  clickAt(x, y) {
    return this.page.mouse.click(x, y);
  }

  fill(css, text) {
    return this.page.fill(css, text);
  }

  press(keys) {
    return this.page.keyboard.press(keys);
  }

  typeKeys(text) {
    return this.page.keyboard.type(text);
  }

  down(key) {
    return this.page.keyboard.down(key);
  }

  up(key) {
    return this.page.keyboard.up(key);
  }

  evaluate(f, arg) {
    return this.page.evaluate(f, arg);
  }

  // Playwright's own wait, polled in the page.
  async waitFor(what, f, arg, s = 30) {
    try {
      await this.page.waitForFunction(f, arg, { timeout: s * 1000 });
    } catch (e) {
      throw e.name === "TimeoutError" ? new Error(`waited ${s} s for ${what}`) : e;
    }
  }

  sleep(ms) {
    return this.page.waitForTimeout(ms);
  }

  viewport(size) {
    return this.page.setViewportSize(size);
  }

  // Chromium tells Playwright of the download. Firefox over BiDi saves a
  // blob: download without a navigation, and Playwright drops such a
  // download's event; the file is read from the downloads folder instead,
  // where Firefox writes an unfinished download as a .part file.
  async download(css) {
    if (this.driver.engine === "chromium") {
      const [d] = await Promise.all([this.page.waitForEvent("download"), this.page.click(css)]);
      return { name: d.suggestedFilename(), data: fs.readFileSync(await d.path()) };
    }
    return savedFile(this.driver.downloads, ".part", () => this.page.click(css), `clicking ${css}`);
  }

  // Chromium through the button's file chooser. Firefox over BiDi reports
  // a page's first file chooser only, so there the file goes to the hidden
  // field straight away, as the button would hand it over.
  async load(file) {
    const files = typeof file === "string" ? file : { name: file.name, mimeType: "text/plain", buffer: file.data };
    if (this.driver.engine === "firefox") {
      await this.page.setInputFiles("#datei", files);
      return;
    }
    const [chooser] = await Promise.all([this.page.waitForEvent("filechooser"), this.page.click("#laden")]);
    await chooser.setFiles(files);
  }

  clipboard() {
    return this.page.evaluate(() => navigator.clipboard.readText());
  }

  async paste(text) {
    await this.page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await this.page.keyboard.press("Control+V");
  }

  emulatePrint(on) {
    return this.page.emulateMedia({ media: on ? "print" : null });
  }

  // Forced colours (Windows' high contrast), on or off.
  emulateForcedColors(on) {
    return this.page.emulateMedia({ forcedColors: on ? "active" : "none" });
  }

  newPage(options) {
    return this.driver.tab(options, this.record);
  }

  clearStorage() {
    return this.page.evaluate(storageCleared);
  }

  async problems() {
    for (const t of this.record.tabs) {
      await t.takeRefused();
    }
    return { errors: [...this.record.errors], refused: [...this.record.refused] };
  }

  async close() {
    this.record.tabs.splice(this.record.tabs.indexOf(this), 1);
    await this.page.close();
    if (this.record.tabs.length === 0) {
      for (const c of this.record.contexts || []) {
        await c.close();
      }
    }
  }
}

// ---- The driver -------------------------------------------------------------------------
// The browser at browserPath as engine; pages: the page files by name
// (ohne, mit); downloads: the folder the browser saves into.
async function playwrightDriver({ engine, browserPath, pages, downloads }) {
  const browser = await ENGINES[engine](browserPath, downloads);
  const context = await browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const addresses = Object.fromEntries(Object.entries(pages).map(([k, f]) => [k, pathToFileURL(path.resolve(f)).href]));
  const requests = [];
  // The page files themselves, from disk or served by a case on this
  // machine's loopback (http://127.0.0.1:PORT/NAME), with or without a
  // fragment; every other request is refused and counted.
  const names = Object.values(pages).map((f) => path.basename(f));
  const own = (url) => {
    const u = url.split("#")[0];
    return Object.values(addresses).includes(u) ||
      (/^http:\/\/127\.0\.0\.1:\d+\//.test(u) && names.includes(u.replace(/^http:\/\/127\.0\.0\.1:\d+\//, "")));
  };
  async function watched(ctx) {
    if (engine === "chromium") {
      ctx.on("request", (r) => own(r.url()) || requests.push(r.url()));
      await ctx.route("**/*", (r) => (own(r.request().url()) ? r.continue() : r.abort()));
    }
  }
  await watched(context);
  context.setDefaultTimeout(30000);

  const driver = {
    engine, version: browser.version(), downloads,
    can: new Set(["printMedia", "keyRepeat", "forcedColors", ...(engine === "chromium" ? ["mobile", "fontSize"] : [])]),

    open(options = {}) {
      return driver.tab(options, { tabs: [], errors: [], refused: [] });
    },

    // options.mobile: a phone's browser (chromium): a context of its own,
    // with a phone's viewport rules (the page's viewport meta) and touch.
    async tab(options = {}, record) {
      let ctx = context;
      if (options.mobile) {
        ctx = await browser.newContext({ acceptDownloads: true, isMobile: true, hasTouch: true, deviceScaleFactor: 2,
                                         viewport: options.viewport || { width: 360, height: 740 } });
        await ctx.grantPermissions(["clipboard-read", "clipboard-write"]);
        await watched(ctx);
        record.contexts = [...(record.contexts || []), ctx];
      }
      const page = await ctx.newPage();
      // options.fontSize: the browser's font size in px (16 is 100 %), as a
      // user sets it in the browser's settings (chromium).
      if (options.fontSize) {
        const cdp = await ctx.newCDPSession(page);
        await cdp.send("Page.enable");
        await cdp.send("Page.setFontSizes", { fontSizes: { standard: options.fontSize, fixed: Math.round(options.fontSize * 13 / 16) } });
      }
      const tab = new Tab(driver, page, record);
      if (options.viewport) {
        await page.setViewportSize(options.viewport);
      }
      page.on("pageerror", (e) => record.errors.push(e.message));  // Firefox's policy errors too
      page.on("console", (m) => m.type() === "error" && record.errors.push(m.text()));
      page.on("dialog", (d) => {
        record.errors.push(`dialog: ${d.message()}`);
        d.dismiss();
      });
      await page.addInitScript(watchPolicy);
      for (const i of options.init || []) {
        await (Array.isArray(i) ? page.addInitScript(i[0], i[1]) : page.addInitScript(i));
      }
      if (options.page) {
        tab.address = addresses[options.page];
        await page.goto(tab.address);
      }
      return tab;
    },

    // The engine's own check, after the cases: no request beyond the page
    // files, and the policy's reports seen working in this engine (a
    // request the page itself does not make, tried from inside it, must be
    // reported), in a context of its own, where no request is counted.
    ownCases: [{
      name: "no request beyond the page itself",
      alone: async (d, fails) => {
        const other = await browser.newContext();
        const page = await other.newPage();
        await page.addInitScript(watchPolicy);
        await page.goto(addresses.ohne);
        await page.evaluate(() => { new Image().src = "https://tastwerk.invalid/bild.png"; });
        await page.waitForFunction(() => window.verweigert.length > 0, null, { timeout: 5000 }).catch(() => {});
        const refused = await page.evaluate(() => window.verweigert);
        await other.close();
        expect(fails, refused.some((r) => r.startsWith("img-src https://tastwerk.invalid/")),
               "the policy's report of a tried request did not come");
        expect(fails, requests.length === 0, `requests: ${requests.slice(0, 5).join(" ")}`);
      },
    }],

    close: () => browser.close(),
  };
  return driver;
}

module.exports = { playwrightDriver };
