// The runner of the browser tests, the same for every engine: it walks a
// table of cases (faelle.js, and an engine's own checks) through a driver,
// times each case, and keeps what a case found before it broke off.
// SEITE_FAELLE=REGEX runs the cases whose name it finds; a case that needs
// what the driver cannot do is named as skipped, with the reason.
//
// ---- The driver ------------------------------------------------------------------------
// Two implement it: treiber_playwright.js (chromium, firefox) and
// treiber_webdriver.js (webkit, over classic WebDriver).
//   engine, version    the engine's name (chromium, firefox, webkit) and version
//   can                the set of what it can beyond the common methods:
//                        printMedia  the page shown as printed (page.emulatePrint)
//                        keyRepeat   a key held down sends repeats (page.down twice)
//                        mobile      open({ mobile: true }) as a phone's browser: the
//                                    page's viewport meta applies, taps are touches
//                        fontSize    open({ fontSize: 32 }): the browser's font size
//                                    in px, 32 for 200 %
//                        forcedColors  t.emulateForcedColors(on): Windows' high contrast
//   open(options)      a page for one case, opened: options.page ("ohne" or
//                      "mit", the build without or with the pauses), viewport
//                      ({ width, height }, else 1280 x 720), init (functions,
//                      or [function, argument], run before the page's own
//                      script). Without options.page a blank tab.
//   close()            the browser closed
// A page (one tab):
//   address            the address the page file was opened at, without a fragment
//   goto(url), reload()  navigation, back when the document has loaded
//   click(css)         a click on the element, once it is there to be used
//   focus(css)         the element given the focus
//   clickAt(x, y)      a press of the mouse at a point of the viewport, as a tap
//   fill(css, text)    the field's text replaced by text, put in whole
//   press(keys)        keys to the element in focus, as "Enter", "Shift+Tab", "Control+z"
//   typeKeys(text)     text to the element in focus, key by key
//   down(key), up(key) a key held down, let go
//   evaluate(f, arg)   f(arg) in the page, its promise awaited, the result as JSON;
//                      a text instead of f runs as a script, for nothing back
//   waitFor(what, f, arg, s)  until f(arg) in the page is true, for at most s
//                      seconds (30 unless given); else throws, naming what
//   sleep(ms)
//   viewport(size)     the page's viewport; where the window cannot be that
//                      narrow, the page opens anew in a frame that size,
//                      which may keep its storage apart from the window's:
//                      a case must not count on the run or the storage so far
//   download(css)      a click on the element and the file the page saves: { name, data }
//   load(file)         a file to the page as its button gives one: { name, data }, or a path
//   clipboard()        the text on the clipboard
//   paste(text)        text put on the clipboard and pasted by Control+V into
//                      the element in focus
//   emulatePrint(on)   the page as printed, or as on screen (needs printMedia)
//   clearStorage()     the page's storage emptied, wherever the tab kept it
//   newPage(options)   another tab of the same browser and storage, as open()
//                      opens it; its problems count with this page's
//   problems()         { errors, refused }: the page's errors, console errors
//                      and dialogs, and what its content security policy
//                      refused, from all tabs of the case, also before a reload
//   close()            the tab closed
"use strict";
const { PageSilent } = require("./pruefen");

// Why a case cannot run with this driver, or null if it can: only names
// the one engine it runs in, needs what the driver must be able to do.
function skipReason(driver, c) {
  if (c.only && c.only !== driver.engine) {
    return `only in ${c.only}`;
  }
  const missing = (c.needs || []).filter((n) => !driver.can.has(n));
  return missing.length ? `needs ${missing.join(", ")}, which the ${driver.engine} driver lacks` : null;
}

// ---- The walk -------------------------------------------------------------------------
// Each case runs as runCase(driver, c, fails), or an engine's own check as
// c.alone(driver, fails): both add what they find to fails, so that a case
// that throws keeps it. The number of cases that failed.
async function runCases(driver, cases, runCase) {
  const chosen = new RegExp(process.env.SEITE_FAELLE || "");  // some of the table, by name
  const picked = cases.filter((c) => chosen.test(c.name));
  const started = Date.now();
  let ran = 0, skipped = 0;
  const failed = [];  // each failed case's name with its first finding
  for (const [i, c] of picked.entries()) {
    const reason = skipReason(driver, c);
    if (reason) {
      console.log(`skip ${c.name} (${reason})`);
      skipped++;
      continue;
    }
    const fails = [];
    let silent = false;
    const start = Date.now();
    try {
      await (c.alone ? c.alone(driver, fails) : runCase(driver, c, fails));
    } catch (e) {
      fails.push(String(e && e.message || e).split("\n")[0]);
      silent = e instanceof PageSilent;
    }
    console.log(`${fails.length ? "FAIL" : "ok  "} ${c.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
    for (const f of fails) {
      console.log(`     ${f}`);
    }
    ran++;
    if (fails.length) {
      failed.push(`${c.name}: ${fails[0]}`);
    }
    // A page that writes nothing would let every further case wait out
    // its time: this one has named the fault.
    if (silent) {
      console.log(`stop: the page writes nothing; the ${picked.length - i - 1} case(s) after this one are not run`);
      break;
    }
  }
  // The failures once more at the end, where a log cut short still shows them.
  for (const f of failed) {
    console.log(`failed: ${f}`);
  }
  const left = cases.length - picked.length;
  console.log(`browser (${driver.engine}): ${ran} case(s), ${failed.length} failure(s), ${skipped} skipped` +
              (left ? `, ${left} not chosen by SEITE_FAELLE` : "") + ` (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  return failed.length;
}

module.exports = { runCases, skipReason };
