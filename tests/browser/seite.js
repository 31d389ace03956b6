#!/usr/bin/env node
// Browser tests: the page (tastwerk.html) opened from disk in one browser
// engine, driven by Playwright, one browser for the whole table of cases.
// Each case's input also goes to the Linux test build of the same sources
// (tastwerk_ohne_pause), whose output the page must show: its standard
// output byte for byte (the text of #ausgabe without the typed lines and
// the hints), the hints where the combined stream (2>&1) has them, and the
// exit status. The page must make no request: every attempt breaks its
// content security policy (default-src 'none'), whose reports the page
// collects in every engine; Chromium also refuses and counts each request.
//
// Usage: node seite.js OHNE_PAUSE.html MIT_PAUSE.html LINUX_PROGRAM [BROWSER [ENGINE]]
//   OHNE_PAUSE.html  the web build without the pauses, for most cases
//   MIT_PAUSE.html   the page as released, for the pauses
//   BROWSER, ENGINE  /usr/bin/chromium and chromium (the default), or
//                    /usr/bin/firefox-esr and firefox
"use strict";
const { chromium, firefox } = require("playwright-core");
const { spawnSync } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");

const [ohnePause, mitPause, linux, browserPath = "/usr/bin/chromium", engine = "chromium"] = process.argv.slice(2);
const SEITE = { ohne: pathToFileURL(path.resolve(ohnePause)).href, mit: pathToFileURL(path.resolve(mitPause)).href };
const PROMPT = "Druecken Sie eine beliebige Taste . . . ";
const MARKUP = "<img/src='x'/onerror=alert(1)>";
const DOWNLOADS = fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-downloads-"));
process.on("exit", () => fs.rmSync(DOWNLOADS, { recursive: true, force: true }));

// ---- The Linux program on the same input ------------------------------------------
function reference(input) {
  const alone = spawnSync(linux, [], { input, maxBuffer: 1 << 28 });
  const both = spawnSync("sh", ["-c", '"$0" 2>&1', linux], { input, maxBuffer: 1 << 28 });
  return { out: alone.stdout.toString("latin1"), both: both.stdout.toString("latin1"), rc: alone.status };
}

// ---- Inputs -------------------------------------------------------------------------------
const BOM8 = Buffer.from([0xef, 0xbb, 0xbf]);
function utf16le(text) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, "utf16le")]);
}
function lines(list) {
  return Buffer.from(list.map((l) => l + "\n").join(""));
}
// A whole dialogue, one answer a line: values in all three blocks.
const WHOLE = ["v", "0", "h", "1", "0", "2", "0", "0", "0", "0", "j",
  "3", "4", "0", ...Array(11).fill("0"), "j", "5", "0", ...Array(17).fill("0"), "a"];
const SHORT = [...Array(6).fill("0"), "n", "a"];
// Bytes that look like nothing: a binary file, the same every run.
function binary(size) {
  const b = Buffer.alloc(size);
  let x = 20261214;
  for (let i = 0; i < size; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    b[i] = x >>> 24;
  }
  return b;
}

// ---- What the page shows ------------------------------------------------------------
function shown() {
  const a = document.getElementById("ausgabe");
  let out = "", both = "";
  for (const k of a.childNodes) {
    if (k.nodeType === Node.TEXT_NODE) {
      out += k.data;
      both += k.data;
    } else if (k.classList.contains("hinweis")) {
      both += k.textContent + "\n";
    }
  }
  return { out, both, status: document.getElementById("status").textContent,
           hints: [...a.querySelectorAll(".hinweis")].map((h) => h.textContent) };
}

