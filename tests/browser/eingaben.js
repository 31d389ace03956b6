// What both browser test files share: the Linux program's run on an input,
// the inputs the cases share, what the page shows of a run, and where it
// parts from the Linux program's.
"use strict";
const { spawnSync } = require("child_process");

// The Linux program on the same input: its standard output, the combined
// stream (2>&1) and its exit status.
function reference(linux, input) {
  const alone = spawnSync(linux, [], { input, maxBuffer: 1 << 28 });
  const both = spawnSync("sh", ["-c", '"$0" 2>&1', linux], { input, maxBuffer: 1 << 28 });
  return { out: alone.stdout.toString("latin1"), both: both.stdout.toString("latin1"), rc: alone.status };
}

function utf16le(text) {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, "utf16le")]);
}

function lines(list) {
  return Buffer.from(list.map((l) => l + "\n").join(""));
}

// A whole dialogue, one answer a line: values in all three blocks.
const WHOLE = ["v", "0", "h", "1", "0", "2", "0", "0", "0", "0", "j",
  "3", "4", "0", ...Array(11).fill("0"), "j", "5", "0", ...Array(17).fill("0"), "a"];

// Run in the page: its standard output (the text of #ausgabe without the
// typed lines and the hints), the combined stream as the page shows it, the
// status line, the hints, and what a probe in the page collected, if any.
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
           hints: [...a.querySelectorAll(".hinweis")].map((h) => h.textContent), probe: window.sonde };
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

module.exports = { reference, utf16le, lines, WHOLE, shown, firstDifference };
