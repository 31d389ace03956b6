// The driver of laeufer.js over classic WebDriver (WebKitWebDriver with
// WebKitGTK's MiniBrowser, see webkit.js): one session for the whole run,
// its first window for each case's page, a window of its own for a second
// tab.
// Classic WebDriver runs no script before the page's own and passes on no
// console messages: each page opens as a copy with inline scripts right
// after its content security policy, a probe (sonden.PROBE) that collects
// errors, console errors and the policy's reports, then what the case puts
// in before the page. MiniBrowser's window is never narrower than 447 px:
// a narrower viewport is a frame that size on a page of its own.
"use strict";
const { savedFile, POLICY, scriptSrc, hash } = require("./pruefen");
const { PROBE, usable, storageCleared } = require("./sonden");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { pathToFileURL } = require("url");

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const DEFAULT_SIZE = { width: 1280, height: 720 };  // Playwright's
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- The protocol ---------------------------------------------------------------------------
// A command to the driver at base; an error it answers with is thrown.
async function call(base, method, where, body) {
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

// Until the driver at base answers, for at most s seconds.
async function ready(base, s) {
  for (const end = Date.now() + s * 1000; ; await sleep(100)) {
    try {
      return await call(base, "GET", "/status");
    } catch (e) {
      if (Date.now() > end) {
        throw new Error(`the driver at ${base} does not answer: ${e.message}`);
      }
    }
  }
}

// The keys of press() and down() by their names in Playwright's words, as
// WebDriver's code points; any other key is its character.
const KEYS = {
  Enter: "\uE007", Tab: "\uE004", Backspace: "\uE003", Escape: "\uE00C", Space: "\uE00D", Delete: "\uE017",
  Shift: "\uE008", Control: "\uE009", Alt: "\uE00A", Meta: "\uE03D",
  PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010", Home: "\uE011",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
};
const key = (name) => KEYS[name] || name;

// ---- The page's copy ------------------------------------------------------------------------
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

// The page with scripts (their texts) as inline scripts right after its
// policy, before its own. Under a policy that lists hashes of the inline
// scripts, theirs are added there; under 'unsafe-inline' none may be, as
// a hash would switch 'unsafe-inline' off.
function withScripts(html, scripts) {
  const sources = scriptSrc(html);
  if (sources.some((s) => s.startsWith("'sha256-"))) {
    html = withScriptSrc(html, (list) => [...list, ...scripts.map(hash)]);
  } else if (!sources.includes("'unsafe-inline'")) {
    throw new Error(`the policy lets no inline script run: ${sources.join(" ")}`);
  }
  const at = POLICY.exec(html);
  const end = at.index + at[0].length;
  return `${html.slice(0, end)}${scripts.map((s) => `\n<script>${s}</script>`).join("")}${html.slice(end)}`;
}

// A function for before the page, or [function, argument], as a script's text.
function initScript(i) {
  const [f, arg] = Array.isArray(i) ? i : [i];
  return `(${f})(${JSON.stringify(arg === undefined ? null : arg)});`;
}

// ---- Run in the page ------------------------------------------------------------------------
// What the probe collected so far, taken out of the page; a page without
// the probe says so, unless it is a blank one.
function probeCollected() {
  if (!Array.isArray(window.sonde)) {
    return location.protocol === "about:" ? [] : [`the probe is missing in ${location.href}`];
  }
  return window.sonde.splice(0);
}

// Whether a usable element (sonden.usable) can take a click: if it is
// not whole in view or something lies over its middle, it is scrolled to
// the middle of the window first, as Playwright does and a user would:
// WebDriver would click it at the window's edge, or under the table's
// sticky header row. Like Playwright, it waits for the element to stand
// still: it is ready once two looks in a row find it where it was, as a
// change just made may still move the page under it.
function readyToClick(css) {
  const e = document.querySelector(css);
  if (!e) {
    return false;
  }
  const r = e.getBoundingClientRect();
  const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth || !top || !(top === e || e.contains(top))) {
    e.scrollIntoView({ block: "center", inline: "center", behavior: "instant" });
    window.treiberZiel = null;
    return false;
  }
  const hier = [css, r.left, r.top, r.width, r.height].join(" ");
  const still = window.treiberZiel === hier;
  window.treiberZiel = hier;
  return still;
}