// When the lines of the introduction first show, in the page's own time.
function watchIntroduction() {
  window.zeiten = {};
  const marks = { legende: "Tastwerk fuer ESU", anleitung: "Bitte bestaetigen", beginn: "Die Zuordnung beginnt nun." };
  new MutationObserver(function () {
    const a = document.getElementById("ausgabe");
    for (const name in marks) {
      if (a && !(name in zeiten) && a.textContent.includes(marks[name])) {
        zeiten[name] = performance.now();
      }
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// An element with an inline click handler, put in and clicked: what the
// page's content security policy reports, and whether the handler ran.
async function injectHandler() {
  const d = document.createElement("div");
  const report = new Promise((resolve) => document.addEventListener("securitypolicyviolation",
    (e) => resolve(`${e.effectiveDirective} ${e.target === d ? "on the element" : "elsewhere"}`), { once: true }));
  d.setAttribute("onclick", "window.injected = true");
  document.body.append(d);
  d.click();
  const violation = await Promise.race([report, new Promise((r) => setTimeout(() => r("none"), 2000))]);
  d.remove();
  return { ran: window.injected === true, violation };
}

// A page file's script-src, the sha256 of each of its inline scripts as
// the policy writes them, and the page with those two taken out.
function policyAndScripts(file) {
  const text = fs.readFileSync(file, "utf8");
  const policy = [...text.matchAll(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/g)];
  const scriptSrc = (policy[0] || ["", ""])[1].split(";").map((d) => d.trim().split(/\s+/))
    .find((d) => d[0] === "script-src") || [];
  const scripts = [...text.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  const hashes = scripts.map((s) => `'sha256-${crypto.createHash("sha256").update(s, "utf8").digest("base64")}'`);
  let rest = text;
  for (const s of [...scripts, ...hashes]) {
    rest = rest.replace(s, "");
  }
  return { name: path.basename(file), policy, sources: scriptSrc.slice(1), scripts, hashes, rest };
}

// ---- Steps ------------------------------------------------------------------------------
async function type(page, list) {
  for (const l of list) {
    await page.keyboard.type(l);
    await page.keyboard.press("Enter");
  }
}

async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press("Control+V");
}

async function waitText(page, text) {
  await page.waitForFunction((t) => document.getElementById("ausgabe").textContent.includes(t), text);
}

// Until standard output ends with the final wait's prompt.
async function waitPrompt(page) {
  await page.waitForFunction((p) => [...document.getElementById("ausgabe").childNodes]
    .filter((k) => k.nodeType === Node.TEXT_NODE).map((k) => k.data).join("").endsWith(p), PROMPT);
}

// The final wait of a typed run, ended by one key.
async function pressAtEnd(page) {
  await waitPrompt(page);
  await page.keyboard.press("x");
}

// A file the page saves on a click: its name and bytes. Chromium tells
// Playwright of the download. Firefox over BiDi saves a blob: download
// without a navigation, and Playwright drops such a download's event; the
// file is read from the downloads folder instead, emptied first, once it
// stands complete (no .part file beside it) and unchanged for a moment.
async function download(page, selector) {
  if (engine === "chromium") {
    const [d] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
    return { name: d.suggestedFilename(), data: fs.readFileSync(await d.path()) };
  }
  for (const f of fs.readdirSync(DOWNLOADS)) {
    fs.rmSync(path.join(DOWNLOADS, f), { recursive: true, force: true });
  }
  await page.click(selector);
  let last = "";
  for (let waited = 0; waited < 10000; waited += 50) {
    await new Promise((r) => setTimeout(r, 50));
    const files = fs.readdirSync(DOWNLOADS);
    const now = files.length === 1 && !files[0].endsWith(".part")
      ? `${files[0]}/${fs.statSync(path.join(DOWNLOADS, files[0])).size}` : "";
    if (now && now === last) {
      return { name: files[0], data: fs.readFileSync(path.join(DOWNLOADS, files[0])) };
    }
    last = now;
  }
  throw new Error(`no download after clicking ${selector}: ${fs.readdirSync(DOWNLOADS).join(", ")}`);
}

async function load(page, bytes, name) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#laden")]);
  await chooser.setFiles({ name, mimeType: "text/plain", buffer: bytes });
}

async function drop(page, bytes, name) {
  await page.evaluate(([data, n]) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(data)], n));
    const ziel = document.getElementById("ausgabe");
    ziel.dispatchEvent(new DragEvent("dragover", { dataTransfer: t, bubbles: true, cancelable: true }));
    ziel.dispatchEvent(new DragEvent("drop", { dataTransfer: t, bubbles: true, cancelable: true }));
  }, [[...bytes], name]);
}

// Where two texts part, with some of both from there.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) {
    i++;
  }
  const from = Math.max(0, i - 80);
  return `at ${i}:\n  page:  ${JSON.stringify(a.slice(from, i + 120))}\n  linux: ${JSON.stringify(b.slice(from, i + 120))}`;
}

function expect(fails, ok, what) {
  if (!ok) {
    fails.push(what);
  }
}

