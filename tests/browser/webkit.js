#!/usr/bin/env node
// Browser tests in WebKit, the engine of Safari: the page (tastwerk.html)
// in WebKitGTK's MiniBrowser, driven over classic WebDriver by Debian's
// WebKitWebDriver (Playwright needs a WebKit build of its own). A lean set
// beside the table in seite.js, each case compared as there with the Linux
// test build of the same sources: its standard output, the hints where the
// combined stream (2>&1) has them, and the exit status.
// WebKitWebDriver passes on no console messages: the page is opened as a
// copy with a small probe right after its content security policy, which
// collects errors and the policy's reports. The policy's default-src
// 'none' reports every request the page tries: there must be none.
//
// Usage: xvfb-run -a node webkit.js OHNE_PAUSE.html LINUX_PROGRAM WEBKITDRIVER MINIBROWSER
//   OHNE_PAUSE.html  the web build without the pauses
"use strict";
const eingaben = require("./eingaben");
const { utf16le, lines, WHOLE, ABOVE_255, TAB_KEYS, viewShown, capped } = eingaben;
const { expect, firstDifference, expectRun, PageSilent, waits, savedFile, POLICY, scriptSrc, inlineScripts, hash } = require("./pruefen");
const sonden = require("./sonden");
const { shown, PROBE, tableValues, headerHidden, rowHidden } = sonden;
const { spawn } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");

const [ohnePause, linux, driverPath, miniBrowser] = process.argv.slice(2);
const ENTER = "\uE007";
const ARROWS = { ArrowLeft: "\uE012", ArrowRight: "\uE014" };
const KEY = { ArrowUp: "\uE013", ArrowDown: "\uE015", Home: "\uE011", End: "\uE010", Space: "\uE00D", Tab: "\uE004" };
const TEMP = fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-webkit-"));
const HOME = path.join(TEMP, "home");  // MiniBrowser saves its downloads here
process.on("exit", () => fs.rmSync(TEMP, { recursive: true, force: true }));

// ---- The Linux program on the same input ------------------------------------------
function reference(input) {
  return eingaben.reference(linux, input);
}

// ---- The page's copy with the probe ---------------------------------------------
// The probe (sonden.PROBE) runs before the page's own script. Under a
// policy that lists hashes of the inline scripts, it needs its own hash
// there; under 'unsafe-inline' a hash must not be added, as it would
// switch 'unsafe-inline' off.
// The page with script-src's sources changed by change(list).
function withScriptSrc(html, change) {
  const m = POLICY.exec(html);
  if (!m) {
    throw new Error("the page has no content security policy");
  }
  const policy = m[2].split(";").map((d) => d.trim()).filter((d) => d).map((d) => {
    const words = d.split(/\s+/);
    return words[0] === "script-src" ? [words[0], ...change(words.slice(1))].join(" ") : d;
  }).join("; ");
  return html.replace(POLICY, (all, before, old, after) => before + policy + after);
}

function withProbe(html) {
  const sources = scriptSrc(html);
  if (sources.some((s) => s.startsWith("'sha256-"))) {
    html = withScriptSrc(html, (list) => [...list, hash(PROBE)]);
  } else if (!sources.includes("'unsafe-inline'")) {
    throw new Error(`the policy lets no inline script run: ${sources.join(" ")}`);
  }
  const at = POLICY.exec(html);
  const end = at.index + at[0].length;
  return `${html.slice(0, end)}\n<script>${PROBE}</script>${html.slice(end)}`;
}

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

// ---- A small WebDriver client ------------------------------------------------------------
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
let base = "", session = "";