// A control of the driver's own, for a moment: a field for what the
// clipboard holds, a button that puts text there. It keeps the element
// in focus and its selection to give them back, and moves the focus
// without a scroll: the page must stay where it was.
function helperIn(kind) {
  const prev = document.activeElement;
  const e = document.createElement(kind);
  e.id = "treiber-hilfe";
  e.style.cssText = "position: fixed; left: 0; top: 0; width: 80px; height: 40px; z-index: 2147483647; opacity: 0.01";
  window.treiberHilfe = { prev, sel: prev && "selectionStart" in prev ? [prev.selectionStart, prev.selectionEnd] : null, got: null };
  if (kind === "textarea") {
    e.addEventListener("paste", (ev) => {
      treiberHilfe.got = { text: ev.clipboardData.getData("text/plain") };
      ev.preventDefault();
    });
  }
  document.body.append(e);
  if (kind === "textarea") {
    e.focus({ preventScroll: true });
  }
}

function helperGone() {
  const h = window.treiberHilfe;
  document.getElementById("treiber-hilfe").remove();
  if (h.prev && h.prev !== document.body) {
    h.prev.focus({ preventScroll: true });
    if (h.sel) {
      h.prev.setSelectionRange(h.sel[0], h.sel[1]);
    }
  } else {
    document.activeElement.blur();
  }
  return h.got;
}

function helperWrites(text) {
  document.getElementById("treiber-hilfe").addEventListener("click", () => {
    navigator.clipboard.writeText(text).then(() => { treiberHilfe.got = { text }; },
                                             (e) => { treiberHilfe.got = { error: String(e) }; });
  });
}

// ---- A tab ------------------------------------------------------------------------------
// A window of the session; with a frame, the page in it. The tabs of one
// case share a record of what went wrong in them.
class Tab {
  constructor(driver, handle, record) {
    this.driver = driver;
    this.handle = handle;
    this.record = record;
    this.address = null;
    this.framed = false;
    this.opened = null;  // what the tab opened: { page, init }
    this.size = DEFAULT_SIZE;  // the viewport it asked for
    this.visited = false;  // whether its window shows a page of this case
    record.tabs.push(this);
  }

  // Commands go to this tab's window, in its frame if it has one.
  async enter() {
    const d = this.driver;
    if (d.at === this) {
      return;
    }
    if (d.atWindow !== this.handle) {
      await d.command("POST", "/window", { handle: this.handle });
      d.atWindow = this.handle;
    } else {
      await d.command("POST", "/frame", { id: null });
    }
    if (this.framed) {
      await d.command("POST", "/frame", { id: { [ELEMENT]: await d.element("iframe") } });
    }
    d.at = this;
  }

  async command(method, where, body) {
    await this.enter();
    return this.driver.command(method, where, body);
  }

  async element(css) {
    await this.enter();
    return this.driver.element(css);
  }

  // f() run in the window's own document, outside the frame if there is one.
  async inWindow(f) {
    await this.enter();
    if (this.framed) {
      await this.driver.command("POST", "/frame", { id: null });
      this.driver.at = null;
    }
    return this.driver.command("POST", "/execute/sync", { script: `return (${f})();`, args: [] });
  }

  // The page file (ohne, mit) with the scripts before its own, at the
  // viewport's size, in a frame where the window cannot be that narrow.
  async show(page, init, size) {
    await this.takeProbe();
    const copy = this.driver.copy(page, init);
    this.opened = { page, init };
    this.address = copy.href;
    const wanted = this.size = size || DEFAULT_SIZE;
    this.framed = false;
    this.driver.at = null;
    const fits = await this.driver.sizeWindow(this, wanted);
    await this.navigate("/url", { url: fits ? copy.href : this.driver.frame(copy.file, wanted) });
    if (!fits) {
      await this.frameFocus(wanted);
    }
    this.framed = !fits;
    this.visited = true;
    this.driver.at = null;
  }