// ---- The cases ------------------------------------------------------------------------
// input: the bytes the Linux program gets; run: what the user does in the
// page; check: more to look at afterwards. Typed runs end with one key at
// the final wait unless run says otherwise. refused: the console errors and
// policy reports that the case causes on purpose; only: the one engine the
// case runs in (others say it is skipped).
const CASES = [
  {
    name: "whole dialogue typed answer by answer, focus in the input line, CV lines copied",
    input: lines(WHOLE),
    run: async (page, fails) => {
      expect(fails, await page.evaluate(() => document.activeElement.id) === "eingabe",
             "the input line has no focus");
      await type(page, WHOLE);
      await pressAtEnd(page);
    },
    check: async (page, fails, ref) => {
      await page.click("#kopieren");
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const want = ref.out.split("\n").filter((l) => l.startsWith("In CV ")).join("\n") + "\n";
      expect(fails, copied === want, `copied ${JSON.stringify(copied.slice(0, 200))}`);
    },
  },
  {
    name: "the same answers on one line",
    input: lines([WHOLE.join(" ")]),
    run: async (page) => {
      await type(page, [WHOLE.join(" ")]);
      await pressAtEnd(page);
    },
  },
  {
    name: "several lines pasted at once; the rest after the last line end stays in the field",
    input: lines(WHOLE),
    run: async (page, fails) => {
      await paste(page, WHOLE.slice(0, -1).join("\r\n") + "\r\na");
      expect(fails, await page.inputValue("#eingabe") === "a", "the pasted rest is not in the field");
      await page.keyboard.press("Enter");
      await pressAtEnd(page);
      const echoed = await page.$$eval("#ausgabe .eingabe", (e) => e.map((x) => x.textContent));
      expect(fails, echoed.join(" ") === WHOLE.join(" "), `echoed lines ${echoed.join("|")}`);
    },
  },
  {
    name: "a value above 255 with its hint after its line",
    input: lines(["7 8 0", ...Array(5).fill("0"), "n", "w"]),
    run: async (page) => {
      await type(page, ["7 8 0", ...Array(5).fill("0"), "n", "w"]);
      await pressAtEnd(page);
    },
  },
  {
    name: "\"J\" at a continuation question, and markup typed as an answer",
    input: lines([MARKUP, ...SHORT.slice(0, 6), "J", "a"]),
    run: async (page) => {
      await type(page, [MARKUP, ...SHORT.slice(0, 6), "J", "a"]);
      await pressAtEnd(page);
    },
    check: async (page, fails) => {
      expect(fails, await page.$$eval("#ausgabe *", (e) => e.every((x) => x.tagName === "SPAN")),
             "the answer became markup");
    },
  },
  {
    name: "file loaded: UTF-8 with a byte order mark; the transcript saved",
    input: Buffer.concat([BOM8, Buffer.from("v \u00e4 0\n0\n0\n0\n0\n0\nn\nw\n")]),
    file: "antworten.txt",
    check: async (page, fails, ref) => {
      const file = await download(page, "#speichern");
      const saved = file.data.toString("latin1");
      expect(fails, file.name === "tastwerk-ergebnis.txt", `saved as ${file.name}`);
      expect(fails, saved === ref.both.replace(/\n/g, "\r\n"), `saved ${JSON.stringify(saved.slice(-200))}`);
    },
  },
  {
    name: "file dropped: UTF-16 LE with CR LF",
    input: utf16le("v h 0\r\n1 \u20ac 0\r\n0\r\n0\r\n0\r\n0\r\nn\r\na\r\n"),
    file: "windows.txt",
    drop: true,
  },
  {
    name: "file that ends too early: its message, no listing, status 1 shown",
    input: Buffer.from("v 0\n0\n"),
    file: "kurz.txt",
  },
  {
    name: "file with markup in its words: shown as text, nothing of it runs",
    input: Buffer.from(`${MARKUP} <b>fett</b> 0\n0\n0\n0\n0\n0\nn\na\n`),
    file: "markup.txt",
    check: async (page, fails, ref) => {
      expect(fails, await page.$$eval("#ausgabe *", (e) => e.every((x) => x.tagName === "SPAN")),
             "the file's words became markup");
      expect(fails, ref.both.includes(`"${MARKUP}"`), "the reference has no hint on the word");
    },
  },
  {
    name: "an injected inline handler does not run and is reported; each page's policy names its own scripts",
    input: lines(SHORT),
    // as Chromium's console, Firefox's console and the policy's report say it
    refused: /^Executing inline event handler violates .*Content Security Policy|\(script-src-attr\)|^script-src-attr inline$/,
    run: async (page, fails) => {
      const seen = await page.evaluate(injectHandler);
      expect(fails, !seen.ran, "the injected handler ran");
      expect(fails, seen.violation === "script-src-attr on the element", `violation reported: ${seen.violation}`);
      await type(page, SHORT);
      await pressAtEnd(page);
    },
    check: async (page, fails) => {
      const [ohne, mit] = [policyAndScripts(ohnePause), policyAndScripts(mitPause)];
      for (const p of [ohne, mit]) {
        expect(fails, p.policy.length === 1, `${p.name}: ${p.policy.length} policies`);
        expect(fails, p.sources.join(" ") === [...p.hashes, "'wasm-unsafe-eval'"].join(" "),
               `${p.name}: script-src ${p.sources.join(" ")}, its scripts ${p.hashes.join(" ")}`);
      }
      const differ = ohne.scripts.map((s, i) => s !== mit.scripts[i]);
      expect(fails, ohne.scripts.length === mit.scripts.length && differ.some((d) => d) &&
             differ.every((d, i) => d === (ohne.hashes[i] !== mit.hashes[i])) &&
             ohne.rest === mit.rest,
             "the two pages' policies differ elsewhere than where their scripts do");
    },
  },
  {
    name: "empty file",
    input: Buffer.alloc(0),
    file: "leer.txt",
  },
  {
    name: "binary file: the first 1000 hints, the rest counted, the final message; 360 px wide",
    input: binary(256 * 1024),
    file: "binaer.bin",
    viewport: { width: 360, height: 640 },
    both: false,
    check: async (page, fails, ref, seen) => {
      const refHints = ref.both.split("\n").filter((l) => l.startsWith("tastwerk: "));
      const more = refHints.length - 1001;
      expect(fails, more > 1, `only ${refHints.length} hints in the reference`);
      expect(fails, seen.hints.length === 1002 &&
             seen.hints.slice(0, 1000).join("\n") === refHints.slice(0, 1000).join("\n") &&
             seen.hints[1000] === `... und ${more} weitere Hinweise` &&
             seen.hints[1001] === refHints[refHints.length - 1],
             `hints shown: ${seen.hints.length}, ${JSON.stringify(seen.hints.slice(999))}`);
      const width = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      expect(fails, width[0] <= width[1], `the page is ${width[0]} px wide at ${width[1]} px`);
    },
  },
  {
    name: "the pauses last about 2 s each",
    page: "mit",
    input: lines(SHORT),
    run: async (page, fails) => {
      await waitText(page, "Die Zuordnung beginnt nun.");
      const t = await page.evaluate(() => window.zeiten);
      for (const [from, to] of [["legende", "anleitung"], ["anleitung", "beginn"]]) {
        const s = (t[to] - t[from]) / 1000;
        expect(fails, s >= 1.95 && s <= 5, `pause before ${to}: ${s.toFixed(3)} s`);
      }
      await type(page, SHORT);
      await pressAtEnd(page);
    },
  },
  {
    name: "one fresh key ends the final wait; lines typed ahead during a pause do not",
    page: "mit",
    input: lines([...SHORT, "v"]),
    run: async (page, fails) => {
      await waitText(page, "Tastwerk fuer ESU");
      await type(page, [...SHORT, "v"]);
      await waitPrompt(page);
      await page.waitForTimeout(300);
      expect(fails, await page.textContent("#status") === "", "a line typed ahead ended the wait");
      await page.keyboard.press("Shift");
      await page.waitForTimeout(100);
      expect(fails, await page.textContent("#status") === "", "Shift alone ended the wait");
      await page.keyboard.press("Enter");
    },
  },
  {
    name: "Neu beginnen during a pause: the old run writes nothing more",
    page: "mit",
    input: lines(SHORT),
    run: async (page) => {
      await waitText(page, "Tastwerk fuer ESU");
      await page.click("#neu");
      await type(page, SHORT);  // typed ahead, during the new run's pauses
      await pressAtEnd(page);
    },
  },
  {
    name: "Neu beginnen in the middle of a dialogue, by keyboard: a clean start",
    input: lines(WHOLE),
    run: async (page, fails) => {
      await type(page, ["v h 1 2 0", "3 0", "0 0 0 0", "j", "7"]);
      let tabs = 0;
      while (tabs < 20 && await page.evaluate(() => document.activeElement.id) !== "neu") {
        await page.keyboard.press("Tab");
        tabs++;
      }
      expect(fails, await page.evaluate(() => document.activeElement.id) === "neu",
             "Tab does not lead from the input line to Neu beginnen");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("ausgabe").querySelectorAll(".eingabe").length === 0);
      await type(page, WHOLE);
      await pressAtEnd(page);
    },
  },
];

