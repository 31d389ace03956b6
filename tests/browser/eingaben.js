// What both browser test files give the page and the Linux program: the
// Linux program's run on an input, and the inputs the cases share.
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

module.exports = { reference, utf16le, lines, WHOLE };