  // The frame takes the focus, and with it keys and the next click, from a
  // click alone: one near its top left corner, beside the page's content.
  async frameFocus(size) {
    const origin = { [ELEMENT]: await this.element("iframe") };
    await this.command("POST", "/actions", { actions: [{ type: "pointer", id: "maus", parameters: { pointerType: "mouse" }, actions: [
      { type: "pointerMove", origin, x: 2 - Math.floor(size.width / 2), y: 2 - Math.floor(size.height / 2) },
      { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }] });
  }

  async takeProbe() {
    if (!this.visited) {
      return;
    }
    const got = await this.evaluate(probeCollected).catch(() => []);
    for (const g of got) {
      const refused = /^refused by the policy: (.*)$/.exec(g);
      (refused ? this.record.refused : this.record.errors).push(refused ? refused[1] : g);
    }
  }

  async goto(url) {
    await this.takeProbe();
    this.framed = false;
    this.driver.at = null;
    await this.navigate("/url", { url });
    this.visited = true;
  }

  async reload() {
    await this.takeProbe();
    await this.navigate("/refresh", {});
  }

  // A navigation that has come through: on a loaded machine WebKit's
  // driver may answer while the window still holds the old document (a
  // case's window is often the one the case before used), so that the old
  // document is marked and the new one waited for. A new fragment alone
  // keeps the document.
  async navigate(command, body) {
    const ohne = (u) => u.replace(/#.*$/, "");
    const vorher = await this.inWindow(() => { window.treiberAlt = true; return location.href; }).catch(() => null);
    const marked = vorher !== null && !(body.url && body.url.includes("#") && ohne(body.url) === ohne(vorher));
    await this.command("POST", command, body);
    this.driver.at = null;
    for (const end = Date.now() + 15000; marked; await sleep(50)) {
      const fresh = await this.inWindow(() => !window.treiberAlt && document.readyState === "complete").catch(() => false);
      this.driver.at = null;
      if (fresh) {
        break;
      }
      if (Date.now() > end) {
        throw new Error(`waited 15 s for the window to show the new document after ${command}`);
      }
    }
  }

  // As Playwright's click: once the element is there, shown and enabled.
  // A click that something else took names what lay over the element.
  async click(css) {
    await this.waitFor(`${css} to be usable`, usable, css);
    // What lies over it then is named by the click's refusal below.
    await this.waitFor(`${css} to stand still in view`, readyToClick, css, 5).catch(() => {});
    await this.command("POST", `/element/${await this.element(css)}/click`, {}).catch(async (e) => {
      const over = await this.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        const o = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return `at ${Math.round(r.left)},${Math.round(r.top)} in ${innerWidth} x ${innerHeight}: ${o ? o.outerHTML.slice(0, 100) : "nothing"}`;
      }, css).catch(() => "");
      throw new Error(`${css}: ${e.message} ${over}`);
    });
  }

  focus(css) {
    return this.evaluate((s) => document.querySelector(s).focus(), css);
  }

  // A press of the mouse at a point of the page's viewport; in a frame the
  // point is the frame's, moved by where the frame stands in the window.
  async clickAt(x, y) {
    let dx = 0, dy = 0;
    if (this.framed) {
      const r = await this.inWindow(() => {
        const f = document.querySelector("iframe").getBoundingClientRect();
        return [f.left, f.top];
      });
      [dx, dy] = r;
      this.driver.at = null;
      await this.driver.command("POST", "/actions", { actions: [{ type: "pointer", id: "maus", parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", origin: "viewport", x: Math.round(x + dx), y: Math.round(y + dy) },
          { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }] });
      return;
    }
    await this.command("POST", "/actions", { actions: [{ type: "pointer", id: "maus", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y) },
        { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }] });
  }

  // The field emptied, then the text sent to it; a line end is the Enter
  // key, which a text area takes as one.
  async fill(css, text) {
    await this.waitFor(`${css} to be usable`, usable, css);
    const e = await this.element(css);
    await this.command("POST", `/element/${e}/clear`, {});
    if (text !== "") {
      await this.command("POST", `/element/${e}/value`, { text: text.replace(/\r\n?|\n/g, KEYS.Enter) });
    }
  }

  keyActions(actions) {
    return this.command("POST", "/actions", { actions: [{ type: "key", id: "tastatur", actions }] });
  }

  press(keys) {
    const k = keys.split("+").map(key);
    return this.keyActions([...k.map((value) => ({ type: "keyDown", value })),
                            ...k.reverse().map((value) => ({ type: "keyUp", value }))]);
  }

  typeKeys(text) {
    return this.keyActions([...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]));
  }

  down(k) {
    return this.keyActions([{ type: "keyDown", value: key(k) }]);
  }

  up(k) {
    return this.keyActions([{ type: "keyUp", value: key(k) }]);
  }

  // The function's promise awaited in the page; what it throws comes back
  // as an error here.
  async evaluate(f, arg) {
    if (typeof f === "string") {
      await this.command("POST", "/execute/sync", { script: f, args: [] });
      return undefined;
    }
    const script = "const done = arguments[1]; Promise.resolve().then(() => (" + f + ")(arguments[0]))" +
      ".then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));";
    const r = await this.command("POST", "/execute/async", { script, args: [arg === undefined ? null : arg] });
    if (r.error) {
      throw new Error(`in the page: ${r.error}`);
    }
    return r.value;
  }

