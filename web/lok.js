// The locomotives in the table view: the choice of the one shown with
// "Neue Lok", "Kopie" and "Löschen", its name, address and note, the names
// of its outputs and keys, the values read from its decoder, the exports
// for the programs that write decoders, the fleet file, and the card that
// printing the table view gives. What a locomotive holds is the fleet's
// (flotte.js); this part shows it and hands the user's changes to it. The
// table view (tabelle.js) gives it the fleet and hooks when its rows are
// built (bauen):
//   gewechselt()       another locomotive is shown, or the one shown changed
//                      as a whole: the table draws it anew
//   namen()            its names changed: the table's heads and labels
//   decoder()          its decoder's values changed: the marks and the result
//   setzen(werte, was, text, ort)  the table set, as a step, and said where ort says
//   melden(text, fehler, ort, zuruecknehmen)  a message; with zuruecknehmen a
//                      "Rückgängig" beside it that calls it
//   liste()            the listing the result shows ({ zeilen }, or null)
"use strict";
const Lok = (function (grund, belegung, flotte_teil, document, window) {
  const $ = grund.$;
  const auswahl = $("lok-auswahl");
  const name_feld = $("lok-name");
  const adresse_feld = $("lok-adresse");
  const notiz_feld = $("lok-notiz");
  const feld_meldung = $("lok-feld-meldung");
  const decoder_feld = $("decoder-werte");
  const decoder_meldung = $("decoder-meldung");
  const export_format = $("export-format");
  const export_meldung = $("export-meldung");
  const flotte_meldung = $("flotte-meldung");
  let tafeln = null;
  let flotte = null;              // the fleet (flotte.js)
  let haken = null;               // the table view's hooks
  let ausgangsfelder = [];        // the outputs' name fields, in output order
  let tastenfelder = [];          // the keys' name fields, F0 to F15

  // ---- Words --------------------------------------------------------------------------
  // A locomotive as the choice names it: two of one name are told apart by
  // their address, or by their place.
  function bezeichnung(e, liste) {
    const gleich = liste.filter((x) => x.name === e.name);
    if (gleich.length < 2) {
      return e.name;
    }
    const eigene_adresse = e.adresse && gleich.filter((x) => x.adresse === e.adresse).length === 1;
    return e.name + (eigene_adresse ? " (Adresse " + e.adresse + ")" : " (" + (gleich.indexOf(e) + 1) + ")");
  }

  // A name as a file name can hold it, on any system: letters, digits,
  // "-", "_" and "." are kept, each run of anything else is one "-".
  function dateiname(name) {
    const n = name.normalize("NFC").replace(/[^\p{L}\p{N}_.]+/gu, "-").replace(/^[-.]+|[-.]+$/g, "");
    return n || "Lok";
  }

  // The name of a file the page saves for the locomotive shown.
  function datei_fuer(teil) {
    return dateiname(flotte.eintrag().name) + "-" + teil;
  }

  // An output by the names it has: the program's and, if given, this
  // locomotive's ("Aux 1 (Führerstandslicht)").
  function ausgang_name(a, lok) {
    const eigen = lok.ausgangsnamen[a.zeichen];
    return eigen ? a.name + " (" + eigen + ")" : a.name;
  }

  // ---- Building -------------------------------------------------------------------------
  function bauen(t, f, h) {
    tafeln = t;
    flotte = f;
    haken = h;
    const ausgaenge = $("ausgangsnamen");
    ausgangsfelder = tafeln.ausgaenge.map(function (a) {
      const feld = namensfeld(ausgaenge, a.name + " (" + a.zeichen + ")", "ausgangsname");
      feld.dataset.zeichen = a.zeichen;
      return feld;
    });
    const tasten = $("tastennamen");
    tastenfelder = [];
    for (let n = 0; n < belegung.tasten_anzahl; n++) {
      const feld = namensfeld(tasten, "F" + n, "tastenname");
      feld.dataset.taste = String(n);
      tastenfelder.push(feld);
    }
    zeigen();
  }

  function namensfeld(wo, beschriftung, klasse) {
    const label = grund.element(wo, "label", "", "");
    grund.element(label, "span", "", beschriftung);
    const feld = document.createElement("input");
    feld.type = "text";
    feld.className = klasse;
    feld.autocomplete = "off";
    label.appendChild(feld);
    feld.addEventListener("change", namen_nehmen);
    return feld;
  }

  // The locomotive shown, into the choice and the fields.
  function zeigen() {
    const liste = flotte.liste();
    const aktuell = flotte.aktuell();
    auswahl.replaceChildren();
    for (const e of liste) {
      const o = grund.element(auswahl, "option", "", bezeichnung(e, liste));
      o.value = e.id;
      o.selected = e.id === aktuell;
    }
    const e = flotte.eintrag();
    const lok = flotte.modell().lok();
    if (document.activeElement !== name_feld) {
      name_feld.value = e.name;
    }
    if (document.activeElement !== adresse_feld) {
      adresse_feld.value = e.adresse === null ? "" : String(e.adresse);
    }
    if (document.activeElement !== notiz_feld) {
      notiz_feld.value = lok.notiz;
    }
    ausgangsfelder.forEach((f) => { f.value = lok.ausgangsnamen[f.dataset.zeichen] || ""; });
    tastenfelder.forEach((f) => { f.value = lok.tastennamen[f.dataset.taste] || ""; });
    name_feld.removeAttribute("aria-invalid");
    adresse_feld.removeAttribute("aria-invalid");
    decoder_zeigen();
    $("export-format").querySelector('option[value="dccex-haupt"]').disabled = e.adresse === null;
  }

  // ---- The choice and its buttons --------------------------------------------------------
  auswahl.addEventListener("change", function () {
    if (flotte && flotte.wechseln(auswahl.value)) {
      zeigen();
      haken.gewechselt();
    }
  });
  $("lok-neu").addEventListener("click", function () {
    if (flotte) {
      flotte.neue();
      nach_flotte("Neue Lok \"" + flotte.eintrag().name + "\" angelegt, auf Werkseinstellung.");
      name_feld.focus();
      name_feld.select();
    }
  });
  $("lok-kopie").addEventListener("click", function () {
    if (flotte) {
      flotte.kopie();
      nach_flotte("Kopie \"" + flotte.eintrag().name + "\" angelegt.");
    }
  });
  // Deleting can be taken back: by the "Rückgängig" beside its message, or
  // by Ctrl+Z, which takes the newest change.
  $("lok-loeschen").addEventListener("click", function () {
    if (flotte) {
      const name = flotte.loeschen();
      nach_flotte("Lok \"" + name + "\" gelöscht.", true);
    }
  });

  function nach_flotte(text, zuruecknehmen) {
    zeigen();
    haken.gewechselt();
    haken.melden(text + " " + grund.zuruecknehmen_wie(), false, undefined, zuruecknehmen ? function () {
      const r = flotte.rueckgaengig();
      zeigen();
      haken.gewechselt();
      if (r) {
        haken.melden("Rückgängig gemacht: " + r.was + ".", false);
      }
    } : undefined);
  }

  // ---- Name, address, note ------------------------------------------------------------------
  // Taken when a field is left or Enter is pressed. A name is required, an
  // address from 1 to 10239 or none: a field that holds neither keeps its
  // text, marked, and says why beside it.
  name_feld.addEventListener("change", function () {
    const name = name_feld.value.trim();
    if (name === "") {
      name_feld.setAttribute("aria-invalid", "true");
      melden_feld("Eine Lok braucht einen Namen; er bleibt \"" + flotte.eintrag().name + "\".", true);
      return;
    }
    name_feld.removeAttribute("aria-invalid");
    flotte.name_setzen(name);
    melden_feld("");
    zeigen();
  });
  adresse_feld.addEventListener("change", function () {
    const text = adresse_feld.value.trim();
    const a = text === "" ? null : /^\d{1,5}$/.test(text) ? Number(text) : NaN;
    if (Number.isNaN(a) || !flotte.adresse_setzen(a)) {
      adresse_feld.setAttribute("aria-invalid", "true");
      melden_feld("Eine DCC-Adresse ist eine Zahl von 1 bis " + flotte_teil.adresse_hoechstens +
                  " (oder leer); die Adresse bleibt " + (flotte.eintrag().adresse || "leer") + ".", true);
      return;
    }
    adresse_feld.removeAttribute("aria-invalid");
    melden_feld("");
    zeigen();
  });
  notiz_feld.addEventListener("change", function () {
    flotte.modell().lok_setzen({ notiz: notiz_feld.value });
  });

  function melden_feld(text, fehler) {
    feld_meldung.className = fehler ? "fehler" : "";
    feld_meldung.textContent = text;
  }

  function namen_nehmen() {
    const ausgangsnamen = {};
    ausgangsfelder.forEach((f) => { ausgangsnamen[f.dataset.zeichen] = f.value; });
    const tastennamen = {};
    tastenfelder.forEach((f) => { tastennamen[f.dataset.taste] = f.value; });
    flotte.modell().lok_setzen({ ausgangsnamen: ausgangsnamen, tastennamen: tastennamen });
    haken.namen();
  }

  // ---- The decoder's values ---------------------------------------------------------------
  // Read by the CV text reader, in every form it takes, and DCC-EX's
  // answers. With them known, the table compares with them, not with the
  // factory setting.
  function decoder_zeigen() {
    const d = flotte.modell().lok().decoder;
    const n = d ? Object.keys(d).length : 0;
    $("decoder-vergessen").disabled = !d;
    $("decoder-als-tabelle").disabled = !d;
    decoder_meldung.className = "";
    decoder_meldung.textContent = d ? "Bekannt: die Werte von " + belegung.cvs_wort(n) +
      " aus dem Decoder; die Tabelle vergleicht mit ihnen." : "";
  }

  function decoder_nehmen(text, woher) {
    const gelesen = belegung.cv_text_lesen(tafeln, text);
    if (gelesen.fehler) {
      decoder_feld.setAttribute("aria-invalid", "true");
      decoder_meldung.className = "fehler";
      decoder_meldung.textContent = woher + gelesen.fehler + " Die Werte des Decoders bleiben, wie sie waren.";
      grund.zeigen(decoder_meldung);
      return;
    }
    decoder_feld.removeAttribute("aria-invalid");
    const d = {};
    for (const [cv, w] of gelesen.werte) {
      d[cv] = w;
    }
    flotte.modell().lok_setzen({ decoder: d });
    haken.decoder();
    decoder_zeigen();
    const fehlen = tafeln.plaetze.length - gelesen.werte.size;
    decoder_meldung.textContent = woher + "Werte von " + belegung.cvs_wort(gelesen.werte.size) +
      " übernommen" + (fehlen ? "; " + fehlen + " der " + tafeln.plaetze.length + " CVs nennen sie nicht (sie gelten als zu schreiben)" : "") +
      (gelesen.uebergangen ? "; " + belegung.uebergangen_wort(gelesen.uebergangen) : "") + ".";
    grund.zeigen(decoder_meldung);
  }

  $("decoder-uebernehmen").addEventListener("click", function () {
    if (flotte) {
      decoder_nehmen(decoder_feld.value, "");
    }
  });
  $("decoder-datei").addEventListener("change", async function (e) {
    const f = e.target.files[0];
    e.target.value = "";
    if (flotte && f) {
      decoder_nehmen(await f.text(), f.name + ": ");
    }
  });
  $("decoder-vergessen").addEventListener("click", function () {
    if (flotte) {
      flotte.modell().lok_setzen({ decoder: null });
      haken.decoder();
      decoder_zeigen();
      decoder_meldung.textContent = "Die Werte des Decoders sind vergessen; die Tabelle vergleicht wieder mit der Werkseinstellung.";
    }
  });
  // The table set to what the decoder holds, where it says; the CVs it does
  // not name stay as they are.
  $("decoder-als-tabelle").addEventListener("click", function () {
    const d = flotte && flotte.modell().lok().decoder;
    if (d) {
      const werte = flotte.modell().werte().map((w, i) => (d[tafeln.plaetze[i].cv] !== undefined ? d[tafeln.plaetze[i].cv] : w));
      const n = Object.keys(d).length;
      haken.setzen(werte, "Decoderwerte als Tabelle", belegung.cvs_wort(n) + " aus den Werten des Decoders" +
                   (n < tafeln.plaetze.length ? ", die übrigen unverändert." : "."), decoder_meldung);
    }
  });

  // ---- Exports ---------------------------------------------------------------------------------
  // The listing the result shows, in the chosen format, copied or saved. A
  // value above what a CV holds is left out, and named.
  const endungen = { "liste": "cv.txt", "csv": "cv.csv", "lokprogrammer": "cv-lokprogrammer.txt",
                     "dccex": "dccex.txt", "dccex-haupt": "dccex-haupt.txt" };

  function export_text() {
    const liste = haken.liste();
    if (!liste || liste.zeilen.length === 0) {
      melden_export("Keine CV-Werte zum Ausgeben.", false);
      return null;
    }
    const e = belegung.exportieren(tafeln, export_format.value, liste.zeilen, flotte.eintrag().adresse);
    if (!e) {
      melden_export("Für das Hauptgleis braucht die Lok eine DCC-Adresse.", true);
      return null;
    }
    if (e.zeilen === 0) {
      melden_export("Nichts ausgegeben:" + weg_satz(e.weg), true);
      return null;
    }
    return e;
  }

  function weg_satz(weg) {
    return weg.length === 0 ? "" : " Ausgelassen: " + belegung.cv_wert_liste(weg) +
      ", über " + tafeln.cv_hoechstens + ": so passt der Wert in keine CV.";
  }

  function melden_export(text, fehler) {
    export_meldung.className = fehler ? "fehler" : "";
    export_meldung.textContent = text;
    grund.zeigen(export_meldung);
  }

  $("export-kopieren").addEventListener("click", async function () {
    const e = flotte && export_text();
    if (e) {
      const gut = await grund.in_zwischenablage(e.text);
      melden_export(gut ? belegung.zeilen_wort(e.zeilen) + " kopiert." + weg_satz(e.weg)
        : "Kopieren ist hier nicht erlaubt; bitte speichern.", e.weg.length > 0 || !gut);
    }
  });
  $("export-speichern").addEventListener("click", function () {
    const e = flotte && export_text();
    if (e) {
      const name = datei_fuer(endungen[export_format.value]);
      grund.herunterladen(name, e.text);
      melden_export(name + " gespeichert." + weg_satz(e.weg), e.weg.length > 0);
    }
  });

  // ---- The fleet as one file ------------------------------------------------------------------
  $("loks-speichern").addEventListener("click", function () {
    if (flotte) {
      grund.herunterladen("tastwerk-loks.json", flotte.datei());
      const n = flotte.liste().length;
      melden_flotte("tastwerk-loks.json gespeichert: " + (n === 1 ? "1 Lok." : n + " Loks."), false);
    }
  });
  $("loks-laden").addEventListener("change", async function (e) {
    const f = e.target.files[0];
    e.target.value = "";
    if (!flotte || !f) {
      return;
    }
    const r = flotte_teil.datei_lesen(tafeln, await f.text());
    if (r.fehler) {
      melden_flotte(f.name + ": " + r.fehler, true);
      return;
    }
    flotte.hinzufuegen(r.loks, (r.loks.length === 1 ? "1 Lok" : r.loks.length + " Loks") + " aus " + f.name);
    zeigen();
    haken.gewechselt();
    melden_flotte(f.name + ": " + (r.loks.length === 1 ? "1 Lok" : r.loks.length + " Loks") + " hinzugefügt. " + grund.zuruecknehmen_wie(), false);
  });

  function melden_flotte(text, fehler) {
    flotte_meldung.className = fehler ? "fehler" : "";
    flotte_meldung.textContent = text;
    grund.zeigen(flotte_meldung);
  }

  // ---- The card for print --------------------------------------------------------------------------
  // The locomotive's name, address, note and the date; each key and
  // condition with the outputs it switches, by their names; the CVs to write
  // stand in the result, printed first; and what happens to the others.
  function karte() {
    if (!flotte) {
      return;
    }
    const k = $("lok-karte");
    k.replaceChildren();
    const e = flotte.eintrag();
    const lok = flotte.modell().lok();
    grund.element(k, "h2", "", e.name);
    const angaben = [e.adresse ? "DCC-Adresse " + e.adresse : "ohne DCC-Adresse",
      "Stand " + new Date().toLocaleDateString("de-DE", { day: "numeric", month: "long", year: "numeric" })];
    grund.element(k, "p", "", angaben.join(" · "));
    if (lok.notiz) {
      grund.element(k, "p", "", lok.notiz);
    }
    const ul = grund.element(k, "ul", "belegung", "");
    const werte = flotte.modell().werte();
    tafeln.plaetze.forEach(function (p, i) {
      const ausgaenge = tafeln.ausgaenge.filter((a) => werte[i] & a.wert).map((a) => ausgang_name(a, lok));
      const li = grund.element(ul, "li", "", "");
      grund.element(li, "span", "platz", platz_name(p, lok) + ": ");
      grund.element(li, "span", "", ausgaenge.length ? ausgaenge.join(", ") : "nichts");
    });
    grund.element(k, "p", "rest", lok.decoder ? "Alle anderen CVs bleiben, wie sie im Decoder sind."
      : "Alle anderen CVs bleiben auf Werkseinstellung.");
  }
  window.addEventListener("beforeprint", karte);

  // A slot by its label and, for a key with a name, that name.
  function platz_name(p, lok) {
    const m = /^F(\d+) /.exec(p.name);
    const eigen = m ? lok.tastennamen[m[1]] : null;
    return eigen ? p.name + " (" + eigen + ")" : p.name;
  }

  return {
    bauen: bauen,
    zeigen: zeigen,
    dateiname: dateiname,
    ausgang_name: ausgang_name,
    platz_name: platz_name,
  };
})(Grund, Belegung, Flotte, document, window);