// ---- Running them ---------------------------------------------------------------------
// Every report of the page's content security policy, from the start of
// the page: any request the page tried (its default-src 'none' refuses
// each one), and anything else the policy stopped.
function watchPolicy() {
  window.verweigert = [];
  document.addEventListener("securitypolicyviolation", (e) => {
    verweigert.push(`${e.effectiveDirective} ${e.blockedURI}`);
  });
}

async function runCase(context, c) {
  const fails = [];
  const page = await context.newPage();
  if (c.viewport) {
    await page.setViewportSize(c.viewport);
  }
  const errors = [];
  const unexpected = (text) => !(c.refused && c.refused.test(text));
  page.on("pageerror", (e) => unexpected(e.message) && errors.push(e.message));  // Firefox's policy errors too
  page.on("console", (m) => m.type() === "error" && unexpected(m.text()) && errors.push(m.text()));
  page.on("dialog", (d) => {
    errors.push(`dialog: ${d.message()}`);
    d.dismiss();
  });
  await page.addInitScript(watchPolicy);
  await page.addInitScript(watchIntroduction);
  await page.goto(SEITE[c.page || "ohne"]);
  if (c.file) {
    await waitText(page, "Die Zuordnung beginnt nun.");  // the typed run that the page starts with
    await (c.drop ? drop : load)(page, c.input, c.file);
  }
  if (c.run) {
    await c.run(page, fails);
  }
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  const seen = await page.evaluate(shown);
  const ref = reference(c.input);
  expect(fails, seen.out === ref.out, `standard output differs ${firstDifference(seen.out, ref.out)}`);
  if (c.both !== false) {
    expect(fails, seen.both === ref.both, `combined stream differs ${firstDifference(seen.both, ref.both)}`);
  }
  const status = ref.rc === 0 ? "Das Programm ist beendet." : `Das Programm hat abgebrochen (Rueckgabewert ${ref.rc}).`;
  expect(fails, seen.status === status, `status ${JSON.stringify(seen.status)}, Linux ${ref.rc}`);
  if (c.check) {
    await c.check(page, fails, ref, seen);
  }
  expect(fails, errors.length === 0, `errors in the page: ${errors.join("; ")}`);
  const refused = (await page.evaluate(() => window.verweigert)).filter(unexpected);
  expect(fails, refused.length === 0, `refused by the page's policy: ${refused.slice(0, 5).join("; ")}`);
  await page.close();
  return fails;
}

