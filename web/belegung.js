// The table's model: the assignment (each slot's value, as the checkboxes
// set it) and everything that changes it, without the page. Set, undo and
// redo, the steps kept with the table, the link's fragment, the CV text a
// user pastes, and the answers the table gives the program. It takes the
// program's tables and a store (ablage: lesen, schreiben, entfernen by
// name, text in and out) as arguments and touches nothing else, so that it
// runs in node as well (tests/belegung.js).
//
// One assignment lives under one name in the store, with its steps and its
// listing switch, as one text: a write either takes all of it or none.
// Every tab of the page shares it. Before each change the stored text is
// read again, so that a change made in another tab is never overwritten,
// and the steps are the same in every tab: undo takes back what was last
// done to the table, wherever.
"use strict";
const Belegung = (function () {
  const schritte_hoechstens = 100;  // steps kept to take back (and forward)
  let zuletzt = 0;

  // When a step is made: the time, later than any step made before it on
  // this page, so that two steps in one millisecond keep their order.
  function jetzt() {
    zuletzt = Math.max(Date.now(), zuletzt + 1);
    return zuletzt;
  }

  // ---- The tables' figures ---------------------------------------------------------
  // The largest value: every output named once.
  function hoechstwert(tafeln) {
    return tafeln.ausgaenge.reduce((s, a) => s | a.wert, 0);
  }

  function werkseinstellung(tafeln) {
    return tafeln.plaetze.map((p) => p.werk);
  }

  function gueltiger_wert(tafeln, w) {
    return Number.isInteger(w) && w >= 0 && w <= hoechstwert(tafeln);
  }

  // A whole assignment: one value from 0 to the largest per slot.
  function gueltig(tafeln, werte) {
    return Array.isArray(werte) && werte.length === tafeln.plaetze.length &&
      werte.every((w) => gueltiger_wert(tafeln, w));
  }

  function zeilen_wort(n) {
    return n === 1 ? "1 Zeile" : n + " Zeilen";
  }

  function cvs_wort(n) {
    return n === 1 ? "1 CV" : n + " CVs";
  }

  // CVs with their values as the messages name them: "CV 141 (1023), CV 159 (256)".
  function cv_wert_liste(zeilen) {
    return zeilen.map((z) => "CV " + z.cv + " (" + z.wert + ")").join(", ");
  }

  // ---- The answers the program takes for an assignment ----------------------------
  // Each slot's output characters and the end mark, the continuation
  // question's "yes" before each new block, and the listing question's
  // answer, as the dialogue would take them.
  function zeichen(tafeln, wert) {
    return tafeln.ausgaenge.filter((a) => wert & a.wert).map((a) => a.zeichen);
  }

  function platz_antwort(tafeln, wert) {
    return [...zeichen(tafeln, wert), "0"].join(" ");
  }

  function antworten(tafeln, werte, antwort) {
    const zeilen = [];
    tafeln.plaetze.forEach(function (p, i) {
      if (i > 0 && p.block !== tafeln.plaetze[i - 1].block) {
        zeilen.push(tafeln.weiter.ja);
      }
      zeilen.push(platz_antwort(tafeln, werte[i]));
    });
    zeilen.push(antwort);
    return zeilen;
  }

  // ---- The outputs no CV can hold --------------------------------------------------
  // A CV holds cv_hoechstens (255): outputs whose bit lies above it cannot
  // be written through these CVs, though the program offers them.
  function zu_hohe_ausgaenge(tafeln) {
    return tafeln.ausgaenge.filter((a) => a.wert > tafeln.cv_hoechstens);
  }

  // Of a value, the outputs that no CV can hold.
  function zu_hoch_in(tafeln, wert) {
    return zu_hohe_ausgaenge(tafeln).filter((a) => wert & a.wert);
  }

  function namen_und(namen) {
    return namen.length < 2 ? namen.join("") : namen.slice(0, -1).join(", ") + " und " + namen[namen.length - 1];
  }

  // Why a slot's value fits no CV, and what to do: one sentence.
  function zu_hoch_grund(tafeln, p, wert) {
    const namen = zu_hoch_in(tafeln, wert).map((a) => a.name);
    const alle = zu_hohe_ausgaenge(tafeln).map((a) => a.name);
    return p.name + ": " + wert + " passt in keine CV (höchstens " + tafeln.cv_hoechstens + "). " +
      namen_und(alle) + " liegen außerhalb der acht Bits dieser CVs; diese Taste kann " +
      (namen.length === 1 ? namen[0] : "sie") + " so nicht schalten. " +
      (namen.length === 1 ? namen[0] : namen_und(namen)) + " abhaken oder andere Ausgänge nennen.";
  }

  // ---- The link's fragment ---------------------------------------------------------
  // "tabelle=" and the values in dialogue order, separated by dots. The
  // fragment never leaves the browser.
  const link_vorsilbe = "tabelle=";

  function link(werte) {
    return link_vorsilbe + werte.join(".");
  }

  // A fragment as the address holds it (without "#", percent escapes and
  // all): { werte } or { fehler }. A fragment that is no table, or whose
  // escapes cannot be decoded, gives the reason.
  function link_lesen(tafeln, roh) {
    let text;
    try {
      text = decodeURIComponent(roh);
    } catch (e) {
      text = null;
    }
    const fehler = "Der Link enthält keine lesbare Tabelle (erwartet: " + tafeln.plaetze.length +
      " Werte von 0 bis " + hoechstwert(tafeln) + ", durch Punkte getrennt); die Tabelle bleibt, wie sie war.";
    if (text === null || !text.startsWith(link_vorsilbe)) {
      return { fehler: fehler };
    }
    const werte = text.slice(link_vorsilbe.length).split(".")
      .map((t) => (/^\d{1,4}$/.test(t) ? Number(t) : -1));
    return gueltig(tafeln, werte) ? { werte: werte } : { fehler: fehler };
  }

  // ---- CV text ------------------------------------------------------------------------
  // What a user pastes or loads: the program's value lines, the short forms
  // of forums and decoder programs, a CSV list, rows copied from the
  // page's result. Gives { werte: Map cv -> value, uebergangen: CVs passed
  // over } or { fehler }. A line that names a CV but whose number or value
  // cannot be read refuses the whole text, so that no typo goes by in
  // silence; so do a value outside 0 to the largest and a CV given two
  // values. A CV that is not one of the table's (a whole decoder's list) is
  // passed over and counted. The program's hint lines are passed over.
  //
  // The forms of a value line, from the program's own (tafeln.wertzeile,
  // "In CV " and " den Wert "): its words in any case, any blanks between
  // them, the blank after its last word before the CV optional; and the
  // short forms of forums and decoder programs ("CV 141 = 5", "CV141=5",
  // "CV 141: 5", "CV 141 5", "CV 141 = 005"). After the value: nothing, a
  // full stop, or a comment after a blank ("(F3)", "# F3", "// F3").
  const schluss = String.raw`\.?(?:\s+(?:\(|#|//).*)?\s*$`;
  const formen_von = new WeakMap();
  function formen(tafeln) {
    if (!formen_von.has(tafeln)) {
      const woerter = (t) => t.trim().split(/\s+/).map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
      const vor = woerter(tafeln.wertzeile.vor);
      const mitte = woerter(tafeln.wertzeile.mitte);
      const cv = vor[vor.length - 1];
      formen_von.set(tafeln, [
        new RegExp(String.raw`^\s*` + vor.join(String.raw`\s+`) + String.raw`\s*(\d+)\s+` + mitte.join(String.raw`\s+`) +
                   String.raw`\s+(-?\d+)` + schluss, "i"),
        new RegExp(String.raw`^\s*` + cv + String.raw`\s*(\d+)(?:\s*[=:]\s*|\s+)(-?\d+)` + schluss, "i"),
      ]);
    }
    return formen_von.get(tafeln);
  }

  // A value line as the program writes it.
  function wertzeile(tafeln, cv, wert) {
    return tafeln.wertzeile.vor + cv + tafeln.wertzeile.mitte + wert;
  }

  // ---- Exports for the programs that write decoders ------------------------------------
  // A listing ([{ cv, wert }]) in a format: liste (the program's value
  // lines), csv (the form DecoderPro imports and exports: "CV,value", then
  // "141,5", CR LF), lokprogrammer (ESU's CV list: "CV 141 = 005"), dccex
  // ("<W 141 5>", the programming track) and dccex-haupt ("<w 3 141 5>", on
  // the main to the locomotive's address). A value above what a CV holds
  // is never exported: weg names those left out. Null for a format the
  // locomotive cannot have (dccex-haupt without an address).
  const formate = ["liste", "csv", "lokprogrammer", "dccex", "dccex-haupt"];

  function exportieren(tafeln, format, zeilen, adresse) {
    const drin = zeilen.filter((z) => z.wert <= tafeln.cv_hoechstens);
    const weg = zeilen.filter((z) => z.wert > tafeln.cv_hoechstens);
    const zeile = {
      "liste": (z) => wertzeile(tafeln, z.cv, z.wert),
      "csv": (z) => z.cv + "," + z.wert,
      "lokprogrammer": (z) => "CV " + z.cv + " = " + String(z.wert).padStart(3, "0"),
      "dccex": (z) => "<W " + z.cv + " " + z.wert + ">",
      "dccex-haupt": (z) => "<w " + adresse + " " + z.cv + " " + z.wert + ">",
    }[format];
    if (!zeile || (format === "dccex-haupt" && !adresse)) {
      return null;
    }
    const ende = format === "csv" ? "\r\n" : "\n";
    const kopf = format === "csv" ? ["CV,value"] : [];
    return { text: [...kopf, ...drin.map(zeile)].map((z) => z + ende).join(""), zeilen: drin.length, weg: weg };
  }

  // A row of the page's result: CV, value, then (after a flag, maybe) the
  // name of the slot the CV belongs to; without that name it is no row, so
  // that answers like "3 0" in a pasted transcript are not taken for one.
  const ergebniszeile = /^\s*(\d+)[\t ]+(-?\d+)[\t ](.*)$/;
  const nennt_cv = /cv\s*\d/i;
  // DCC-EX, the open command station, on its serial line: an answer to a
  // read, <v 141 5>, or to a write, <r 141 5>; -1 there means it failed.
  // Its commands that write a value, <W 141 5> on the programming track
  // and <w 3 141 5> on the main to locomotive 3, read as what they write.
  const dccex = /^\s*<\s*(v|r|W|w\s+\d+)\s+(\d+)\s+(-?\d+)\s*>\s*$/;
  const nennt_dccex = /^\s*<\s*(v|r|W|w)\s/;
  // A CSV list: its first line's first field is "CV"; then "141,5" (or
  // with ";") a line.
  const csv_kopf = /^\s*"?cv"?\s*([,;])/i;
  const hinweiszeile = /^\s*tastwerk:/;

  function zeile_lesen(tafeln, z, trenner) {
    if (trenner) {
      const felder = z.split(trenner).map((f) => f.trim().replace(/^"(.*)"$/, "$1"));
      return felder.length >= 2 && /^\d+$/.test(felder[0]) && /^-?\d+$/.test(felder[1])
        ? [felder[0], felder[1]] : null;
    }
    for (const f of formen(tafeln)) {
      const m = f.exec(z);
      if (m) {
        return [m[1], m[2]];
      }
    }
    const d = dccex.exec(z);
    if (d) {
      return [d[2], d[3], d[1]];
    }
    const m = ergebniszeile.exec(z);
    if (m) {
      const p = tafeln.plaetze.find((x) => x.cv === Number(m[1]));
      if (p && m[3].includes(p.name)) {
        return [m[1], m[2]];
      }
    }
    return null;
  }

  function cv_text_lesen(tafeln, text) {
    const hoechst = hoechstwert(tafeln);
    const werte = new Map();
    const zeile_von = new Map();
    const uebergangen = new Set();
    const zeilen = text.split(/\r\n|\r|\n/);
    let trenner = null;
    let erste = true;  // no line but blanks and hints so far
    for (let i = 0; i < zeilen.length; i++) {
      const z = zeilen[i];
      if (hinweiszeile.test(z) || z.trim() === "") {
        continue;
      }
      const wo = "Zeile " + (i + 1) + " (\"" + z.trim() + "\"): ";
      if (erste) {
        erste = false;
        const k = csv_kopf.exec(z);
        if (k) {
          trenner = k[1];
          continue;
        }
      }
      const gelesen = zeile_lesen(tafeln, z, trenner);
      if (!gelesen) {
        if (trenner) {
          return { fehler: wo + "in dieser CSV-Liste keine CV-Nummer und kein Wert lesbar. " +
                   "Erwartet: \"141" + trenner + "5\"." };
        }
        if (nennt_cv.test(z) || nennt_dccex.test(z)) {
          return { fehler: wo + "sie nennt eine CV, aber keinen lesbaren Wert. " +
                   "Erwartet: \"" + wertzeile(tafeln, 141, 5) + "\" oder \"CV 141 = 5\"." };
        }
        continue;
      }
      const cv = Number(gelesen[0]);
      const wert = Number(gelesen[1]);
      if (wert === -1 && (gelesen[2] === "v" || gelesen[2] === "r")) {
        return { fehler: wo + "die Zentrale meldet -1: " + (gelesen[2] === "v" ? "das Lesen" : "das Schreiben") +
                 " von CV " + cv + " ist fehlgeschlagen, ein Wert fehlt." };
      }
      if (!(wert >= 0 && wert <= hoechst)) {
        return { fehler: wo + "der Wert " + gelesen[1] + " liegt nicht zwischen 0 und " + hoechst + "." };
      }
      if (werte.has(cv) && werte.get(cv) !== wert) {
        return { fehler: wo + "CV " + cv + " hat schon den Wert " + werte.get(cv) +
                 " (Zeile " + zeile_von.get(cv) + ")." };
      }
      if (!werte.has(cv)) {
        werte.set(cv, wert);
        zeile_von.set(cv, i + 1);
      }
    }
    const eigene = new Map();
    for (const [cv, wert] of werte) {
      if (tafeln.plaetze.some((p) => p.cv === cv)) {
        eigene.set(cv, wert);
      } else {
        uebergangen.add(cv);
      }
    }
    if (eigene.size === 0) {
      return { fehler: "Keine Zeile der Form \"" + wertzeile(tafeln, 141, 5) + "\" oder \"CV 141 = 5\" für eine der CVs " +
               tafeln.plaetze.map((p) => p.cv).reduce((a, b) => Math.min(a, b)) + " bis " +
               tafeln.plaetze.map((p) => p.cv).reduce((a, b) => Math.max(a, b)) + " gefunden" +
               (uebergangen.size ? " (" + uebergangen_wort(uebergangen.size) + ")" : "") + "." };
    }
    return { werte: eigene, uebergangen: uebergangen.size };
  }

  function uebergangen_wort(n) {
    return n === 1 ? "1 weitere CV übergangen" : n + " weitere CVs übergangen";
  }

  // The table that CV values give: the CVs named get their values, the
  // others their factory value, or (nur_diese) stay as in werte.
  function aus_cv_werten(tafeln, werte, cv_werte, nur_diese) {
    return tafeln.plaetze.map((p, i) => (cv_werte.has(p.cv) ? cv_werte.get(p.cv) : nur_diese ? werte[i] : p.werk));
  }

  // What taking CV values did, in words.
  function cv_satz(tafeln, gelesen, nur_diese) {
    const rest = tafeln.plaetze.length - gelesen.werte.size;
    return cvs_wort(gelesen.werte.size) + " aus den Zeilen, " + rest +
      (nur_diese ? " unverändert." : " auf Werkseinstellung.") +
      (gelesen.uebergangen ? " " + uebergangen_wort(gelesen.uebergangen) + "." : "");
  }

  // ---- A kept assignment ------------------------------------------------------------
  // { werte, zurueck, vor, nur_abweichende } from a stored text, with what
  // could not be read of it: each value that is not one gets its factory
  // value, each step that is not one is dropped, and the steps are cut to
  // their cap. verworfen lists what was dropped, in words; empty if all
  // was read.
  function lesen(tafeln, text) {
    const stand = { werte: werkseinstellung(tafeln), zurueck: [], vor: [], nur_abweichende: false,
                    lok: lok_leer() };
    const verworfen = [];
    let o;
    try {
      o = JSON.parse(text);
    } catch (e) {
      o = null;
    }
    if (!o || typeof o !== "object" || Array.isArray(o)) {
      verworfen.push("die ganze Tabelle");
      return { stand: stand, verworfen: verworfen };
    }
    stand.werte = werte_lesen(tafeln, o.werte, verworfen);
    stand.nur_abweichende = o.nur_abweichende === true;
    stand.lok = lok_lesen(tafeln, o.lok, verworfen);
    let schritte_verworfen = 0;
    for (const seite of ["zurueck", "vor"]) {
      const liste = Array.isArray(o[seite]) ? o[seite] : [];
      stand[seite] = liste.filter((s) => s && typeof s.was === "string" && gueltig(tafeln, s.werte))
        .map((s) => ({ werte: s.werte.slice(), was: s.was, zeit: Number.isFinite(s.zeit) ? s.zeit : 0,
                       beiseite: s.beiseite === true || undefined }))
        .slice(-schritte_hoechstens);
      schritte_verworfen += liste.filter((s) => !(s && typeof s.was === "string" && gueltig(tafeln, s.werte))).length;
      if (o[seite] !== undefined && !Array.isArray(o[seite])) {
        schritte_verworfen++;
      }
    }
    if (schritte_verworfen) {
      verworfen.push(schritte_verworfen === 1 ? "1 Schritt zum Zurücknehmen"
        : schritte_verworfen + " Schritte zum Zurücknehmen");
    }
    return { stand: stand, verworfen: verworfen };
  }

  // The values of a kept table, each unreadable one at its factory value.
  function werte_lesen(tafeln, werte, verworfen) {
    const werk = werkseinstellung(tafeln);
    if (!Array.isArray(werte)) {
      verworfen.push("die Werte der Tabelle");
      return werk;
    }
    const ergebnis = werk.map(function (w, i) {
      if (i >= werte.length) {
        return w;
      }
      if (gueltiger_wert(tafeln, werte[i])) {
        return werte[i];
      }
      verworfen.push(tafeln.plaetze[i].name + " (" + JSON.stringify(werte[i]) + ")");
      return w;
    });
    if (werte.length < werk.length) {
      verworfen.push((werk.length - werte.length === 1 ? "1 fehlender Wert"
        : werk.length - werte.length + " fehlende Werte") + " (dort die Werkseinstellung)");
    } else if (werte.length > werk.length) {
      verworfen.push(werte.length - werk.length === 1 ? "1 überzähliger Wert"
        : werte.length - werk.length + " überzählige Werte");
    }
    return ergebnis;
  }

  // The text a kept assignment is stored as.
  function text_von(stand) {
    return JSON.stringify({ werte: stand.werte, zurueck: stand.zurueck, vor: stand.vor,
                            nur_abweichende: stand.nur_abweichende, lok: stand.lok });
  }

  // ---- A locomotive's details -----------------------------------------------------------
  // Kept with its table: a note, a name for each output as wired in this
  // locomotive (by its character) and for each function key (by its
  // number), only those given, and the CV values read from its decoder
  // (cv -> value, for the table's CVs; null while none are known).
  function lok_leer() {
    return { notiz: "", ausgangsnamen: {}, tastennamen: {}, decoder: null };
  }

  const tasten_anzahl = 16;  // F0 to F15

  // Each part that is no such part is dropped and said so; names are
  // trimmed, and a name left empty is no name.
  function lok_lesen(tafeln, o, verworfen) {
    const lok = lok_leer();
    if (o === undefined || o === null) {
      return lok;
    }
    if (typeof o !== "object" || Array.isArray(o)) {
      verworfen.push("die Angaben zur Lok");
      return lok;
    }
    if (typeof o.notiz === "string") {
      lok.notiz = o.notiz;
    } else if (o.notiz !== undefined) {
      verworfen.push("die Notiz");
    }
    lok.ausgangsnamen = namen_lesen(o.ausgangsnamen, (k) => tafeln.ausgaenge.some((a) => a.zeichen === k),
                                    "Namen der Ausgänge", verworfen);
    lok.tastennamen = namen_lesen(o.tastennamen, (k) => /^\d{1,2}$/.test(k) && Number(k) < tasten_anzahl,
                                  "Namen der Tasten", verworfen);
    if (o.decoder !== undefined && o.decoder !== null) {
      const d = o.decoder;
      const gut = d && typeof d === "object" && !Array.isArray(d) && Object.entries(d).every(([cv, w]) =>
        tafeln.plaetze.some((p) => String(p.cv) === cv) && gueltiger_wert(tafeln, w));
      if (gut) {
        lok.decoder = Object.assign({}, d);
      } else {
        verworfen.push("die Werte des Decoders");
      }
    }
    return lok;
  }

  function namen_lesen(o, schluessel, was, verworfen) {
    const namen = {};
    if (o === undefined || o === null) {
      return namen;
    }
    if (typeof o !== "object" || Array.isArray(o)) {
      verworfen.push("die " + was);
      return namen;
    }
    for (const [k, v] of Object.entries(o)) {
      if (!schluessel(k) || typeof v !== "string") {
        verworfen.push("die " + was);
        return {};
      }
      if (v.trim() !== "") {
        namen[k] = v.trim();
      }
    }
    return namen;
  }

  // ---- One assignment under its name ------------------------------------------------
  // Kept under name in the store. Where nothing is kept under it yet, alt()
  // may give what an older page kept instead ({ werte, zurueck, vor,
  // nur_abweichende }), which is taken over; the older keys stay.
  // Gives the model; model.bericht tells what the start found: verworfen
  // (what could not be read, in words) and nicht_gelesen (the store
  // refused to be read).
  function neu(tafeln, ablage, name, alt) {
    const beiseite_name = name + ".beiseite";
    let stand = null;
    let roh = null;            // the stored text last read or written
    let zurueckgelegt = null;  // the unreadable text put back, while it is
    let kaputt = false;        // the store refused a write: nothing is kept
    const bericht = { verworfen: [], nicht_gelesen: false };

    function lies() {
      try {
        return ablage.lesen(name);
      } catch (e) {
        bericht.nicht_gelesen = true;
        return null;
      }
    }

    function schreiben(text) {
      let gut = false;
      try {
        gut = ablage.schreiben(name, text) !== false;
      } catch (e) {
        gut = false;
      }
      if (gut) {
        roh = text;
        kaputt = false;
      } else {
        kaputt = true;
      }
      return gut;
    }

    function speichern() {
      zurueckgelegt = null;
      schreiben(text_von(stand));
    }

    // A text read: the state it holds. What cannot be read of it is
    // dropped, and the text itself put aside, so that taking back the drop
    // (the step it leaves) puts it back as it was.
    function aus_text(text) {
      const l = lesen(tafeln, text);
      stand = l.stand;
      roh = text;
      if (l.verworfen.length === 0) {
        return [];
      }
      beiseite_legen(text);
      stand.zurueck.push({ werte: stand.werte.slice(), was: "Unlesbares verworfen", zeit: jetzt(), beiseite: true });
      stand.zurueck = stand.zurueck.slice(-schritte_hoechstens);
      stand.vor = [];
      speichern();
      return l.verworfen;
    }

    function beiseite_legen(text) {
      try {
        ablage.schreiben(beiseite_name, text);
      } catch (e) {
        // it stays where it is; the drop is said all the same
      }
    }

    function anfangen() {
      const text = lies();
      if (text !== null) {
        bericht.verworfen = aus_text(text);
        return;
      }
      stand = { werte: werkseinstellung(tafeln), zurueck: [], vor: [], nur_abweichende: false, lok: lok_leer() };
      if (alt) {
        const a = alt();
        if (a) {
          const l = lesen(tafeln, JSON.stringify(a));
          stand = l.stand;
          bericht.verworfen = l.verworfen;
          speichern();
          return;
        }
      }
      roh = null;
    }

    // The stored text read again: true if another tab changed it. While the
    // unreadable text is put back, it is read as it is, without a new drop.
    function frisch() {
      const text = lies();
      if (text === null || text === roh) {
        return false;
      }
      zurueckgelegt = null;
      aus_text(text);
      return true;
    }

    // A change while the unreadable text is put back: dropped again first,
    // with its step, so that the change can be taken back on its own.
    function vor_aenderung() {
      frisch();
      if (zurueckgelegt !== null) {
        aus_text(zurueckgelegt);
      }
    }

    function aendern(werte, was) {
      vor_aenderung();
      stand.zurueck.push({ werte: stand.werte.slice(), was: was, zeit: jetzt() });
      stand.zurueck = stand.zurueck.slice(-schritte_hoechstens);
      stand.vor = [];
      stand.werte = werte.slice();
      speichern();
    }

    // A step back or forward: what it named, or null if there is none.
    function schritt(von, nach) {
      frisch();
      const s = stand[von].pop();
      if (!s) {
        return null;
      }
      stand[nach].push({ werte: stand.werte.slice(), was: s.was, zeit: jetzt(), beiseite: s.beiseite });
      stand[nach] = stand[nach].slice(-schritte_hoechstens);
      stand.werte = s.werte.slice();
      if (s.beiseite && von === "zurueck") {
        zurueck_legen();
      } else {
        if (s.beiseite && zurueckgelegt !== null) {
          beiseite_legen(zurueckgelegt);  // the drop done again: the text goes aside again
        }
        speichern();
      }
      return s.was;
    }

    // The drop of unreadable text taken back: the text as it was kept goes
    // back under the name. The table shows of it what can be read.
    function zurueck_legen() {
      let text = null;
      try {
        text = ablage.lesen(beiseite_name);
      } catch (e) {
        text = null;
      }
      if (text === null) {
        speichern();
        return;
      }
      if (schreiben(text)) {
        try {
          ablage.entfernen(beiseite_name);
        } catch (e) {
          // the copy stays aside; nothing is lost by it
        }
        zurueckgelegt = text;
      }
    }

    anfangen();

    return {
      bericht: bericht,
      // The store took the last write (false: the table is not kept).
      gespeichert: () => !kaputt,
      frisch: frisch,
      werte: () => stand.werte.slice(),
      nur_abweichende: () => stand.nur_abweichende,
      nur_abweichende_setzen: function (an) {
        vor_aenderung();
        if (stand.nur_abweichende !== an) {
          stand.nur_abweichende = an;
          speichern();
        }
      },
      // A whole table, as a step that names it (was).
      setzen: aendern,
      // One output of one slot ticked (an) or not, on the newest table.
      ausgang: function (zeile, ausgang, an, was) {
        vor_aenderung();
        const werte = stand.werte.slice();
        const bit = tafeln.ausgaenge[ausgang].wert;
        werte[zeile] = an ? werte[zeile] | bit : werte[zeile] & ~bit;
        if (werte[zeile] !== stand.werte[zeile]) {
          aendern(werte, was);
        }
      },
      // The locomotive's details, and some of them set (teil: notiz,
      // ausgangsnamen, tastennamen, decoder).
      lok: () => JSON.parse(JSON.stringify(stand.lok)),
      lok_setzen: function (teil) {
        vor_aenderung();
        const neu = Object.assign({}, stand.lok, teil);
        stand.lok = lok_lesen(tafeln, neu, []);
        speichern();
      },
      // When the step that undo or redo would take was made (0: before
      // steps had times; null: there is none).
      zeit_zurueck: () => (stand.zurueck.length ? stand.zurueck[stand.zurueck.length - 1].zeit || 0 : null),
      zeit_vor: () => (stand.vor.length ? stand.vor[stand.vor.length - 1].zeit || 0 : null),
      // The whole kept text, for a copy under another name.
      text: () => text_von(stand),
      rueckgaengig: () => schritt("zurueck", "vor"),
      wiederholen: () => schritt("vor", "zurueck"),
      kann_zurueck: () => stand.zurueck.length > 0,
      kann_vor: () => stand.vor.length > 0,
      link: () => link(stand.werte),
      antworten: (antwort) => antworten(tafeln, stand.werte, antwort),
    };
  }

  return {
    neu: neu,
    schritte_hoechstens: schritte_hoechstens,
    hoechstwert: hoechstwert,
    werkseinstellung: werkseinstellung,
    gueltig: gueltig,
    zeilen_wort: zeilen_wort,
    cvs_wort: cvs_wort,
    cv_wert_liste: cv_wert_liste,
    platz_antwort: platz_antwort,
    antworten: antworten,
    zu_hohe_ausgaenge: zu_hohe_ausgaenge,
    zu_hoch_grund: zu_hoch_grund,
    link_vorsilbe: link_vorsilbe,
    link: link,
    link_lesen: link_lesen,
    cv_text_lesen: cv_text_lesen,
    wertzeile: wertzeile,
    formate: formate,
    exportieren: exportieren,
    aus_cv_werten: aus_cv_werten,
    cv_satz: cv_satz,
    uebergangen_wort: uebergangen_wort,
    lok_leer: lok_leer,
    lok_lesen: lok_lesen,
    tasten_anzahl: tasten_anzahl,
    jetzt: jetzt,
    text_von: text_von,
  };
})();