  async waitFor(what, f, arg, s = 30) {
    for (const end = Date.now() + s * 1000; ; await sleep(50)) {
      if (await this.evaluate(f, arg)) {
        return;
      }
      if (Date.now() > end) {
        throw new Error(`waited ${s} s for ${what}`);
      }
    }
  }

  sleep(ms) {
    return sleep(ms);
  }

  async viewport(size) {
    if (!this.framed && await this.driver.sizeWindow(this, size)) {
      this.size = size;
      return;
    }
    await this.show(this.opened.page, this.opened.init, size);
  }

  // MiniBrowser saves a download in HOME by itself and keeps an
  // unfinished one as a .wkdownload file. It lists each one below the
  // page, which leaves the page less of the window: the window grows back
  // to the viewport's size.
  async download(css) {
    const file = await savedFile(this.driver.downloads, ".wkdownload", () => this.click(css), `clicking ${css}`);
    this.driver.listed++;
    await this.driver.sizeWindow(this, this.framed ? DEFAULT_SIZE : this.size);
    return file;
  }

  // The file field takes a path as the keys sent to it.
  async load(file) {
    let where = file;
    if (typeof file !== "string") {
      const folder = fs.mkdtempSync(path.join(this.driver.temp, "datei-"));
      where = path.join(folder, file.name);
      fs.writeFileSync(where, file.data);
    }
    await this.command("POST", `/element/${await this.element("#datei")}/value`, { text: where });
  }

  // A script may not read the clipboard: it is pasted by Control+V into a
  // field of the driver's own, which takes what the paste brings.
  async clipboard() {
    await this.evaluate(helperIn, "textarea");
    await this.press("Control+v");
    await this.waitFor("the paste into the driver's field", () => window.treiberHilfe.got !== null, null, 5).catch(() => {});
    const got = await this.evaluate(helperGone);
    if (!got) {
      throw new Error("the clipboard could not be read");
    }
    return got.text;
  }

  // Nor may a script write to it but from a click: the driver's button
  // puts the text there when clicked.
  async paste(text) {
    await this.evaluate(helperIn, "button");
    await this.evaluate(helperWrites, text);
    await this.command("POST", `/element/${await this.element("#treiber-hilfe")}/click`, {});
    await this.waitFor("the text on the clipboard", () => window.treiberHilfe.got !== null, null, 5).catch(() => {});
    const got = await this.evaluate(helperGone);
    if (!got || got.error) {
      throw new Error(`the clipboard could not be written: ${got ? got.error : "no answer"}`);
    }
    await this.press("Control+v");
  }

  emulatePrint() {
    throw new Error("WebDriver cannot show the page as printed");
  }

  newPage(options) {
    return this.driver.tab(options, this.record);
  }

  // In a frame the page's storage is kept apart from the window's: both
  // are emptied.
  async clearStorage() {
    await this.evaluate(storageCleared);
    if (this.framed) {
      await this.inWindow(storageCleared);
    }
  }

  // An open dialog counts as an error, and is dismissed.
  async problems() {
    for (const t of this.record.tabs) {
      const text = await t.command("GET", "/alert/text").catch(() => null);
      if (text !== null) {
        this.record.errors.push(`dialog: ${text}`);
        await t.command("POST", "/alert/dismiss", {}).catch(() => {});
      }
      await t.takeProbe();
    }
    return { errors: [...this.record.errors], refused: [...this.record.refused] };
  }

  // The first window stays for the next case; keys still held are let go.
  async close() {
    const d = this.driver;
    this.record.tabs.splice(this.record.tabs.indexOf(this), 1);
    await this.command("POST", "/alert/dismiss", {}).catch(() => {});
    await this.command("DELETE", "/actions").catch(() => {});
    if (this.handle === d.first) {
      await d.command("POST", "/frame", { id: null }).catch(() => {});
      d.at = null;
      return;
    }
    await this.command("DELETE", "/window");
    d.at = null;
    d.atWindow = null;
  }
}