// The policy's reports seen working in this engine: a request that the
// page itself does not make, tried from inside it, must be reported. In a
// context of its own, where no request is counted.
async function policyReports(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(watchPolicy);
  await page.goto(SEITE.ohne);
  await page.evaluate(() => { new Image().src = "https://tastwerk.invalid/bild.png"; });
  await page.waitForFunction(() => window.verweigert.length > 0, null, { timeout: 5000 }).catch(() => {});
  const refused = await page.evaluate(() => window.verweigert);
  await context.close();
  return refused.some((r) => r.startsWith("img-src https://tastwerk.invalid/"));
}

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
// cmake -DTASTWERK_FIREFOX= leaves the test out.
const ENGINES = {
  chromium: () => chromium.launch({
    executablePath: browserPath,
    downloadsPath: DOWNLOADS,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  }),
  firefox: () => firefox.launch({
    channel: "moz-firefox",
    executablePath: browserPath,
    downloadsPath: DOWNLOADS,
  }),
};

async function main() {
  const browser = await ENGINES[engine]();
  console.log(`${engine} ${browser.version()}`);
  const context = await browser.newContext({ acceptDownloads: true });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const pages = Object.values(SEITE);
  const requests = [];
  if (engine === "chromium") {
    context.on("request", (r) => pages.includes(r.url()) || requests.push(r.url()));
    await context.route("**/*", (r) => (pages.includes(r.request().url()) ? r.continue() : r.abort()));
  }
  context.setDefaultTimeout(30000);

  let failed = 0, ran = 0;
  for (const c of CASES) {
    if (c.only && c.only !== engine) {
      console.log(`skip ${c.name} (only in ${c.only})`);
      continue;
    }
    let fails;
    try {
      fails = await runCase(context, c);
    } catch (e) {
      fails = [e.message.split("\n")[0]];
    }
    console.log(`${fails.length ? "FAIL" : "ok  "} ${c.name}`);
    for (const f of fails) {
      console.log(`     ${f}`);
    }
    ran++;
    failed += fails.length ? 1 : 0;
  }
  const reports = await policyReports(browser);
  const noRequests = requests.length === 0 && reports;
  console.log(`${noRequests ? "ok  " : "FAIL"} no request beyond the page itself` +
              (reports ? "" : ": the policy's report of a tried request did not come") +
              (requests.length ? `: ${requests.slice(0, 5).join(" ")}` : ""));
  failed += noRequests ? 0 : 1;
  await browser.close();
  console.log(`browser (${engine}): ${ran + 1} case(s), ${failed} failure(s), ${CASES.length - ran} skipped`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