async function call(method, where, body) {
  const r = await fetch(base + where, {
    method, headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const v = (await r.json()).value;
  if (v && v.error) {
    throw new Error(`${where.replace(/^\/session\/[^/]+/, "")}: ${v.error}: ${v.message}`);
  }
  return v;
}
const command = (method, where, body) => call(method, `/session/${session}${where}`, body);
const open = (url) => command("POST", "/url", { url });
const element = async (css) => ({ [ELEMENT]: (await command("POST", "/element", { using: "css selector", value: css }))[ELEMENT] });
const click = async (css) => command("POST", `/element/${(await element(css))[ELEMENT]}/click`, {});
const keys = async (css, text) => command("POST", `/element/${(await element(css))[ELEMENT]}/value`, { text });
const frame = async (css) => command("POST", "/frame", { id: css ? await element(css) : null });
// f runs in the page with args; its result comes back.
const inPage = (f, ...args) => command("POST", "/execute/sync", { script: `return (${f}).apply(null, arguments);`, args });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Until f(arg) in the page is true, for at most s seconds.
async function until(what, f, arg, s = 30) {
  for (let waited = 0; waited < s * 1000; waited += 50) {
    if (await inPage(f, arg)) {
      return;
    }
    await sleep(50);
  }
  throw new Error(`waited ${s} s for ${what}`);
}
const wait = waits(until);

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
  base = `http://127.0.0.1:${port}`;
  for (let waited = 0; ; waited += 100) {
    try {
      await call("GET", "/status");
      break;
    } catch (e) {
      if (waited > 10000) {
        throw new Error(`${driverPath} does not answer: ${e.message}`);
      }
      await sleep(100);
    }
  }
  const s = await call("POST", "/session", { capabilities: { alwaysMatch: {
    "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
  } } });
  session = s.sessionId;
  console.log(`webkit ${s.capabilities.browserVersion}`);
}

// ---- Steps ------------------------------------------------------------------------------
async function type(list) {
  for (const l of list) {
    await keys("#eingabe", l + ENTER);
  }
}

// The final wait of a typed run, ended by one key.
async function pressAtEnd() {
  await wait.prompt();
  await keys("#eingabe", "x");
}

// A file the page saves on a click: its name and bytes, from HOME, where
// MiniBrowser saves by itself and keeps an unfinished download as a
// .wkdownload file.
async function download(selector) {
  return savedFile(HOME, ".wkdownload", () => click(selector), `clicking ${selector}`);
}

// ---- The cases ------------------------------------------------------------------------
// input: the bytes the Linux program gets; run: what the user does in the
// page; typed: answers typed one a line after run, which are then the
// input, the final wait ended by one key; check: more to look at
// afterwards. A case without input has no run to compare. frame: the page in a frame 360 px wide (MiniBrowser's window
// is never narrower than 447 px).
const CASES = [
  {
    name: "whole dialogue typed answer by answer",
    typed: WHOLE,
  },
  {
    name: "file given to the file field: UTF-16 LE with CR LF; the transcript saved",
    input: utf16le("v h 0\r\n1 \u20ac 0\r\n0\r\n0\r\n0\r\n0\r\nn\r\na\r\n"),
    run: async (c) => {
      await wait.text("Die Zuordnung beginnt nun.");  // the typed run that the page starts with
      const file = path.join(TEMP, "windows.txt");
      fs.writeFileSync(file, c.input);
      await keys("#datei", file);
    },
    check: async (fails, ref) => {
      const file = await download("#speichern");
      const saved = file.data.toString("latin1");
      expect(fails, file.name === "tastwerk-ergebnis.txt", `saved as ${file.name}`);
      expect(fails, saved === capped(ref.both).replace(/\n/g, "\r\n"), `saved ${JSON.stringify(saved.slice(-200))}`);
    },
  },
  {
    name: "file dropped: dragover and drop cancelled",
    input: Buffer.from("v h 0\n1 2 0\n0\n0\n0\n0\nn\na\n"),
    run: async (c, fails) => {
      await wait.text("Die Zuordnung beginnt nun.");
      const cancelled = await inPage(sonden.dropFile, [[...c.input], "gezogen.txt"]);
      expect(fails, cancelled.dragover && cancelled.drop,
             `dropped: dragover cancelled ${cancelled.dragover}, drop cancelled ${cancelled.drop}`);
    },
  },
  {
    name: "the tabs by keyboard: an arrow key on the tab in focus shows the other view, and the focus follows",
    run: async (c, fails) => {
      for (const [key, from, to] of TAB_KEYS) {
        await keys(`#ansicht-${from}`, ARROWS[key]);
        const now = await inPage(sonden.views);
        const focus = await inPage(() => document.activeElement.id);
        expect(fails, now === viewShown(to) && focus === `ansicht-${to}`, `${key} on ${from}: ${now}; focus on ${focus}`);
      }
    },
  },
  ...[[false, "in the window"], [true, "360 px wide in a frame"]].map(([framed, where]) => ({
    name: `the header row in view with the last rows at the bottom, ${where}; a tapped cell's row whole`,
    frame: framed,
    run: async (c, fails) => {
      await click("#ansicht-tabelle");
      await until("the table's values", () => (document.querySelector("#tabelle tbody .wert") || {}).textContent);
      for (const cv of [138, 234]) {
        const hidden = await inPage(headerHidden, cv);
        expect(fails, hidden.length === 0, `the row of CV ${cv} at the bottom: the header's ${hidden.join(", ")} out of view`);
      }
      // Tapped where the user sees it: in the middle of the window.
      for (const [cv, z] of [[234, "8"], [135, "v"], [183, "4"]]) {
        const css = `#tabelle tr[data-cv="${cv}"] input[data-zeichen="${z}"]`;
        await inPage((b) => document.querySelector(b).scrollIntoView({ block: "center" }), css);
        await click(css);
        let hidden = [];
        for (let i = 0; i < 10 && (hidden = await inPage(rowHidden, [cv, z])).length; i++) {
          await sleep(50);
        }
        expect(fails, hidden.length === 0, `CV ${cv} / ${z} tapped: ${hidden.join(", ")} out of view`);
      }
    },
  })),
  {
    name: "the grid by keyboard: the arrow keys to F3 vorwaerts / Aux 3, Space ticks, Home and End",
    run: async (c, fails) => {
      await click("#ansicht-tabelle");
      await until("the table's values", () => (document.querySelector("#tabelle tbody .wert") || {}).textContent);
      const first = 'input[aria-label="F0 vorwaerts: Licht vorne"]';
      await keys(first, KEY.ArrowDown.repeat(6) + ARROWS.ArrowRight.repeat(4));
      const at = () => inPage(() => document.activeElement.getAttribute("aria-label") || document.activeElement.id);
      expect(fails, await at() === "F3 vorwaerts: Aux 3", `ten arrow keys lead to ${await at()}`);
      await keys('input[aria-label="F3 vorwaerts: Aux 3"]', KEY.Space);
      await until("the value 16", () => document.querySelector('#tabelle tr[data-cv="159"] .wert').textContent === "16")
        .catch(() => fails.push("Space did not tick F3 vorwaerts / Aux 3"));
      await keys('input[aria-label="F3 vorwaerts: Aux 3"]', KEY.End);
      expect(fails, await at() === "F3 vorwaerts: Aux 8", `End leads to ${await at()}`);
      await keys('input[aria-label="F3 vorwaerts: Aux 8"]', KEY.Home + KEY.ArrowUp);
      expect(fails, await at() === "F2 rueckwaerts: Licht vorne", `Home and ArrowUp lead to ${await at()}`);
      await keys('input[aria-label="F2 rueckwaerts: Licht vorne"]', KEY.Tab);
      expect(fails, await at() === "cv-zeilen", `Tab from the grid leads to ${await at()}`);
      await forget();
    },
  },
  {
    name: "Neu beginnen in the middle of a dialogue: a clean start",
    input: lines(WHOLE),
    run: async () => {
      await type(["v h 1 2 0", "3 0", "0 0 0 0", "j", "7"]);
      await click("#neu");
      await until("a clean transcript", () => document.querySelectorAll("#ausgabe .eingabe").length === 0);
      await type(WHOLE);
      await pressAtEnd();
    },
  },
  {
    name: "360 px wide in a frame: a value above 255 with its hint, no sideways scroll",
    frame: true,
    run: async () => {
      await click("#eingabe");  // typing into a frame's field needs a click first
    },
    typed: ABOVE_255,
    check: async (fails) => {
      const width = await inPage(() => [document.documentElement.scrollWidth, window.innerWidth]);
      expect(fails, width[1] === 360 && width[0] <= width[1], `the page is ${width[0]} px wide at ${width[1]} px`);
    },
  },
];

// ---- Running them ---------------------------------------------------------------------
const PAGE = pathToFileURL(path.join(TEMP, "seite.html")).href;
const NARROW = pathToFileURL(path.join(TEMP, "schmal.html")).href;

async function runCase(c) {
  const fails = [];
  if (c.frame) {
    await open(NARROW);
    await frame("iframe");
  } else {
    await open(PAGE);
  }
  await wait.firstLine();
  if (c.run) {
    await c.run(c, fails);
  }
  if (c.typed) {
    await type(c.typed);
    await pressAtEnd();
  }
  const input = c.typed ? lines(c.typed) : c.input;
  let ref, seen;
  if (input !== undefined) {
    await wait.status();
    seen = await inPage(shown);
    ref = reference(input);
    expectRun(fails, seen, ref);
  }
  if (c.check) {
    await c.check(fails, ref, seen);
  }
  const probe = await inPage(() => window.sonde);
  expect(fails, probe.length === 0, `in the page: ${probe.slice(0, 5).join("; ")}`);
  await forget();
  if (c.frame) {
    await frame(null);
  }
  return fails;
}

// The page keeps its view and its table in the browser: the next case
// starts from a first visit.
async function forget() {
  await inPage(() => localStorage.clear());
}

// The table's round trip on a few assignments: outputs ticked in the
// table view (after a button that sets the whole table), the answers saved,
// and that file run through the Linux program gives the values the table
// shows; a row ticked away from its factory value is marked.
const ASSIGNMENTS = [
  [null, ["F0 rueckwaerts: Aux 3", "F3 vorwaerts: Aux 2", "F3 vorwaerts: Aux 5",
          "im Stand vorwaerts: Licht hinten", "bei Fahrt rueckwaerts: Aux 8"]],
  ["#alles-aus", ["F15 rueckwaerts: Aux 7", "F9 vorwaerts: Licht vorne", "F9 vorwaerts: Aux 1"]],
  ["#werkseinstellung", ["F1 vorwaerts: Aux 1", "F2 rueckwaerts: Aux 6"]],
];

async function tableRoundTrip() {
  const fails = [];
  await open(PAGE);
  await wait.firstLine();
  await click("#ansicht-tabelle");
  await until("the table's values", () => (document.querySelector("#tabelle tbody .wert") || {}).textContent);
  for (const [button, ticked] of ASSIGNMENTS) {
    if (button) {
      await click(button);
    }
    for (const box of ticked) {
      const css = `input[aria-label="${box}"]`;
      const before = await inPage((b) => document.querySelector(b).checked, css);
      await click(css);
      expect(fails, await inPage((b) => document.querySelector(b).checked, css) !== before, `${box} did not change`);
    }
    const file = await download("#antworten-speichern");
    const text = file.data.toString("latin1");
    expect(fails, file.name === "tastwerk-antworten.txt", `saved as ${file.name}`);
    expect(fails, /^[^\ufeff]([^\r\n]*\r\n)+$/.test(text) && text.endsWith("\r\na\r\n"),
           `saved ${JSON.stringify(text.slice(0, 80))}...${JSON.stringify(text.slice(-20))}`);
    const ref = reference(file.data);
    const want = ref.out.split("\n").filter((l) => l.startsWith("In CV ")).join("\n");
    expect(fails, ref.rc === 0 && want.split("\n").length === 36, `the Linux program: status ${ref.rc}, ${want.split("\n").length} CV lines`);
    // The table's newest run may still be on its way.
    await until("the table's values to match", `function (w) { return (${tableValues})() === w; }`, want).catch(() => {});
    const shownValues = await inPage(tableValues);
    expect(fails, shownValues === want, `${button || "as it opens"}: the table shows ${firstDifference(shownValues, want)}`);
    const marked = await inPage((names) => names.every((n) => document.querySelector(`input[aria-label="${n}"]`)
      .closest("tr").classList.contains("abweichend")), ticked);
    expect(fails, marked, `${button || "as it opens"}: a row ticked differently is not marked`);
  }
  const probe = await inPage(() => window.sonde);
  expect(fails, probe.length === 0, `in the page: ${probe.slice(0, 5).join("; ")}`);
  await forget();
  return fails;
}

// The probe itself: under either form of the policy it runs before the
// page, which still starts, and it reports an error and a tried request.
async function probeWorks(html) {
  const fails = [];
  for (const [form, page] of Object.entries(policyForms(html))) {
    const probed = withProbe(page);
    const added = scriptSrc(probed).filter((s) => !scriptSrc(page).includes(s));
    expect(fails, added.join(" ") === (form === "hashes" ? hash(PROBE) : ""),
           `under ${form} the probe added ${added.join(" ") || "nothing"} to script-src`);
    const file = path.join(TEMP, "sonde.html");
    fs.writeFileSync(file, probed);
    await open(pathToFileURL(file).href);
    await wait.text("Die Zuordnung beginnt nun.");
    let probe = await inPage(() => window.sonde);
    expect(fails, Array.isArray(probe) && probe.length === 0, `under ${form} the probe holds ${JSON.stringify(probe)}`);
    await inPage(() => {
      new Image().src = "https://tastwerk.invalid/bild.png";
      setTimeout(() => { throw new Error("Sondentest"); });  // seen as "Script error."
    });
    await until("the probe's reports", () => window.sonde.length >= 2).catch(() => {});
    probe = await inPage(() => window.sonde);
    expect(fails, probe.some((p) => p.includes("img-src https://tastwerk.invalid/")) && probe.some((p) => p.startsWith("error: ")),
           `under ${form} the probe reports ${JSON.stringify(probe)}`);
  }
  return fails;
}

async function main() {
  const stale = eingaben.staleReference(linux);
  if (stale) {
    console.log(stale);
  }
  fs.mkdirSync(HOME);
  const html = fs.readFileSync(ohnePause, "utf8");
  fs.writeFileSync(path.join(TEMP, "seite.html"), withProbe(html));
  fs.writeFileSync(path.join(TEMP, "schmal.html"),
                   '<!doctype html><meta charset="utf-8"><title>360 px</title>\n' +
                   '<iframe src="seite.html" style="width: 360px; height: 640px; border: 0"></iframe>\n');
  await startDriver();
  let failed = 0;
  try {
    const named = [...CASES.map((c) => [c.name, () => runCase(c)]),
                   ["table view: outputs ticked, the answers saved; the Linux program on them gives the values shown",
                    tableRoundTrip],
                   ["the probe under either form of the policy reports errors and tried requests", () => probeWorks(html)]];
    for (const [i, [name, f]] of named.entries()) {
      let fails, silent = false;
      try {
        fails = await f();
      } catch (e) {
        fails = [e.message.split("\n")[0]];
        silent = e instanceof PageSilent;
        await frame(null).catch(() => {});
        await forget().catch(() => {});  // the next case starts from a first visit all the same
      }
      console.log(`${fails.length ? "FAIL" : "ok  "} ${name}`);
      for (const x of fails) {
        console.log(`     ${x}`);
      }
      failed += fails.length ? 1 : 0;
      // A page that writes nothing would let every further case wait out
      // its time: this one has named the fault.
      if (silent) {
        console.log(`stop: the page writes nothing; the ${named.length - i - 1} case(s) after this one are not run`);
        break;
      }
    }
    console.log(`browser (webkit): ${named.length} case(s), ${failed} failure(s)`);
  } finally {
    await command("DELETE", "").catch(() => {});
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
