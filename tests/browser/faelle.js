// The browser tests' cases of the dialogue, the files, the table view and
// the result, written once for every engine against the driver interface
// of laeufer.js, with the steps of schritte.js; each input also goes to the
// Linux test build of the same sources, whose output the page must show.
// seite.js runs them in chromium and firefox, webkit.js in WebKit.
"use strict";
const eingaben = require("./eingaben");
const { utf16le, lines, WHOLE, ABOVE_255, TAB_KEYS, viewShown, isHint, countLine, capped, cappedHints } = eingaben;
const { expect, waits, policies } = require("./pruefen");
const sonden = require("./sonden");
const {
  shown, injectHandler, copyResultSelection, tableShown, tableHints, printProblems, headerHidden,
  columnWidths, watchLayoutShift, keysShown,
} = sonden;
const fs = require("fs");
const os = require("os");
const path = require("path");
const {
  spoken, SAVED, ABOVE_255_TABLE, BIG, BOM8, CVS, ELSEWHERE, FACTORY, FILES, KEYS_AT, MARKUP, NONE,
  NO_WASM, OUTPUTS, OUTPUT_NAMES, REACHED, REACHED_LINES, READ_END, READ_ERROR, SHORT, SLOTS,
  TABLE_FILES, TAPPED, answers, binary, box, charsOf, checked, clickTo, drop, echoed, entries,
  expectAccessible, expectAnswerFile, expectNarrow, expectResult, expectShown, expectTable, factory,
  lineDifference, listing, on, policyAndScripts, pressAtEnd, questionOf, reference,
  rowHiddenSettled, tableBrief, tableView, textOf, type, usable, valueOf, values, waitEchoed,
  waitPrompt, waitSelector, waitStatus, waitText, wuerfel,
} = require("./schritte");

