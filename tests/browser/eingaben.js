// What the browser tests give the page, and what the page must show for
// it: inputs of the cases (faelle.js), and the Linux program's run on an
// input with what the page makes of it (the hints capped as the page caps
// them, the status line's sentence).
"use strict";
const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");

// ---- Inputs -------------------------------------------------------------------------------
function utf16le(text) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, "utf16le")]);
}

function lines(list) {
  return Buffer.from(list.map((l) => l + "\n").join(""));
}

// A whole dialogue, one answer a line: values in all three blocks.
const WHOLE = ["v", "0", "h", "1", "0", "2", "0", "0", "0", "0", "j",
  "3", "4", "0", ...Array(11).fill("0"), "j", "5", "0", ...Array(17).fill("0"), "a"];
// A value above 255 (Aux 7 and Aux 8) in the first slot; the deviations listed.
const ABOVE_255 = ["7 8 0", ...Array(5).fill("0"), "n", "w"];

// ---- The page's views ---------------------------------------------------------------------
// Its tabs by keyboard: [the key, the view whose tab has the focus, the view
// it leads to]. Either arrow key leads to the other view.
const TAB_KEYS = [
  ["ArrowRight", "dialog", "tabelle"],
  ["ArrowRight", "tabelle", "dialog"],
  ["ArrowLeft", "dialog", "tabelle"],
  ["ArrowLeft", "tabelle", "dialog"],
];

// A view shown as sonden.views tells it: its tab selected and reachable by
// Tab, its panel shown.
function viewShown(view) {
  const panel = { dialog: "dialog", tabelle: "tabellenansicht" }[view];
  return `selected ansicht-${view}; tabindex 0 ansicht-${view}; shown ${panel}`;
}

// ---- The Linux program on the same input ------------------------------------------
// Its standard output, the combined stream (2>&1) and its exit status.
function reference(linux, input) {
  const alone = spawnSync(linux, [], { input, maxBuffer: 1 << 28 });
  const both = spawnSync("sh", ["-c", '"$0" 2>&1', linux], { input, maxBuffer: 1 << 28 });
  return { out: alone.stdout.toString("latin1"), both: both.stdout.toString("latin1"), rc: alone.status };
}

// A reference older than a source file of the program may not print what
// the page's build of the same sources does: said plainly at the start, so
// that a failure is not explained away by a stale build (or the other way
// round). Null if it is not older.
function staleReference(linux) {
  const src = path.resolve(__dirname, "../../src");
  let built;
  try {
    built = fs.statSync(linux).mtimeMs;
  } catch (e) {
    return `the Linux reference ${linux} is missing: build it first (cmake --build build)`;
  }
  // Its sources: all but the other platforms' console layers and the page's window.
  const newer = fs.readdirSync(src).filter((f) => !/^(konsole_(web|windows)|fenster)\./.test(f))
    .filter((f) => fs.statSync(path.join(src, f)).mtimeMs > built);
  return newer.length === 0 ? null
    : `WARNING: the Linux reference ${linux} is older than src/${newer.join(", src/")}: ` +
      "rebuild it (cmake --build build), or its output may differ from what these sources print";
}

// ---- Hints as the transcript must show them ----------------------------------------
// From the combined stream: the first 1000 hints where they came; after
// that a hint is held back, and dropped (only counted) once standard output
// follows it, or when more than the last 10 are held at the end; one line
// counts the dropped ones where the first of them came, and the last held
// ones stay at the end.
const HINTS_SHOWN = 1000;
const HINTS_LAST = 10;
function isHint(line) {
  return line.startsWith("tastwerk: ");
}
function countLine(n) {
  return n === 1 ? "... und 1 weiterer Hinweis" : `... und ${n} weitere Hinweise`;
}
function capped(both) {
  if (both === "") {
    return "";
  }
  const all = both.split("\n");
  const tail = all.pop();  // after the last line end: nothing, or the final prompt
  const out = [];
  let hints = 0, held = [], dropped = 0, countAt = -1;
  const drop = (n) => {
    if (n > 0 && countAt < 0) {
      countAt = out.length;
    }
    dropped += n;
  };
  for (const l of all) {
    if (isHint(l) && ++hints > HINTS_SHOWN) {
      held.push(l);
      continue;
    }
    if (!isHint(l)) {
      drop(held.length);
      held = [];
    }
    out.push(l);
  }
  if (tail !== "") {
    drop(held.length);
    held = [];
  }
  drop(Math.max(0, held.length - HINTS_LAST));
  held = held.slice(-HINTS_LAST);
  if (dropped > 0) {
    out.splice(countAt, 0, countLine(dropped));
  }
  return [...out, ...held].join("\n") + "\n" + tail;
}
function cappedHints(both) {
  return capped(both).split("\n").filter((l) => isHint(l) || l.startsWith("... und "));
}

// ---- The status line ------------------------------------------------------------------
// The page's sentence for the Linux program's exit status.
function statusSentence(rc) {
  return rc === 0 ? "Das Programm ist beendet." : `Das Programm hat abgebrochen (Rückgabewert ${rc}).`;
}

module.exports = {
  utf16le, lines, WHOLE, ABOVE_255, TAB_KEYS, viewShown, reference, staleReference, isHint, countLine, capped, cappedHints, statusSentence,
};