// ---- The driver -------------------------------------------------------------------------
// The session at base (its id, engine and version); pages: the page files
// by name (ohne, mit); scripts: texts to run first in every page copy (the
// probe); temp: a folder for the copies and the files given to the page;
// downloads: where the browser saves.
async function webdriverDriver({ base, session, engine, version, pages, scripts, temp, downloads }) {
  const command = (method, where, body) => call(base, method, `/session/${session}${where}`, body);
  const html = Object.fromEntries(Object.entries(pages).map(([k, f]) => [k, fs.readFileSync(f, "utf8")]));
  const copies = new Map();
  let narrowest = 0;  // the window is never narrower than this

  const driver = {
    engine, version, temp, downloads, command,
    can: new Set(),
    first: await command("GET", "/window"),
    at: null, atWindow: null,
    listed: 0,  // downloads listed in the first window

    async element(css) {
      return (await command("POST", "/element", { using: "css selector", value: css }))[ELEMENT];
    },

    // The copy of a page file with the probe and init's scripts, written once.
    copy(page, init = []) {
      const text = withScripts(html[page], [...scripts, ...init.map(initScript)]);
      const name = `seite-${page}-${crypto.createHash("sha256").update(text).digest("hex").slice(0, 12)}.html`;
      const file = path.join(temp, name);
      if (!copies.has(name)) {
        fs.writeFileSync(file, text);
        copies.set(name, pathToFileURL(file).href);
      }
      return { file: name, href: copies.get(name) };
    },

    // A page of its own holding the copy in a frame of that size.
    frame(copy, { width, height }) {
      const file = path.join(temp, `rahmen-${width}x${height}-${copy}`);
      fs.writeFileSync(file, `<!doctype html><meta charset="utf-8"><title>${width} px</title>\n` +
                       `<iframe src="${copy}" style="width: ${width}px; height: ${height}px; border: 0"></iframe>\n`);
      return pathToFileURL(file).href;
    },

    // The window sized for a viewport of that size, from the size of its
    // parts around the page as they are now (a download's list below the
    // page takes some of the window); false where it cannot be that narrow
    // (then it has the default size).
    async sizeWindow(tab, size) {
      if (size.width < narrowest) {
        await driver.sizeWindow(tab, DEFAULT_SIZE);
        return false;
      }
      const now = () => tab.inWindow(() => [innerWidth, innerHeight, outerWidth, outerHeight]);
      // A loaded machine shows the old size for a while after a resize:
      // the page is asked again, for up to 2 s, until it has the size.
      const resized = async () => {
        for (const end = Date.now() + 2000; ; await sleep(50)) {
          const v = await now();
          if ((v[0] === size.width && v[1] === size.height) || Date.now() > end) {
            return v;
          }
        }
      };
      let [w, h, ow, oh] = await now();
      for (let tries = 0; (w !== size.width || h !== size.height) && tries < 3; tries++) {
        await tab.command("POST", "/window/rect", { width: size.width + ow - w, height: size.height + oh - h });
        [w, h, ow, oh] = await resized();
        // Narrower than the window can be; the default size it must reach.
        if (w > size.width && size !== DEFAULT_SIZE) {
          narrowest = w;
          return driver.sizeWindow(tab, size);
        }
      }
      if (w !== size.width || h !== size.height) {
        throw new Error(`the window gives a viewport of ${w} x ${h} for ${size.width} x ${size.height}`);
      }
      return true;
    },

    open(options = {}) {
      return driver.tab(options, { tabs: [], errors: [], refused: [] });
    },

    // The first window for a case's page, a new one for its second tab.
    // A first window that lists downloads gives way to a new one, which
    // lists none.
    async tab(options = {}, record) {
      const fresh = record.tabs.length > 0;
      if (!fresh && driver.listed > 0) {
        const next = (await command("POST", "/window/new", { type: "window" })).handle;
        await command("POST", "/window", { handle: driver.first });
        await command("DELETE", "/window");
        await command("POST", "/window", { handle: next });
        driver.first = driver.atWindow = next;
        driver.at = null;
        driver.listed = 0;
      }
      // A second tab as a window of its own: MiniBrowser draws no frame for
      // a tab in the background, so its page would never get ready.
      const handle = fresh ? (await command("POST", "/window/new", { type: "window" })).handle : driver.first;
      const tab = new Tab(driver, handle, record);
      driver.at = null;
      if (options.page) {
        await tab.show(options.page, options.init, options.viewport);
      }
      return tab;
    },

    close: () => command("DELETE", "").catch(() => {}),
  };
  return driver;
}

module.exports = { call, ready, withScriptSrc, withScripts, webdriverDriver };