// ---- The cases ------------------------------------------------------------------------
// input: the bytes the Linux program gets; run: what the user does in the
// page; typed: answers typed one a line after run (key by key with keys),
// which are then the input, the final wait ended by one key or by atEnd; check: more to look
// at afterwards. Runs typed in run end with one key at the final wait
// unless run says otherwise. Each case first waits for the page's first
// line, unless noRun: no run starts, so the page writes nothing. refused: the console errors and policy
// reports that the case causes on purpose. page: "mit" for the page with
// the pauses; viewport: its size; init: a function run before the page's
// own script. only: the one engine the case runs in; needs: what the
// driver must be able to do (laeufer.js names both; the runner says the
// case is skipped elsewhere).
const CASES = [
  {
    name: "whole dialogue typed answer by answer, focus in the input line, CV lines copied",
    run: async (t, fails) => {
      expect(fails, await t.evaluate(() => document.activeElement.id) === "eingabe",
             "the input line has no focus");
    },
    typed: WHOLE,
    keys: true,
    check: async (t, fails, ref) => {
      await t.click("#kopieren");
      const copied = await t.clipboard();
      const want = ref.out.split("\n").filter((l) => l.startsWith("In CV ")).join("\n") + "\n";
      expect(fails, copied === want, `copied ${JSON.stringify(copied.slice(0, 200))}`);
    },
  },
  {
    name: "the dialogue by the answer keys alone, 360 px: at each question the keys that answer it, named; an output's key adds to the input line, 0 and the answers send it; the focus never goes to the input line",
    viewport: { width: 360, height: 640 },
    input: lines(TAPPED.map((k) => k.join(" "))),
    run: async (t, fails) => {
      const key = (z) => `#antworttasten button[data-zeichen="${z}"]`;
      await t.evaluate(() => document.activeElement.blur());
      const keysAre = async (want, what) => {
        try {
          await t.waitFor(`the keys ${want}`, (w) => [...document.querySelectorAll("#antworttasten button")]
            .filter((b) => !b.hidden).map((b) => b.dataset.zeichen || "*").join("") === w, want, 5);
        } catch (e) {
          fails.push(`${what}: the keys shown are ${JSON.stringify((await t.evaluate(keysShown)).keys)}, want ${want}`);
          return false;
        }
        const k = await t.evaluate(keysShown);
        expect(fails, k.unnamed.length === 0, `${what}: keys without their name in view: ${k.unnamed.join(", ")}`);
        return true;
      };
      for (const [n, keys] of TAPPED.entries()) {
        if (!(await keysAre(KEYS_AT[questionOf(keys)], `answer ${n + 1}`))) {
          break;
        }
        for (const [k, z] of keys.entries()) {
          await t.click(key(z));
          if (k < keys.length - 1) {
            const line = await valueOf(t, "#eingabe");
            const want = keys.slice(0, k + 1).join(" ") + " ";
            expect(fails, line === want, `answer ${n + 1}: the keys ${keys.slice(0, k + 1).join(", ")} give ${JSON.stringify(line)}`);
          }
        }
        await waitEchoed(t, n + 1);
        expect(fails, await t.evaluate(() => document.activeElement.id) !== "eingabe",
               `answer ${n + 1}: the focus went to the input line`);
      }
      if (await keysAre(KEYS_AT.taste, "the final wait")) {
        await t.click(key(""));
      }
      const e = await echoed(t);
      expect(fails, e.join("|") === TAPPED.map((k) => k.join(" ")).join("|"), `echoed lines ${e.join("|")}`);
    },
  },
  {
    name: "the same answers on one line",
    typed: [WHOLE.join(" ")],
  },
  {
    name: "several lines pasted at once; the rest after the last line end stays in the field",
    input: lines(WHOLE),
    run: async (t, fails) => {
      await t.paste(WHOLE.slice(0, -1).join("\r\n") + "\r\na");
      expect(fails, await valueOf(t, "#eingabe") === "a", "the pasted rest is not in the field");
      await t.press("Enter");
      await pressAtEnd(t);
      const e = await echoed(t);
      expect(fails, e.join(" ") === WHOLE.join(" "), `echoed lines ${e.join("|")}`);
    },
  },
  ...[["", null], ["; 360 px wide, nothing scrolls sideways", { width: 360, height: 640 }]].map(([where, viewport]) => ({
    name: `a value above 255 with its hint after its line${where}`,
    typed: ABOVE_255,
    viewport,
    check: viewport && ((t, fails) => expectNarrow(t, fails, "after the run")),
  })),
  {
    // All eight lower outputs are 255, the most a CV holds; Aux 7 alone is 256.
    name: "255 and 256 listed: only the value above 255 flagged",
    typed: ["v h 1 2 3 4 5 6 0", "7 0", "0", "0", "0", "0", "n", "w"],
    check: async (t, fails) => {
      const flagged = await t.evaluate(() => [...document.querySelectorAll("#ergebnis tr[data-cv]")].map((r) =>
        `${r.querySelector(".wert").textContent}${r.querySelector(".zu-gross") ? " flagged" : ""}`));
      expect(fails, flagged.slice(0, 2).join(", ") === "255, 256 flagged", `the result shows ${flagged.join(", ")}`);
    },
  },
  {
    name: "\"J\" at a continuation question, and markup typed as an answer",
    typed: [MARKUP, ...SHORT.slice(0, 6), "J", "a"],
    check: async (t, fails) => {
      expect(fails, await t.evaluate(() => [...document.querySelectorAll("#ausgabe *")].every((x) => x.tagName === "SPAN")),
             "the answer became markup");
    },
  },
  {
    name: "file loaded: UTF-8 with a byte order mark; the transcript saved",
    input: Buffer.concat([BOM8, Buffer.from("v \u00e4 0\n0\n0\n0\n0\n0\nn\nw\n")]),
    file: "antworten.txt",
    check: async (t, fails, ref) => {
      const file = await t.download("#speichern");
      const saved = file.data.toString("latin1");
      expect(fails, file.name === SAVED.transcript, `saved as ${file.name}`);
      expect(fails, saved === capped(ref.both).replace(/\n/g, "\r\n"), `saved ${JSON.stringify(saved.slice(-200))}`);
      expect(fails, !(await usable(t, "#zurueck")), "Zurueck offered after a run from a file");
      expect(fails, !(await usable(t, "#antworten-speichern")), "answers offered for saving after a run from a file");
    },
  },
  {
    name: "file dropped: UTF-16 LE with CR LF; dragover and drop cancelled",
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
    check: async (t, fails, ref) => {
      expect(fails, await t.evaluate(() => [...document.querySelectorAll("#ausgabe *")].every((x) => x.tagName === "SPAN")),
             "the file's words became markup");
      expect(fails, ref.both.includes(`"${MARKUP}"`), "the reference has no hint on the word");
    },
  },
  {
    name: "an injected inline handler does not run and is reported; each page's policy names its own scripts",
    // The trusted types refuse the handler's text, as Chromium's console,
    // Firefox's console and the policy's report say it.
    refused: /This document requires 'TrustedScript' assignment|blocked assigning to an injection sink|^require-trusted-types-for trusted-types-sink$/,
    run: async (t, fails) => {
      const seen = await t.evaluate(injectHandler);
      expect(fails, !seen.ran, "the injected handler ran");
      expect(fails, seen.violation === "require-trusted-types-for elsewhere", `violation reported: ${seen.violation}`);
    },
    typed: SHORT,
    check: async (t, fails) => {
      const [ohne, mit] = [policyAndScripts(FILES.ohnePause), policyAndScripts(FILES.mitPause)];
      for (const p of [ohne, mit]) {
        expect(fails, p.policy.length === 1, `${p.name}: ${p.policy.length} policies`);
        expect(fails, p.sources.join(" ") === [...p.hashes, "'wasm-unsafe-eval'"].join(" "),
               `${p.name}: script-src ${p.sources.join(" ")}, its scripts ${p.hashes.join(" ")}`);
        expect(fails, p.styles.length === 1 && p.directives.get("style-src") === p.styles[0],
               `${p.name}: style-src ${p.directives.get("style-src")}, its style ${p.styles.join(" ")}`);
        expect(fails, p.directives.get("require-trusted-types-for") === "'script'" &&
               p.directives.get("trusted-types") === "'none'",
               `${p.name}: no trusted types in ${p.policy[0] && p.policy[0][1]}`);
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
    name: "binary file: the first 1000 hints, the rest counted, the last ones and the final message; 360 px wide",
    input: binary(256 * 1024),
    file: "binaer.bin",
    viewport: { width: 360, height: 640 },
    check: async (t, fails, ref, seen) => {
      const want = cappedHints(ref.both);
      const counted = want.find((h) => h.startsWith("... und "));
      expect(fails, counted && Number(counted.split(" ")[2]) > 1 && want[want.length - 1] === READ_END,
             `the reference's hints end ${JSON.stringify(want.slice(-2))}, counted: ${counted}`);
      expect(fails, seen.hints.join("\n") === want.join("\n"),
             `hints shown: ${seen.hints.length}, ${lineDifference(seen.hints.join("\n"), want.join("\n"))}`);
      const width = await t.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      expect(fails, width[0] <= width[1], `the page is ${width[0]} px wide at ${width[1]} px`);
    },
  },
  {
    name: "the pauses last about 2 s each",
    page: "mit",
    run: async (t, fails) => {
      await waitText(t, "Die Zuordnung beginnt nun.");
      const times = await t.evaluate(() => window.zeiten);
      for (const [from, to] of [["legende", "anleitung"], ["anleitung", "beginn"]]) {
        const s = (times[to] - times[from]) / 1000;
        expect(fails, s >= 1.95 && s <= 5, `pause before ${to}: ${s.toFixed(3)} s`);
      }
    },
    typed: SHORT,
  },
  {
    name: "one fresh key ends the final wait; lines typed ahead during a pause do not",
    page: "mit",
    run: async (t) => {
      await waitText(t, "Tastwerk fuer ESU");
    },
    typed: [...SHORT, "v"],
    atEnd: async (t, fails) => {
      await t.sleep(300);
      expect(fails, await textOf(t, "#status") === "", "a line typed ahead ended the wait");
      await t.press("Shift");
      await t.sleep(100);
      expect(fails, await textOf(t, "#status") === "", "Shift alone ended the wait");
      await t.press("Enter");
    },
  },
  {
    name: "Neu beginnen during a pause: the old run writes nothing more",
    page: "mit",
    run: async (t) => {
      await waitText(t, "Tastwerk fuer ESU");
      await t.click("#neu");
    },
    typed: SHORT,  // typed ahead, during the new run's pauses
  },
  {
    name: "Neu beginnen in the middle of a dialogue, by keyboard: a clean start",
    input: lines(WHOLE),
    run: async (t, fails) => {
      await type(t, ["v h 1 2 0", "3 0", "0 0 0 0", "j", "7"]);
      let tabs = 0;
      while (tabs < 20 && await t.evaluate(() => document.activeElement.id) !== "neu") {
        await t.press("Tab");
        tabs++;
      }
      expect(fails, await t.evaluate(() => document.activeElement.id) === "neu",
             "Tab does not lead from the input line to Neu beginnen");
      await t.press("Enter");
      await t.waitFor("a clean transcript", () => document.getElementById("ausgabe").querySelectorAll(".eingabe").length === 0);
      await type(t, WHOLE);
      await pressAtEnd(t);
    },
  },
  // ---- The table view --------------------------------------------------------------
  {
    name: "table round trip: 20 assignments clicked (6 outside chromium), each saved and run by the Linux program, with #nur-abweichende off and on",
    run: async (t, fails) => {
      await tableView(t);
      await expectTable(t, fails, FACTORY, factory(), "at first");
      const named = await t.evaluate(() => [...document.querySelectorAll("#tabelle tbody tr[data-cv] input[type=checkbox][data-zeichen]")]
        .map((x) => [x.closest("tr").dataset.cv, x.dataset.zeichen, x.getAttribute("aria-label")]));
      const misnamed = named.filter(([cv, z, label]) =>
        label !== `${spoken(SLOTS[CVS.indexOf(Number(cv))])}: ${OUTPUT_NAMES[OUTPUTS.indexOf(z)]}`);
      expect(fails, named.length === 360 && misnamed.length === 0,
             `${named.length} boxes, misnamed: ${JSON.stringify(misnamed.slice(0, 3))}`);
      const rand = wuerfel(20261215);
      let now = FACTORY, nur = false;
      // Twenty in chromium; in the others, whose clicks and downloads are
      // slower round trips, the first six, which reach every kind of start.
      const rounds = t.driver.engine === "chromium" ? 20 : 6;
      for (let i = 0; i < rounds && fails.length === 0; i++) {
        // From Alles aus, from Werkseinstellung, or from the last one.
        let from = now;
        if (i % 3 === 0) {
          await t.click("#alles-aus");
          from = NONE;
        } else if (i % 3 === 1) {
          await t.click("#werkseinstellung");
          from = FACTORY;
        }
        const next = [...from];
        if (i === 4) {
          next[rand(36)] = OUTPUTS;  // all ten: 1023
        }
        for (let k = i === 1 ? 0 : 1 + rand(8); k > 0; k--) {
          const s = rand(36), z = OUTPUTS[rand(10)];
          next[s] = next[s].includes(z) ? next[s].replace(z, "") : next[s] + z;
        }
        await clickTo(t, from, next);
        now = next;
        const vals = values(now);
        const what = `assignment ${i + 1}`;
        await expectTable(t, fails, now, vals, what);
        // The switch as it stands, then the other way.
        for (let step = 0; step < 2; step++) {
          if (step === 1) {
            await t.click("#nur-abweichende");
            nur = !nur;
          }
          const label = `${what}, nur abweichende ${nur ? "on" : "off"}`;
          const saved = await t.download("#antworten-speichern");
          expectAnswerFile(fails, saved, nur ? "w" : "a", label);
          const run = reference(saved.data);
          const all = nur ? reference(Buffer.from(saved.data.toString("latin1").replace(/w(\s*)$/, "a$1"), "latin1")) : run;
          const listed = new Map(listing(all.out) || []);
          expect(fails, run.rc === 0 && listed.size === 36 && [...vals].every(([cv, v]) => listed.get(cv) === v),
                 `${label}: the saved answers give ${JSON.stringify([...listed])} (status ${run.rc})`);
          await expectResult(t, fails, run.out, label);
        }
      }
    },
  },
  {
    name: "the table, the view and nur abweichende kept over a reload",
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ELSEWHERE);
      await t.click("#nur-abweichende");
      const vals = values(ELSEWHERE);
      await expectTable(t, fails, ELSEWHERE, vals, "before the reload");
      expect(fails, await checked(t, "#nur-abweichende"), "before the reload: nur abweichende is off");
      await t.reload();
      await waitSelector(t, "#tabelle tbody tr[data-cv]", { attached: true });
      const now = await t.evaluate(sonden.views);
      expect(fails, now === viewShown("tabelle"), `after the reload: ${now}`);
      expect(fails, await checked(t, "#nur-abweichende"), "after the reload: nur abweichende is off");
      await expectTable(t, fails, ELSEWHERE, vals, "after the reload");
      await expectResult(t, fails, reference(lines(answers(ELSEWHERE, "w"))).out, "after the reload");
    },
  },
  {
    name: "the tabs by keyboard: an arrow key on the tab in focus shows the other view, and the focus follows",
    run: async (t, fails) => {
      await t.focus("#ansicht-dialog");
      for (const [key, from, to] of TAB_KEYS) {
        await t.press(key);
        const now = await t.evaluate(sonden.views);
        const focus = await t.evaluate(() => document.activeElement.id);
        expect(fails, now === viewShown(to) && focus === `ansicht-${to}`, `${key} on ${from}: ${now}; focus on ${focus}`);
      }
    },
  },
  {
    name: "a typed dialogue taken into the table at its final wait: its slots, the ones not reached cleared",
    input: lines(REACHED_LINES),
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ELSEWHERE);
      await t.click("#ansicht-dialog");
      await t.focus("#eingabe");
      expect(fails, !(await usable(t, "#in-tabelle")), "In die Tabelle offered before any answer");
      await type(t, REACHED_LINES.slice(0, -1));
      await waitText(t, "abweichen (w) ?");
      expect(fails, !(await usable(t, "#in-tabelle")), "In die Tabelle offered before the listing question's answer");
      await type(t, REACHED_LINES.slice(-1));
      await waitPrompt(t);
      await t.click("#in-tabelle");
      const selected = await t.evaluate(() => [document.getElementById("ansicht-tabelle").getAttribute("aria-selected"),
        document.getElementById("ansicht-dialog").getAttribute("aria-selected")]);
      expect(fails, selected[0] === "true" && selected[1] === "false", `aria-selected of the tabs: ${selected}`);
      const assign = [...REACHED, ...Array(18).fill("")];
      await expectTable(t, fails, assign, values(assign), "taken over");
      // The dialogue listed the deviations: so does the table now.
      expect(fails, await checked(t, "#nur-abweichende"), "nur abweichende not set after \"w\"");
      await expectResult(t, fails, reference(lines(answers(assign, "w"))).out, "in the table view");
      expect(fails, !(await usable(t, "#status")), "the dialogue's status line shows in the table view");
      expect(fails, (await textOf(t, "#ergebnis-quelle")).startsWith("Die Auflistung der Tabelle. "),
             `the result says ${JSON.stringify(await textOf(t, "#ergebnis-quelle"))}`);
      await t.click("#ansicht-dialog");
      await t.focus("#eingabe");
      await t.press("x");
    },
  },
  {
    name: "answer files loaded in the table view: the slots their runs leave, their hints",
    run: async (t, fails) => {
      await tableView(t);
      for (const [what, file] of TABLE_FILES) {
        await t.click("#alles-aus");
        await clickTo(t, NONE, ELSEWHERE);
        await t.load({ name: "antworten.txt", data: lines(file) });
        const vals = new Map(listing(reference(lines([...file.slice(0, -1), "a"])).out));
        const assign = CVS.map((cv) => charsOf(vals.get(cv)));
        await expectTable(t, fails, assign, vals, what);
        const hints = reference(lines(file)).both.split("\n").filter(isHint);
        await expectShown(t, fails, tableHints, null, hints.join("\n"), `${what}: #tabelle-hinweise`);
        const nur = await checked(t, "#nur-abweichende");
        await expectResult(t, fails, reference(lines(answers(assign, nur ? "w" : "a"))).out, what);
        if (fails.length > 0) {
          break;
        }
      }
    },
  },
  {
    name: "CV lines pasted into the table, indented too: named rows get their values, the others their factory values; a refused text changes nothing, marks the field and says why beside it",
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ELSEWHERE);
      // The README shows them indented by four blanks, as copied from there.
      await t.fill("#cv-zeilen", ["Sie muessen nachfolgende Werte in die angegebenen CVs schreiben:", "",
        "In CV 141 den Wert 5", "In CV 159 den Wert 772", "In CV 141 den Wert 5", "In CV 138 den Wert 1023",
        "In CV 147 den Wert 0", "    In CV 165 den Wert 96", "", "Vielen Dank, dass Sie dieses Programm genutzt haben."].join("\r\n"));
      await t.click("#cv-uebernehmen");
      const named = new Map([[141, 5], [159, 772], [138, 1023], [147, 0], [165, 96]]);
      const assign = CVS.map((cv, i) => (named.has(cv) ? charsOf(named.get(cv)) : FACTORY[i]));
      await expectTable(t, fails, assign, values(assign), "taken over");
      const before = await t.evaluate(tableShown, OUTPUTS);
      // The reader's every form and refusal is tested without a browser
      // (tests/belegung.js); here, what the page does with a refusal.
      const refused = [
        ["a value above 1023", ["In CV 150 den Wert 1", "In CV 141 den Wert 1024"], 2],
        ["one CV with two values", ["In CV 150 den Wert 4", "Hallo", "In CV 150 den Wert 5"], 3],
        // A typo must not be skipped: the letter O for a zero.
        ["a letter in the value", ["In CV 159 den Wert 48", "In CV162 den Wert 48", "In CV 165 den Wert 5O"], 3],
        ["a read of the command station that failed", ["<v 141 5>", "<v 144 -1>"], 2],
      ];
      for (const [what, text, n] of refused) {
        await t.fill("#cv-zeilen", text.join("\n"));
        await t.click("#cv-uebernehmen");
        try {
          await t.waitFor(`the message on line ${n}`, ([a, b]) => {
            const m = document.getElementById("cv-meldung");
            return !!m && m.textContent.includes(a) && m.textContent.includes(b);
          }, [`Zeile ${n}`, text[n - 1]], 5);
        } catch (e) {
          fails.push(`${what}: #cv-meldung says ${JSON.stringify(await textOf(t, "#cv-meldung").catch(() => null))}`);
        }
        expect(fails, await t.evaluate(() => document.getElementById("cv-zeilen").getAttribute("aria-invalid")) === "true",
               `${what}: the field is not marked as refused`);
        const after = await t.evaluate(tableShown, OUTPUTS);
        expect(fails, after === before, `${what}: the table changed, ${lineDifference(after, before)}`);
      }
    },
  },
  {
    name: "CV lines read in other forms: no blank after CV and any case, rows copied from the result table, a saved transcript with a hint on a value above 255; singular and plural",
    only: "chromium",  // the page's own reading and wording: no engine decides them
    run: async (t, fails) => {
      await tableView(t);
      const take = async (text, what, assign, message) => {
        await t.fill("#cv-zeilen", text);
        await t.click("#cv-uebernehmen");
        await expectTable(t, fails, assign, values(assign), what);
        await expectShown(t, fails, () => document.getElementById("cv-meldung").textContent, null, message,
                          `${what}: #cv-meldung`);
      };
      await take("In CV162 den Wert 48\nin cv 141 den wert 3", "no blank after CV, any case",
                 CVS.map((cv, i) => (cv === 162 ? "34" : cv === 141 ? "vh" : FACTORY[i])),
                 "2 CVs aus den Zeilen, 34 auf Werkseinstellung. Rückgängig: Strg+Z");
      await take("In CV 231 den Wert 16", "one line", CVS.map((cv, i) => (cv === 231 ? "3" : FACTORY[i])),
                 "1 CV aus den Zeilen, 35 auf Werkseinstellung. Rückgängig: Strg+Z");
      // The result's rows as the browser copies a selection of them.
      await clickTo(t, CVS.map((cv, i) => (cv === 231 ? "3" : FACTORY[i])), ABOVE_255_TABLE);
      await expectTable(t, fails, ABOVE_255_TABLE, values(ABOVE_255_TABLE), "ticked");
      await t.evaluate(copyResultSelection);
      const copied = await t.clipboard();
      await t.click("#werkseinstellung");
      await take(copied, "rows copied from the result", ABOVE_255_TABLE,
                 "36 CVs aus den Zeilen, 0 auf Werkseinstellung. Rückgängig: Strg+Z");
      expect(fails, /^129\t0\t/.test(copied), `the copied rows begin ${JSON.stringify(copied.slice(0, 40))}`);
      await take(copied.replace(/\t/g, "  "), "the same rows by blanks", ABOVE_255_TABLE,
                 "36 CVs aus den Zeilen, 0 auf Werkseinstellung. Rückgängig: Strg+Z");
      // A transcript saved by the page, with a hint on 768, pasted whole.
      await t.click("#ansicht-dialog");
      await t.focus("#eingabe");
      const typed = ["7 8 0", "v h 0", ...Array(4).fill("0"), "n", "a"];
      await type(t, typed);
      await waitPrompt(t);
      await t.press("x");
      await waitStatus(t);
      const transcript = (await t.download("#speichern")).data.toString("utf8");
      expect(fails, transcript.includes("tastwerk: Hinweis: CV 141 erhaelt den Wert 768"),
             `the transcript has no hint on 768: ${JSON.stringify(transcript.slice(-300))}`);
      await tableView(t);
      const assign = ["78", "vh", ...Array(34).fill("")];
      await take(transcript, "a saved transcript", assign, "36 CVs aus den Zeilen, 0 auf Werkseinstellung. Rückgängig: Strg+Z");
    },
  },
  {
    name: "values above 255: the words below the table say why and what to do, nothing changes a column, copy leaves those lines out and names them, save names them",
    run: async (t, fails) => {
      await tableView(t);
      const widths = await t.evaluate(columnWidths);
      await clickTo(t, FACTORY, ABOVE_255_TABLE);
      await expectTable(t, fails, ABOVE_255_TABLE, values(ABOVE_255_TABLE), "ticked");
      expect(fails, await t.evaluate(columnWidths) === widths, "a flag changed the columns' widths");
      const advice = await t.evaluate(() => [...document.querySelectorAll("#tabelle-zu-gross li")].map((x) => x.textContent));
      expect(fails, advice.length === 3 && advice.every((x) => /passt in keine CV/.test(x) && /außerhalb der acht Bits/.test(x) &&
             /abhaken oder andere Ausgänge nennen/.test(x)), `the words below the table: ${JSON.stringify(advice)}`);
      const named = "CV 141 (1023), CV 159 (256), CV 234 (768)";
      await t.click("#kopieren");
      await expectShown(t, fails, () => document.getElementById("meldung").textContent, null,
                        "33 CV-Zeilen kopiert. Nicht kopiert: " + named +
                        ": über 255, so in keine CV zu schreiben. Nennen Sie für diese Tasten andere Ausgänge.", "copied: #meldung");
      const copied = await t.clipboard();
      expect(fails, copied.split("\n").length === 34 && !/Wert (1023|256|768)$/m.test(copied),
             `the clipboard holds a value above 255: ${JSON.stringify(copied.slice(0, 120))}`);
      await t.download("#antworten-speichern");
      await expectShown(t, fails, () => document.getElementById("meldung").textContent, null,
                        "Antworten gespeichert. Achtung, " + named +
                        ": über 255, so in keine CV zu schreiben. Nennen Sie für diese Tasten andere Ausgänge.", "saved: #meldung");
      await t.click("#nur-abweichende");
      await clickTo(t, ABOVE_255_TABLE, Object.assign([...FACTORY], { 6: "3" }));
      await expectResult(t, fails, reference(lines(answers(Object.assign([...FACTORY], { 6: "3" }), "w"))).out, "one line");
      await t.click("#kopieren");
      await expectShown(t, fails, () => document.getElementById("meldung").textContent, null, "1 CV-Zeile kopiert.",
                        "one line copied: #meldung");
    },
  },

  {
    name: "undo and redo through every kind of change, by buttons and keys, and after a reload; 60 steps back, and 60 kept over a reload in turn",
    run: async (t, fails) => {
      await tableView(t);
      const message = (id) => document.getElementById(id).textContent;
      const states = [FACTORY];
      // said: what the message beside the control says (where: its id).
      const step = async (what, assign, doIt, said, where = "tabelle-meldung") => {
        await doIt();
        await expectTable(t, fails, assign, values(assign), what);
        if (said) {
          await expectShown(t, fails, message, where, said, `${what}: #${where}`);
        }
        states.push(assign);
      };
      const f3 = Object.assign([...FACTORY], { 6: "3" });
      await step("a checkbox", f3, () => t.click(box(6, "3")));
      await step("Werkseinstellung", FACTORY, () => t.click("#werkseinstellung"),
                 "36 Zeilen auf Werkseinstellung gesetzt. Rückgängig: Strg+Z");
      await step("Alles aus", NONE, () => t.click("#alles-aus"),
                 "36 Zeilen ausgeschaltet: kein Ausgang angehakt. Rückgängig: Strg+Z");
      const cv = CVS.map((c, i) => (c === 141 ? "1" : c === 231 ? "v" : FACTORY[i]));
      await step("CV lines", cv, async () => {
        await t.fill("#cv-zeilen", "In CV 141 den Wert 4\nIn CV 231 den Wert 1");
        await t.click("#cv-uebernehmen");
      }, "2 CVs aus den Zeilen, 34 auf Werkseinstellung. Rückgängig: Strg+Z", "cv-meldung");
      const file = TABLE_FILES[2][1];
      const fileVals = new Map(listing(reference(lines([...file.slice(0, -1), "a"])).out));
      await step("an answer file", CVS.map((c) => charsOf(fileVals.get(c))), () => t.load({ name: "block1.txt", data: lines(file) }),
                 "Antwortdatei block1.txt: Das Programm ist beendet. 36 Zeilen übernommen. Rückgängig: Strg+Z", "meldung");
      // A link opens as a locomotive of its own; taking it back shows the
      // one before, as it was.
      const linked = Object.assign([...NONE], { 2: "5", 33: "h" });
      await step("a link", linked, () => t.evaluate((v) => { location.hash = "tabelle=" + v; },
        linked.map((z) => [...z].reduce((s, c) => s + (1 << OUTPUTS.indexOf(c)), 0)).join(".")),
      "Neue Lok \"Lok (aus einem Link)\": 36 Zeilen aus dem Link übernommen. Rückgängig: Strg+Z");
      await t.click("#ansicht-dialog");
      await t.focus("#eingabe");
      await type(t, REACHED_LINES);
      await waitPrompt(t);
      await step("In die Tabelle", [...REACHED, ...Array(18).fill("")], () => t.click("#in-tabelle"),
                 "Die Zuordnung aus dem Dialog steht in der Tabelle: 36 Zeilen. Rückgängig: Strg+Z");
      // Back through all of them, by the key (on a checkbox: no text field)
      // and the button in turn; forward by Ctrl+Y, Ctrl+Shift+Z and the button.
      await t.focus(box(0, "v"));
      for (let i = states.length - 2; i >= 0; i--) {
        if (i % 2) {
          await t.press("Control+z");
        } else {
          await t.click("#rueckgaengig");
          await t.focus(box(0, "v"));
        }
        await expectTable(t, fails, states[i], values(states[i]), `undone to ${i}`);
      }
      expect(fails, !(await usable(t, "#rueckgaengig")), "Rückgängig offered at the first state");
      for (const [i, how] of [[1, "Control+y"], [2, "Control+Shift+z"], [3, "#wiederholen"]]) {
        await (how.startsWith("#") ? t.click(how) : t.press(how));
        await expectTable(t, fails, states[i], values(states[i]), `redone by ${how} to ${i}`);
      }
      // Ctrl+Z in the CV lines' field is the field's own.
      await t.focus("#cv-zeilen");
      await t.press("Control+z");
      await expectTable(t, fails, states[3], values(states[3]), "Ctrl+Z in the text field");
      await t.reload();
      await tableView(t);
      await t.click("#rueckgaengig");
      await expectTable(t, fails, states[2], values(states[2]), "undone after the reload");
      await t.click("#wiederholen");
      await expectTable(t, fails, states[3], values(states[3]), "redone after the reload");
      // 60 single changes, all taken back: clicked from inside the page, as
      // sixty clicks of the driver would take a while in Firefox. ahead[i]:
      // the table after the first i of them.
      const ahead = [states[3]];
      const clicks = [];
      for (let i = 0; i < 60; i++) {
        const slot = (i * 7) % 36, z = OUTPUTS[i % 10];
        const last = ahead[i];
        clicks.push(box(slot, z));
        ahead.push(Object.assign([...last], { [slot]: last[slot].includes(z) ? last[slot].replace(z, "") : last[slot] + z }));
      }
      const now = ahead[60];
      await t.evaluate((list) => list.forEach((b) => document.querySelector(b).click()), clicks);
      await expectTable(t, fails, now, values(now), "after 60 changes");
      await t.evaluate(() => {
        for (let i = 0; i < 60; i++) {
          document.getElementById("rueckgaengig").click();
        }
      });
      await expectTable(t, fails, states[3], values(states[3]), "60 changes taken back");
      // The same 60 again (a change drops the steps to redo), then a reload:
      // the browser keeps the steps with the table (up to 100). 60 undos,
      // each the table before its change, in order, and the steps before
      // them still there.
      await t.evaluate((list) => list.forEach((b) => document.querySelector(b).click()), clicks);
      await expectTable(t, fails, now, values(now), "the 60 changes again");
      await t.reload();
      await tableView(t);
      await expectTable(t, fails, now, values(now), "the 60 changes after the reload");
      const back = [...Array(60).keys()].map((k) => ahead[59 - k]);
      const wrong = await t.evaluate(sonden.undoneInTurn, [back.map((a) => tableBrief(a, values(a))), OUTPUTS]);
      if (wrong) {
        fails.push(`undo ${wrong.step} of 60 after the reload: ${lineDifference(wrong.shown, wrong.want)}`);
      }
      await expectTable(t, fails, ahead[0], values(ahead[0]), "60 steps undone after the reload");
      expect(fails, await usable(t, "#rueckgaengig"), "the steps before the 60 lost over the reload");
    },
  },
  {
    name: "answer files in the table view that do not run through: the table stays, the message says why, the file's hints below, the steps to redo kept",
    only: "chromium",  // the page's own reading and wording: no engine decides them
    run: async (t, fails) => {
      await tableView(t);
      await clickTo(t, FACTORY, ELSEWHERE);
      const before = await t.evaluate(tableShown, OUTPUTS);
      // A step to redo before each load: a change (in a row ELSEWHERE leaves
      // empty), taken back.
      const changed = Object.assign([...ELSEWHERE], { 20: "h" });
      for (const [what, bytes, hint] of [["ending early", Buffer.from("v 0\nh 0\n"), READ_END],
        ["empty", Buffer.alloc(0), READ_END]]) {
        await t.click(box(20, "h"));
        await expectTable(t, fails, changed, values(changed), `${what}: a change before the load`);
        await t.click("#rueckgaengig");
        await expectTable(t, fails, ELSEWHERE, values(ELSEWHERE), `${what}: the change taken back`);
        await t.load({ name: "kurz.txt", data: bytes });
        // Said beside the button that loaded it, the hints right below.
        await expectShown(t, fails, () => document.getElementById("meldung").textContent, null,
                          "Antwortdatei kurz.txt: Das Programm hat abgebrochen (Rückgabewert 1). Die Tabelle bleibt, " +
                          "wie sie war; die Hinweise darunter sagen, warum.", `${what}: #meldung`);
        expect(fails, await t.evaluate(tableShown, OUTPUTS) === before, `${what}: the table changed`);
        await t.waitFor("the file's hints", (h) => [...document.querySelectorAll("#tabelle-hinweise li")]
          .map((li) => li.textContent).join("\n").endsWith(h), hint, 5)
          .catch(async () => fails.push(`${what}: hints ${await t.evaluate(tableHints)}`));
        // A load that does not run through changes nothing: the step to
        // redo is still there, and gives the change again.
        if (await usable(t, "#wiederholen")) {
          await t.click("#wiederholen");
          await expectTable(t, fails, changed, values(changed), `${what}: redone after the load`);
          await t.click("#rueckgaengig");
          await expectTable(t, fails, ELSEWHERE, values(ELSEWHERE), `${what}: taken back after the load`);
        } else {
          fails.push(`${what}: the step to redo is gone after the load`);
        }
      }
    },
  },
  {
    name: "a link round trip: copied with the locomotive's name, opened in another tab as a new locomotive with the same table, taken back; fragments that cannot be read change nothing",
    run: async (t, fails) => {
      await tableView(t);
      const linked = Object.assign([...FACTORY], { 6: "3", 31: "78", 35: "vh12345678" });
      await clickTo(t, FACTORY, linked);
      await t.click("#link-kopieren");
      const link = await t.clipboard();
      const want = t.address + "#tabelle=" + [...linked].map((z) => [...z].reduce((s, c) => s + (1 << OUTPUTS.indexOf(c)), 0)).join(".") +
        "&lok=Lok%201";
      expect(fails, link === want, `the link is ${link}, want ${want}`);
      await t.click("#werkseinstellung");  // the kept table, before the link is opened
      await expectTable(t, fails, FACTORY, values(FACTORY), "kept");
      const other = await t.newPage();
      try {
        await other.goto(link);
        await expectTable(other, fails, linked, values(linked), "opened");
        expect(fails, await other.evaluate(sonden.views) === viewShown("tabelle"), "opened: not in the table view");
        const choice = await other.evaluate(() => [...document.querySelectorAll("#lok-auswahl option")]
          .map((o) => (o.selected ? "*" : "") + o.textContent).join(" | "));
        expect(fails, choice === "Lok 1 | *Lok 1 (aus einem Link)", `opened: the locomotives are ${choice}`);
        const address = await other.evaluate(() => location.href);
        expect(fails, address === t.address, `opened: the address is still ${address}`);
        await other.reload();
        await expectTable(other, fails, linked, values(linked), "reloaded");
        await other.click("#rueckgaengig");
        await expectTable(other, fails, FACTORY, values(FACTORY), "taken back");
        const left = await other.evaluate(() => document.querySelectorAll("#lok-auswahl option").length);
        expect(fails, left === 1, `taken back: ${left} locomotives`);
        for (const [what, fragment] of [["35 values", "#tabelle=" + Array(35).fill(0).join(".")],
          ["a value of 1024", "#tabelle=1024" + ".0".repeat(35)], ["text", "#tabelle=Licht.vorne"]]) {
          await other.goto(t.address + fragment);
          await expectShown(other, fails, () => document.getElementById("tabelle-meldung").textContent, null,
                            "Der Link enthält keine lesbare Tabelle (erwartet: 36 Werte von 0 bis 1023, durch Punkte " +
                            "getrennt); die Tabelle bleibt, wie sie war.", `${what}: #tabelle-meldung`);
          await expectTable(other, fails, FACTORY, values(FACTORY), `${what}: the table`);
        }
      } finally {
        await other.close();
      }
    },
  },
  {
    name: "the grid by keyboard: one tab stop, the arrow keys to F3 vorwaerts / Aux 3, Space ticks, Home and End, the CV lines one Tab on",
    run: async (t, fails) => {
      await tableView(t);
      await t.focus("#nur-abweichende");
      await t.press("Tab");
      const at = () => t.evaluate(() => document.activeElement.getAttribute("aria-label") || document.activeElement.id);
      expect(fails, await at() === "F0 vorwärts: Licht vorne", `Tab from the switch leads to ${await at()}`);
      for (const k of [...Array(6).fill("ArrowDown"), ...Array(4).fill("ArrowRight")]) {
        await t.press(k);
      }
      expect(fails, await at() === "F3 vorwärts: Aux 3", `ten arrow keys lead to ${await at()}`);
      const ring = await t.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      expect(fails, ring !== "none", "the focus is not visible");
      await t.press("Space");
      const f3 = Object.assign([...FACTORY], { 6: "3" });
      await expectTable(t, fails, f3, values(f3), "Space");
      for (const [k, want] of [["End", "F3 vorwärts: Aux 8"], ["Home", "F3 vorwärts: Licht vorne"], ["ArrowUp", "F2 rückwärts: Licht vorne"],
        ["ArrowLeft", "F2 rückwärts: Licht vorne"], ["Control+End", "bei Fahrt rückwärts: Aux 8"], ["ArrowDown", "bei Fahrt rückwärts: Aux 8"]]) {
        await t.press(k);
        expect(fails, await at() === want, `${k} leads to ${await at()}, want ${want}`);
      }
      await t.press("Tab");
      expect(fails, await at() === "cv-zeilen", `Tab from the grid leads to ${await at()}`);
      await t.press("Shift+Tab");
      expect(fails, await at() === "bei Fahrt rückwärts: Aux 8", `Shift+Tab back into the grid lands on ${await at()}`);
    },
  },
  {
    name: "the header row in view while rows are, at 1280 and 360 px; a tapped cell's label, checkbox and value in view; axe finds nothing",
    run: async (t, fails) => {
      for (const [w, h] of [[1280, 800], [360, 640]]) {
        await t.viewport({ width: w, height: h });
        await tableView(t);
        for (const cv of [138, 234, 189]) {
          const hidden = await t.evaluate(headerHidden, cv);
          expect(fails, hidden.length === 0, `${w} px, the row of CV ${cv} at the bottom: the header's ${hidden.join(", ")} out of view`);
        }
        for (const [slot, z] of [[31, "8"], [34, "v"], [15, "4"], [0, "v"], [20, "h"]]) {
          // The row in view, as a finger finds it: where a driver scrolls a
          // box it clicks differs between engines and runs (at an edge,
          // with the label's second line outside).
          await t.evaluate((cv) => document.querySelector(`#tabelle tr[data-cv="${cv}"]`)
            .scrollIntoView({ block: "center", inline: "nearest", behavior: "instant" }), CVS[slot]);
          await t.click(box(slot, z));
          const hidden = await rowHiddenSettled(t, CVS[slot], z);
          expect(fails, hidden.length === 0, `${w} px, ${SLOTS[slot]} / ${z} tapped: ${hidden.join(", ")} out of view`);
        }
        if (w === 360) {
          await expectNarrow(t, fails, "360 px");
        }
        await expectAccessible(t, fails, `${w} px`);
      }
    },
  },
  {
    name: "opening either view shifts the layout by less than 0.05, desktop and 360 px, on the page as released",
    only: "chromium",  // the layout instability entries are Chromium's
    run: async (t, fails) => {
      for (const [w, h] of [[1280, 800], [360, 640]]) {
        for (const view of ["dialog", "tabelle"]) {
          const p = await t.newPage({ page: "mit", viewport: { width: w, height: h }, init: [watchLayoutShift,
            [(v) => localStorage.setItem("tastwerk.v1.ansicht", JSON.stringify(v)), view]] });
          try {
            await (view === "dialog" ? on(p).text("Welche Funktionen sollen mit F0 vorwaerts")
              : waitSelector(p, "#tabelle tbody tr[data-cv] .wert:not(:empty)", { attached: true }));
            await p.sleep(500);
            const shift = await p.evaluate(() => window.verschiebung);
            expect(fails, shift < 0.05, `${view}, ${w} px: cumulative layout shift ${shift.toFixed(3)}`);
          } finally {
            await p.close();
          }
        }
      }
    },
  },
  // ---- The dialogue's new ways ---------------------------------------------------------
  {
    name: "Zurueck twice in the middle of block 2, then the rest: as if those two lines had never been typed",
    input: lines(WHOLE),
    run: async (t, fails) => {
      expect(fails, !(await usable(t, "#zurueck")), "Zurueck offered before anything was typed");
      await type(t, [...WHOLE.slice(0, 16), "7 8 0", "x"]);
      await waitEchoed(t, 18);
      for (const n of [17, 16]) {
        await t.click("#zurueck");
        await waitEchoed(t, n);
      }
      await t.focus("#eingabe");
      await type(t, WHOLE.slice(16));
      await pressAtEnd(t);
      const e = await echoed(t);
      expect(fails, e.join("|") === WHOLE.join("|"), `echoed lines ${e.join("|")}`);
    },
  },
  {
    name: "Zurueck on the page with pauses: the lines given again come at once, without the pauses",
    page: "mit",
    input: lines(SHORT),
    run: async (t, fails) => {
      await waitText(t, "Die Zuordnung beginnt nun.");
      await type(t, [...SHORT.slice(0, 3), "7"]);
      await waitEchoed(t, 4);
      // Clicked from inside the page, so that the times are all the page's own.
      const clicked = await t.evaluate(() => {
        window.zeiten = {};
        const t = performance.now();
        document.getElementById("zurueck").click();
        return t;
      });
      await waitEchoed(t, 3);
      const times = await t.evaluate(() => window.zeiten);
      let from = ["the click", clicked];
      for (const to of ["legende", "anleitung", "beginn"]) {
        const s = (times[to] - from[1]) / 1000;
        expect(fails, s < 1, `from ${from[0]} to ${to}: ${s.toFixed(3)} s`);
        from = [to, times[to]];
      }
      await t.focus("#eingabe");
      await type(t, SHORT.slice(3));
      await pressAtEnd(t);
    },
  },
  // ---- Print, narrow screens, accessibility ------------------------------------------------
  {
    name: "print: in the dialogue view the result first, in the table view the locomotive's card first, then the result; black on white, no controls; Drucken prints",
    only: "chromium",
    needs: ["printMedia"],
    typed: SHORT,
    check: async (t, fails) => {
      await t.evaluate(() => {
        window.print = () => { window.gedruckt = (window.gedruckt || 0) + 1; };
      });
      await t.click("#drucken");
      expect(fails, await t.evaluate(() => window.gedruckt) === 1, "Drucken did not call window.print once");
      for (const [view, whole] of [["dialogue", ["#ergebnis"]], ["table", ["#lok-karte", "#ergebnis"]]]) {
        if (view === "table") {
          await tableView(t);
          await clickTo(t, FACTORY, ABOVE_255_TABLE);  // marks and flags to print
          await waitSelector(t, "#tabelle .zu-gross");
          await t.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
        }
        await t.emulatePrint(true);
        const problems = await t.evaluate(printProblems, { whole, ifShown: ["#ausgabe"] });
        await t.emulatePrint(false);
        expect(fails, problems.length === 0, `${view} view printed: ${problems.slice(0, 6).join("; ")}`);
      }
      await t.click("#ansicht-dialog");
    },
  },
  {
    name: "360 px wide, dialogue view: nothing scrolls sideways, axe finds nothing, before and after a run",
    viewport: { width: 360, height: 640 },
    run: async (t, fails) => {
      await waitText(t, "Welche Funktionen sollen mit F0 vorwaerts");
      await expectNarrow(t, fails, "before");
      await expectAccessible(t, fails, "before");
    },
    typed: SHORT,
    check: async (t, fails) => {
      await expectNarrow(t, fails, "after");
      await expectAccessible(t, fails, "after");
    },
  },
  {
    name: "360 px wide, table view: nothing scrolls sideways, axe finds nothing, before and after a file's run",
    viewport: { width: 360, height: 640 },
    run: async (t, fails) => {
      await tableView(t);
      await expectNarrow(t, fails, "before");
      await expectAccessible(t, fails, "before");
      await t.load({ name: "antworten.txt", data: lines(TABLE_FILES[1][1]) });
      await t.waitFor("the file's hints", () => document.querySelectorAll("#tabelle-hinweise li").length > 0);
      await t.click(box(30, "8"));
      await t.click("#nur-abweichende");
      await t.waitFor("the flag on CV 231", () => !!document.querySelector("#ergebnis tr[data-cv='231'] .zu-gross"));
      await expectNarrow(t, fails, "after");
      await expectAccessible(t, fails, "after");
    },
  },
  // ---- Hints, the final wait, input the page must bear ------------------------------------
  {
    name: "exactly 1001 hints: all shown, no count line",
    input: Buffer.from("x\n".repeat(1000)),
    file: "tausend.txt",
    check: async (t, fails, ref, seen) => {
      const n = ref.both.split("\n").filter(isHint).length;
      expect(fails, n === 1001, `the reference has ${n} hints`);
      expect(fails, seen.hints.length === 1001 && !seen.hints.some((h) => h.startsWith("... und")),
             `hints shown: ${seen.hints.length}, the last ${JSON.stringify(seen.hints.slice(-2))}`);
    },
  },
  {
    name: "hints past the first 1000: those followed by output counted where they came, the last 10 at the end",
    input: Buffer.from("x\n".repeat(1005) + "0\n" + "y\n".repeat(15)),
    file: "viele.txt",
    check: async (t, fails, ref, seen) => {
      const all = ref.both.split("\n").filter(isHint);
      const want = [...all.slice(0, 1000), countLine(11), ...all.slice(-10)];
      expect(fails, all.length === 1021 && seen.hints.join("\n") === want.join("\n"),
             `hints shown: ${seen.hints.length}, ${lineDifference(seen.hints.join("\n"), want.join("\n"))}`);
    },
  },
  ...[
    ["with Control+V", (t, text) => t.paste(text)],
    // The context menu's paste: no key is pressed, so no keydown ends the wait.
    ["without a key", (t, text) => t.evaluate(sonden.pasteWithoutKey, text)],
  ].map(([how, pasteIt]) => ({
    name: `a multi-line paste ${how} at the final wait ends it and is not echoed, nor are lines after it; the input line then takes nothing, the focus on Neu beginnen; the answers saved are the typed lines`,
    typed: SHORT,
    atEnd: async (t, fails) => {
      await pasteIt(t, "v h\r\n0\r\nzz");
      await waitStatus(t).catch(() => {
        throw new Error(`the paste ${how} did not end the final wait`);
      });
      const ended = await t.evaluate(() => [document.getElementById("eingabe").readOnly, document.activeElement.id]);
      expect(fails, ended[0] === true && ended[1] === "neu", `after the end: read-only ${ended[0]}, focus on ${ended[1]}`);
      await t.evaluate(sonden.pasteWithoutKey, "a\nb\n");
      await t.sleep(200);
      const e = await echoed(t);
      expect(fails, e.join("|") === SHORT.join("|"), `echoed lines ${e.join("|")}`);
      const saved = await t.download("#antworten-speichern");
      expect(fails, saved.data.toString("latin1") === SHORT.join("\r\n") + "\r\n",
             `answers saved: ${JSON.stringify(saved.data.toString("latin1").slice(-40))}`);
    },
  })),
  {
    name: "a key held from the last answer into the final wait: its repeats neither end the wait nor are echoed",
    needs: ["keyRepeat"],
    input: lines(SHORT),
    run: async (t, fails) => {
      await type(t, SHORT.slice(0, -1));
      await t.typeKeys(SHORT[SHORT.length - 1]);
      await t.down("Enter");
      await waitPrompt(t);
      for (let i = 0; i < 3; i++) {
        await t.down("Enter");  // repeat: true
      }
      await t.sleep(300);
      expect(fails, await textOf(t, "#status") === "", "a repeat ended the final wait");
      await t.up("Enter");
      const e = await echoed(t);
      expect(fails, e.join("|") === SHORT.join("|"), `echoed lines ${e.join("|")}`);
      await t.press("x");
    },
  },
  {
    name: "Tab at the final wait moves the focus and does not end it",
    typed: SHORT,
    atEnd: async (t, fails) => {
      await t.press("Tab");
      await t.sleep(200);
      expect(fails, await t.evaluate(() => document.activeElement.id) !== "eingabe", "Tab left the focus in the input line");
      expect(fails, await textOf(t, "#status") === "", "Tab ended the final wait");
      await t.focus("#eingabe");
      await t.press("x");
    },
  },
  {
    name: "a paste into a line that already holds text keeps that text",
    input: lines(["v h 1 0", ...SHORT.slice(1)]),
    run: async (t, fails) => {
      await t.typeKeys("v h");
      await t.paste(" 1 0\r\n" + SHORT.slice(1).join("\r\n") + "\r\n");
      await pressAtEnd(t);
      const e = await echoed(t);
      expect(fails, e[0] === "v h 1 0", `first line echoed ${JSON.stringify(e[0])}`);
    },
  },
  {
    name: "a dropped file whose reading fails midway: the read error's message, status 1",
    input: lines(SHORT.slice(0, 3)),
    reference: (input) => {
      const r = reference(input);
      return { out: r.out, both: r.both.replace(READ_END, READ_ERROR), rc: r.both.includes(READ_END) ? 1 : "none" };
    },
    run: async (t) => {
      await waitText(t, "Die Zuordnung beginnt nun.");
      await t.evaluate(sonden.dropFailing, [[...lines(SHORT.slice(0, 3))], "halb.txt"]);
    },
  },
  {
    name: "a file of 12 MiB, read in parts larger than the read-ahead while the page pauses, comes to its end",
    page: "mit",
    input: BIG,
    run: async (t) => {
      const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tastwerk-")), "gross.txt");
      fs.writeFileSync(file, BIG);
      await waitText(t, "Tastwerk fuer ESU");  // the typed run, in its first pause
      await t.load(file);
      await waitStatus(t);
      fs.rmSync(path.dirname(file), { recursive: true });
    },
  },
  ...[
    ["a browser without WebAssembly", () => {
      delete window.WebAssembly;
    }],
    // As a policy that does not allow it refuses it: the compiler's error,
    // which the browser also reports on the console.
    ["a browser that refuses WebAssembly", () => {
      const refuse = () => Promise.reject(new WebAssembly.CompileError("refused by the page's policy"));
      WebAssembly.compile = WebAssembly.instantiate = WebAssembly.compileStreaming = WebAssembly.instantiateStreaming = refuse;
    }],
  ].map(([name, init]) => ({
    name: `${name}: the sentence in the status line`,
    init,
    noRun: true,
    refused: /refused by the page's policy/,
    check: async (t, fails) => {
      await expectShown(t, fails, () => document.getElementById("status").textContent.trim(), null, NO_WASM, "#status");
    },
  })),
];

module.exports = { CASES };
