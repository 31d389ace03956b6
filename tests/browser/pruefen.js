// How the browser tests check the page, whatever drives it: a run
// compared with the Linux program's, the waits for what the page shows, a
// file the page saves, and the page file's content security policy. For
// the cases (faelle.js) and both drivers (treiber_playwright.js,
// treiber_webdriver.js).
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { capped, statusSentence } = require("./eingaben");
const sonden = require("./sonden");

// The final wait's prompt, at the end of a typed run's standard output.
const PROMPT = "Druecken Sie eine beliebige Taste . . . ";

function expect(fails, ok, what) {
  if (!ok) {
    fails.push(what);
  }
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

// ---- A run against the Linux program's ----------------------------------------------
// What the page shows of a run (sonden.shown) against the Linux program's
// run on the same input: standard output byte for byte, the combined
// stream with the hints capped as the page caps them, and the status line.
function expectRun(fails, seen, ref) {
  expect(fails, seen.out === ref.out, `standard output differs ${firstDifference(seen.out, ref.out)}`);
  const both = capped(ref.both);
  expect(fails, seen.both === both, `combined stream differs ${firstDifference(seen.both, both)}`);
  expect(fails, seen.status === statusSentence(ref.rc), `status ${JSON.stringify(seen.status)}, Linux ${ref.rc}`);
}

// ---- Waits ------------------------------------------------------------------------------
const WAIT_S = 30;
// The page writes its first line at once (bench/seite.js measures well
// under a second); one that has written nothing by then never will.
const FIRST_LINE_S = 15;

// A page that wrote nothing into its transcript: every case after it
// would only wait out its time on the same page.
class PageSilent extends Error {}

// The waits the cases need, over the driver's own until(what, f, arg,
// seconds): it waits until f(arg) in the page is true, or throws naming
// what it waited for ("waited ..."). Only a wait that ran out says the
// page is silent; a driver's error stays what it is.
function waits(until) {
  return {
    firstLine: () => until("the page's first line", sonden.firstLine, null, FIRST_LINE_S).catch((e) => {
      throw /^waited /.test(e.message) ? new PageSilent(`the page wrote nothing into its transcript within ${FIRST_LINE_S} s`) : e;
    }),
    text: (t) => until(JSON.stringify(t), sonden.hasText, t, WAIT_S),
    prompt: () => until("the final wait", sonden.atPrompt, PROMPT, WAIT_S),
    status: () => until("the end of the run", sonden.ended, null, WAIT_S),
  };
}

// ---- A file the page saves ------------------------------------------------------------
// Where the browser saves into folder by itself: the folder emptied of
// files first, click() done, then its one file once it stands complete
// (no file whose name ends with partial, the browser's unfinished
// download, beside it) and unchanged for a moment. Its name and bytes.
async function savedFile(folder, partial, click, what) {
  const files = () => fs.readdirSync(folder, { withFileTypes: true }).filter((f) => f.isFile()).map((f) => f.name);
  for (const f of files()) {
    fs.rmSync(path.join(folder, f));
  }
  await click();
  let last = "";
  for (let waited = 0; waited < 10000; waited += 50) {
    await new Promise((r) => setTimeout(r, 50));
    const f = files();
    const now = f.length === 1 && !f[0].endsWith(partial) ? `${f[0]}/${fs.statSync(path.join(folder, f[0])).size}` : "";
    if (now && now === last) {
      return { name: f[0], data: fs.readFileSync(path.join(folder, f[0])) };
    }
    last = now;
  }
  throw new Error(`no download after ${what}: ${files().join(", ")}`);
}

// ---- The page file's policy ---------------------------------------------------------
const POLICY = /(<meta http-equiv="Content-Security-Policy" content=")([^"]*)(">)/;

// The policies a page file states, each as its text.
function policies(html) {
  return [...html.matchAll(new RegExp(POLICY, "g"))].map((m) => m[2]);
}

// The first policy's directives: name -> its sources as one text.
function directives(html) {
  return new Map((policies(html)[0] || "").split(";").map((x) => x.trim().split(/\s+/))
    .filter((w) => w[0]).map((w) => [w[0], w.slice(1).join(" ")]));
}

// The sources of the first policy's script-src.
function scriptSrc(html) {
  const d = directives(html).get("script-src");
  return d ? d.split(" ") : [];
}

// The text of each inline script, and of each style element, as the
// policy's hash takes it.
function inlineScripts(html) {
  return [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
}
function inlineStyles(html) {
  return [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]);
}

// A script's source as script-src names it by its hash.
function hash(script) {
  return `'sha256-${crypto.createHash("sha256").update(script, "utf8").digest("base64")}'`;
}

module.exports = {
  expect, expectRun, PageSilent, waits, savedFile, POLICY, policies, directives, scriptSrc,
  inlineScripts, inlineStyles, hash,
};
