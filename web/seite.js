// The page around the program: two views of one job. "Dialog" is the
// program's own dialogue with a terminal for each run; "Tabelle" is a table
// of keys against outputs whose values come from runs of the program,
// unseen (tabelle.js). Below both, the result: the last listing as a table.
// This part holds the transcript, the dialogue with its answer keys, the
// result, the files, links and the views, and is the only part that knows
// the dialogue's current run. It asks a run only through its methods, and
// says the table's messages only through the table.
"use strict";
(function (grund, belegung, laeufe, tabelle, window, document) {
  const $ = grund.$;
  const ausgabe = $("ausgabe");
  const status = $("status");
  const meldung = $("meldung");
  const dialog_meldung = $("dialog-meldung");
  const eingabe = $("eingabe");
  const datei = $("datei");
  const reiter = { dialog: $("ansicht-dialog"), tabelle: $("ansicht-tabelle") };
  const felder = { dialog: $("dialog"), tabelle: $("tabellenansicht") };
  const link_anfang = "#" + tabelle.link_vorsilbe;  // what a link's fragment begins with
  let tafeln = null;        // the program's slot and output tables, once they are there
  let dialoglauf = null;    // the dialogue's current run
  let ansicht = "dialog";   // the view shown
  let tasten = [];          // the answer keys: { knopf, fragen, zeichen }
  let link_roh = null;      // a link's fragment, taken from the address, until the table is there
  let vorige = null;        // the typed lines before "Neu beginnen", to take it back once
  let programm_fehlt = null;  // why the program cannot run here, if it cannot

  // ---- Messages -------------------------------------------------------------------------
  // In view of the control that asked: the page's buttons below the result
  // have their line under them, the dialogue's buttons theirs.
  function melden(feld, text, fehler) {
    feld.className = fehler ? "fehler" : "";
    feld.textContent = text;
    if (text) {
      grund.zeigen(feld);
    }
  }
  const unten_melden = (text, fehler) => melden(meldung, text, fehler);

  // ---- Transcript -------------------------------------------------------------------
  // Standard output as text nodes; a typed line (class eingabe) and a line
  // of standard error (class hinweis) each as an element of its own, where
  // it came, as on the console. Scrolled to its end once per frame.
  const ans_ende = grund.einmal_je_bild(function () {
    ausgabe.scrollTop = ausgabe.scrollHeight;
  });
  // A phone's keyboard makes the transcript shorter: its last line stays in view.
  if (window.ResizeObserver) {
    new ResizeObserver(ans_ende).observe(ausgabe);
  }
  window.addEventListener("resize", ans_ende);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", ans_ende);
  }

  function text_anhaengen(text) {
    const letzter = ausgabe.lastChild;
    if (letzter && letzter.nodeType === Node.TEXT_NODE) {
      letzter.appendData(text);
    } else {
      ausgabe.appendChild(document.createTextNode(text));
    }
    ans_ende();
  }

  // ---- What a screen reader is told ------------------------------------------------------
  // The transcript is a polite log: what the program writes after a typed
  // answer is read out. A run that gives lines again (Zurück, a reload,
  // Neu beginnen taken back), a fresh start and a file's run would read
  // out the whole transcript, or a thousand hints: the log keeps quiet
  // then (aria-live off) until the run waits for a typed answer or ends,
  // and one short line in the dialogue's message line says what happened.
  function still(an) {
    ausgabe.setAttribute("aria-live", an ? "off" : "polite");
  }

  // ---- The dialogue's runs -----------------------------------------------------------------
  // quelle: an answer file, or null for typed answers; wiederholen: typed
  // lines to give again ("Zurück", a reload); leise: a fresh start that
  // is announced in one line, not read out.
  function starten(quelle, wiederholen, leise) {
    if (programm_fehlt) {
      return;
    }
    if (dialoglauf) {
      dialoglauf.aufgeben();
    }
    ausgabe.replaceChildren();
    status.textContent = "";
    status.className = "";
    melden(meldung, "");
    melden(dialog_meldung, "");
    eingabe.value = "";
    eingabe.readOnly = false;
    eingabe.placeholder = "";
    still(!!quelle || wiederholen !== undefined || !!leise);
    dialoglauf = new laeufe.Lauf(quelle, {
      wiederholen: wiederholen,
      haken: Object.assign(laeufe.hinweise_in(ausgabe, "span", ans_ende), {
        text: text_anhaengen,
        eingabe: function (text) {
          grund.element(ausgabe, "span", "eingabe", text);
          ans_ende();
        },
        liste: ergebnis_melden,
        stand: stand_melden,
        taste: function () {
          eingabe.value = "";
        },
        // The end: the input line takes nothing more, and says so; the
        // focus, if it was on the dialogue's input, goes to "Neu beginnen",
        // what comes next (the result is read from there on).
        ende: function (l) {
          still(false);
          status.textContent = laeufe.satz(l);
          status.className = l.status() === 0 ? "" : "abbruch";
          if (quelle) {
            const n = ausgabe.querySelectorAll(".hinweis").length;
            melden(dialog_meldung, "Datei " + quelle.name + " gelesen" +
                   (n ? ": " + (n === 1 ? "1 Hinweis" : n + " Hinweise") + " im Dialog." : "."));
          }
          eingabe.readOnly = true;
          eingabe.placeholder = "Das Programm ist beendet: Neu beginnen für einen neuen Dialog.";
          const f = document.activeElement;
          if (f === eingabe || f === document.body || $("antworttasten").contains(f)) {
            $("neu").focus({ preventScroll: true });
          }
          ergebnis_melden();
        },
      }),
    });
    dialog_merken();
    ergebnis_melden();
    knoepfe_stellen();
    eingabe.focus();
  }

  // ---- The dialogue kept with the tab ---------------------------------------------------------
  // A typed dialogue's lines stay with the tab (sessionStorage), so that a
  // reload or Back and forth brings it back where it stood, its lines given
  // again without the pauses as "Zurück" does. A run from a file keeps
  // nothing. Written once per frame, however many lines a paste sends.
  // Written only when the run or its lines changed; written at once when
  // the tab is hidden or left, as no frame may come before that.
  let gemerkt_von = null, gemerkt_zeilen = -1;
  function dialog_schreiben() {
    const l = dialoglauf;
    const n = l && l.tastatur() ? l.anzahl_getippt() : 0;
    if (l === gemerkt_von && n === gemerkt_zeilen) {
      return;
    }
    gemerkt_von = l;
    gemerkt_zeilen = n;
    try {
      if (n > 0) {
        grund.sitzung.schreiben("dialog", JSON.stringify(l.getippt()));
      } else {
        grund.sitzung.entfernen("dialog");
      }
    } catch (e) {
      // a tab whose storage refuses: the dialogue is not kept over a reload
    }
  }
  const dialog_merken = grund.einmal_je_bild(dialog_schreiben);
  window.addEventListener("pagehide", dialog_schreiben);
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) {
      dialog_schreiben();
    }
  });

  function dialog_gemerkt() {
    try {
      const z = JSON.parse(grund.sitzung.lesen("dialog"));
      return Array.isArray(z) && z.length > 0 && z.every((x) => typeof x === "string") ? z : null;
    } catch (e) {
      return null;
    }
  }

  // What the dialogue's state allows, after each change of it: once per
  // frame, however many lines a paste sends.
  const stand_melden = grund.einmal_je_bild(function () {
    knoepfe_stellen();
    dialog_merken();
    if (dialoglauf && dialoglauf.tastatur() && dialoglauf.frage() !== null && ausgabe.getAttribute("aria-live") === "off") {
      still(false);
    }
  });

  // Which buttons and answer keys the dialogue's state allows. A control
  // that hides or goes off while it has the focus hands the focus on: to
  // the first answer key shown (the next question's), else to the input
  // line while the run waits for lines, else to "Neu beginnen".
  function knoepfe_stellen() {
    const l = dialoglauf;
    const vorher = document.activeElement;
    const stellen = grund.stellen;
    stellen($("zurueck"), "disabled", !l || !l.tastatur() || l.anzahl_getippt() === 0);
    stellen($("zurueck"), "hidden", !!l && !l.tastatur());
    stellen($("neu-rueckgaengig"), "hidden", vorige === null);
    stellen($("in-tabelle"), "disabled", !l || !l.beantwortet() || !l.plaetze() || !tafeln);
    stellen($("antworten-speichern"), "hidden", ansicht === "dialog" && !!l && !l.tastatur());
    const frage = l && l.tastatur() ? l.frage() : null;
    const platz = frage === "platz" ? l.gefragter_platz() : -1;
    for (const t of tasten) {
      stellen(t.knopf, "hidden", !t.fragen.includes(frage));
      if (t.zeichen === "werk" && platz >= 0) {
        stellen(t.knopf.querySelector(".zeichen"), "textContent", belegung.platz_antwort(tafeln, tafeln.plaetze[platz].werk));
      }
    }
    if (vorher && vorher !== document.body && (vorher.hidden || vorher.disabled) && felder.dialog.contains(vorher)) {
      const naechste = tasten.find((t) => !t.knopf.hidden);
      (naechste ? naechste.knopf : l && !l.fertig() && l.tastatur() ? eingabe : $("neu")).focus();
    }
  }

  // ---- Typing -------------------------------------------------------------------
  function taste_gedrueckt() {
    eingabe.value = "";
    dialoglauf.taste_gedrueckt();
  }

  // A line typed in the new run after "Neu beginnen": no way back then.
  function getippt(text) {
    if (vorige !== null) {
      vorige = null;
      melden(dialog_meldung, "");
    }
    dialoglauf.zeile(text);
  }

  $("zeile").addEventListener("submit", function (e) {
    e.preventDefault();
    if (!dialoglauf) {
      return;
    }
    if (dialoglauf.wartet()) {
      taste_gedrueckt();
      return;
    }
    getippt(eingabe.value);
    eingabe.value = "";
    eingabe.focus();
  });

  // Several lines pasted at once are sent as typed lines; what follows
  // the last line end stays in the input line, and a selection is
  // replaced by the paste. At the final wait a paste ends the wait like a
  // key, and nothing of it is typed. Each line costs the same, however
  // many came before it.
  eingabe.addEventListener("paste", function (e) {
    if (dialoglauf && dialoglauf.wartet()) {
      e.preventDefault();
      taste_gedrueckt();
      return;
    }
    const text = e.clipboardData.getData("text/plain");
    if (!/[\r\n]/.test(text) || !dialoglauf) {
      return;
    }
    e.preventDefault();
    const alt = eingabe.value;
    const ganz = alt.slice(0, eingabe.selectionStart) + text + alt.slice(eingabe.selectionEnd);
    const zeilen = ganz.split(/\r\n|\r|\n/);
    eingabe.value = zeilen.pop();
    for (const z of zeilen) {
      getippt(z);
    }
  });

  // At the final wait any key counts but Tab (to leave the field), a
  // modifier alone, and a key held down since before the wait.
  const keine_taste = ["Tab", "Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "NumLock"];
  eingabe.addEventListener("keydown", function (e) {
    if (!dialoglauf || !dialoglauf.wartet() || keine_taste.includes(e.key)) {
      return;
    }
    e.preventDefault();  // a held Enter would send the form
    if (!e.repeat) {
      taste_gedrueckt();
    }
  });
  // A phone's keyboard may tell no key, only the text it put in.
  eingabe.addEventListener("input", function () {
    if (dialoglauf && dialoglauf.wartet()) {
      taste_gedrueckt();
    }
  });

  // The answer keys: the legend at hand on a phone, each with its name.
  // Only the keys that answer the question the program waits at are shown
  // (the question comes from the run, by the program's own texts). An
  // output's key adds its character to the input line; the end mark and
  // the answers to a question send the line with it; at the final wait a
  // key ends it. "wie Werk" sends the slot's factory answer, which it
  // shows; "Rest wie Werk" answers the block's remaining slots so and
  // declines the blocks after it, so that the listing question comes next.
  // The focus stays where it was, so that a phone's keyboard does not come
  // up.
  function antworttasten_bauen() {
    const feld = $("antworttasten");
    const liste = tafeln.ausgaenge.map((a) => [a.zeichen, a.name, ["platz"], false]);
    liste.push(["0", "Ende", ["platz"], true],
      [tafeln.weiter.ja, "ja", ["weiter"], true],
      [tafeln.liste.alle, "alle", ["liste"], true],
      [tafeln.liste.abweichende, "abweichende", ["liste"], true],
      [tafeln.weiter.nein, "nein", ["weiter", "liste"], true],
      ["", "Taste drücken", ["taste"], true],
      ["werk", "wie Werk", ["platz"], true],
      ["rest", "Rest wie Werk", ["platz"], true]);
    tasten = liste.map(function ([zeichen, name, fragen, senden]) {
      const eigen = zeichen === "werk" || zeichen === "rest";
      const b = grund.element(feld, "button", eigen ? "antworttaste breit" : "antworttaste", "");
      b.type = "button";
      b.dataset.zeichen = zeichen;
      if (zeichen && zeichen !== "rest") {
        grund.element(b, "span", "zeichen", eigen ? "" : zeichen);
        b.appendChild(document.createTextNode(" "));
      }
      grund.element(b, "span", "name", name);
      b.addEventListener("click", function () {
        if (!dialoglauf) {
          return;
        }
        if (dialoglauf.wartet()) {
          taste_gedrueckt();
          return;
        }
        if (eigen) {
          werk_antworten(zeichen === "rest");
          return;
        }
        const text = eingabe.value + (eingabe.value && !/\s$/.test(eingabe.value) ? " " : "") + zeichen;
        if (senden) {
          eingabe.value = "";
          getippt(text);
        } else {
          eingabe.value = text + " ";
        }
      });
      return { knopf: b, fragen: fragen, zeichen: zeichen };
    });
  }

  // The factory answer for the slot asked, or (rest) for it and every slot
  // after it in its block, then "no" to the next block if there is one.
  function werk_antworten(rest) {
    const i = dialoglauf.gefragter_platz();
    if (i < 0) {
      return;
    }
    const block = tafeln.plaetze[i].block;
    const zeilen = [];
    for (let k = i; k < tafeln.plaetze.length && (k === i || (rest && tafeln.plaetze[k].block === block)); k++) {
      zeilen.push(belegung.platz_antwort(tafeln, tafeln.plaetze[k].werk));
    }
    if (rest && tafeln.plaetze.some((p) => p.block > block)) {
      zeilen.push(tafeln.weiter.nein);
    }
    eingabe.value = "";
    for (const z of zeilen) {
      getippt(z);
    }
  }

  // ---- Dialogue buttons ---------------------------------------------------------------------
  // "Neu beginnen" can be taken back once, until a line is typed in the new
  // run: its "Rückgängig", or Ctrl+Z in the dialogue view outside a text.
  $("neu").addEventListener("click", function () {
    neu_beginnen();
  });

  function neu_beginnen() {
    if (programm_fehlt) {
      melden(dialog_meldung, programm_fehlt, true);
      return;
    }
    const l = dialoglauf;
    vorige = l && l.tastatur() && l.anzahl_getippt() > 0 ? l.getippt() : null;
    starten(null, undefined, true);
    melden(dialog_meldung, vorige ? "Neu begonnen. Rückgängig holt die " + belegung.zeilen_wort(vorige.length) +
           " des vorigen Dialogs zurück." : "Neu begonnen.");
  }

  function neu_zuruecknehmen() {
    if (vorige === null) {
      return false;
    }
    const zeilen = vorige;
    vorige = null;
    starten(null, zeilen);
    melden(dialog_meldung, "Neu beginnen zurückgenommen: " + belegung.zeilen_wort(zeilen.length) + " wieder eingegeben.");
    return true;
  }
  $("neu-rueckgaengig").addEventListener("click", neu_zuruecknehmen);

  // The last typed line taken back: a fresh run gets the others again.
  $("zurueck").addEventListener("click", function () {
    if (dialoglauf && dialoglauf.tastatur() && dialoglauf.anzahl_getippt() > 0) {
      vorige = null;
      const zeilen = dialoglauf.getippt();
      starten(null, zeilen.slice(0, -1));
      melden(dialog_meldung, "Zurückgenommen: \"" + zeilen[zeilen.length - 1].slice(0, 80) + "\".");
    }
  });

  // The dialogue's assignment, as the program handed it over, into the
  // table, with the listing it asked for. The focus goes to the table's
  // grid, where the user goes on.
  $("in-tabelle").addEventListener("click", function () {
    if (dialoglauf && dialoglauf.beantwortet() && dialoglauf.plaetze()) {
      tabelle.uebernehmen(dialoglauf.plaetze(), dialoglauf.abweichende());
      ansicht_zeigen("tabelle");
      tabelle.fokus();
    }
  });

  // ---- The result ------------------------------------------------------------------------------
  // The last listing of the view shown: the dialogue's run, or the table's.
  // Where both views have one, it says whose it is. Its rows are kept and
  // written only where they changed.
  let ergebnis_rows = new Map();  // cv -> { tr, wert, name, zelle, ausgaenge, gezeigt }
  let ergebnis_stand = "";        // the view and the locomotive's details the rows were marked for
  let ergebnis_koerper = null;

  function aktuelle_liste() {
    if (ansicht === "tabelle") {
      return tabelle.liste();
    }
    return dialoglauf ? dialoglauf.ergebnis() : null;
  }

  function ergebnis_zeigen() {
    const inhalt = $("ergebnis-inhalt");
    const liste = aktuelle_liste();
    const beide = !!tabelle.liste() && !!dialoglauf && !!dialoglauf.ergebnis();
    const quelle = ansicht === "tabelle" ? (beide ? "Die Auflistung der Tabelle. " : "") + tabelle.vergleich()
      : beide ? "Die Auflistung des Dialogs." : "";
    if ($("ergebnis-quelle").textContent !== quelle) {
      $("ergebnis-quelle").textContent = quelle;
    }
    if (!liste || liste.zeilen.length === 0) {
      const text = liste ? "Keine CV weicht von der Werkseinstellung ab." : "Keine Auflistung.";
      const p = inhalt.querySelector("p.leer");
      if (!p || p.textContent !== text) {
        inhalt.replaceChildren();
        ergebnis_rows = new Map();
        ergebnis_koerper = null;
        grund.element(inhalt, "p", "leer", text);
      }
      return;
    }
    if (!ergebnis_koerper) {
      inhalt.replaceChildren();
      const t = grund.element(inhalt, "table", "", "");
      const kopf = grund.element(grund.element(t, "thead", "", ""), "tr", "", "");
      for (const name of ["CV", "Wert", "Taste oder Zustand und Richtung", "Ausgänge"]) {
        grund.element(kopf, "th", "", name).scope = "col";
      }
      ergebnis_koerper = grund.element(t, "tbody", "", "");
    }
    // Another comparison (the decoder's values, or none) marks every row anew,
    // and the locomotive's names name the outputs in the table view.
    const stand = ansicht + JSON.stringify(tabelle.lok_angaben());
    if (stand !== ergebnis_stand) {
      ergebnis_stand = stand;
      for (const r of ergebnis_rows.values()) {
        r.gezeigt = undefined;
      }
    }
    const da = new Set(liste.zeilen.map((z) => z.cv));
    for (const [cv, r] of ergebnis_rows) {
      if (!da.has(cv)) {
        r.tr.remove();
        ergebnis_rows.delete(cv);
      }
    }
    let vorher = null;
    for (const z of liste.zeilen) {
      let r = ergebnis_rows.get(z.cv);
      if (!r) {
        r = ergebnis_zeile(z.cv);
        ergebnis_rows.set(z.cv, r);
      }
      if ((vorher ? vorher.nextElementSibling : ergebnis_koerper.firstElementChild) !== r.tr) {
        if (vorher) {
          vorher.after(r.tr);
        } else {
          ergebnis_koerper.prepend(r.tr);
        }
      }
      if (r.gezeigt !== z.wert) {
        r.gezeigt = z.wert;
        r.wert.textContent = String(z.wert);
        const lok = ansicht === "tabelle" ? tabelle.lok_angaben() : belegung.lok_leer();
        r.ausgaenge.textContent = tafeln ? tafeln.ausgaenge.filter((a) => z.wert & a.wert)
          .map((a) => lok.ausgangsnamen[a.zeichen] ? a.name + " (" + lok.ausgangsnamen[a.zeichen] + ")" : a.name)
          .join(", ") : "";
        if (r.p) {
          tabelle.markieren(r.tr, r.name, r.zelle, r.p, z.wert);
        }
      }
      vorher = r.tr;
    }
  }

  function ergebnis_zeile(cv) {
    const p = tafeln ? tafeln.plaetze.find((x) => x.cv === cv) : null;
    const tr = document.createElement("tr");
    tr.dataset.cv = cv;
    grund.element(tr, "td", "", String(cv));
    const zelle = grund.element(tr, "td", "", "");
    const wert = grund.element(zelle, "span", "wert", "");
    const name = grund.element(tr, "td", "", p ? p.name : "");
    if (p) {
      name.dataset.name = grund.umlaute(p.name);
    }
    const ausgaenge = grund.element(tr, "td", "ausgaenge", "");
    return { tr: tr, wert: wert, zelle: zelle, name: name, ausgaenge: ausgaenge, p: p, gezeigt: undefined };
  }

  // The result and the buttons, once per frame however often a run asks.
  const ergebnis_melden = grund.einmal_je_bild(function () {
    ergebnis_zeigen();
    knoepfe_stellen();
  });

  function cv_zeilen_wort(n) {
    return n === 1 ? "1 CV-Zeile" : n + " CV-Zeilen";
  }

  // The CVs of the view's listing whose values no CV can hold.
  function zu_gross() {
    const liste = aktuelle_liste();
    return liste ? liste.zeilen.filter((z) => z.wert > tafeln.cv_hoechstens) : [];
  }

  function zu_gross_satz(werte, wie) {
    return werte.length === 0 ? "" : " " + wie + " " + belegung.cv_wert_liste(werte) +
      ": über " + tafeln.cv_hoechstens + ", so in keine CV zu schreiben. Nennen Sie für diese Tasten andere Ausgänge.";
  }

  // The listing's value lines, as the program writes them. A value that no
  // CV holds is never copied: its line is left out, and the message names
  // it, so that nothing reaches a decoder that it cannot take.
  $("kopieren").addEventListener("click", async function () {
    const liste = aktuelle_liste();
    const zeilen = liste ? liste.zeilen.filter((z) => z.wert <= tafeln.cv_hoechstens) : [];
    const weg = zu_gross();
    if (zeilen.length === 0) {
      unten_melden((weg.length ? "Nichts kopiert." : "Noch keine CV-Werte zum Kopieren.") +
                   zu_gross_satz(weg, "Nicht kopiert:"), weg.length > 0);
      return;
    }
    const text = zeilen.map((z) => belegung.wertzeile(tafeln, z.cv, z.wert)).join("\n") + "\n";
    const kopiert = await grund.in_zwischenablage(text);
    unten_melden(kopiert ? cv_zeilen_wort(zeilen.length) + " kopiert." + zu_gross_satz(weg, "Nicht kopiert:")
      : "Kopieren ist hier nicht erlaubt; bitte die Antworten speichern.", weg.length > 0 || !kopiert);
  });

  // Print: the result first; in the dialogue view, with the switch, the
  // result alone, without the transcript's pages.
  $("drucken").addEventListener("click", function () {
    window.print();
  });
  $("nur-ergebnis").addEventListener("change", function () {
    document.body.classList.toggle("nur-ergebnis", $("nur-ergebnis").checked);
  });

  // ---- Files saved -----------------------------------------------------------------------------
  // Named for the locomotive the table view shows: tastwerk-V-100-antworten.txt.
  function dateiname(teil) {
    const lok = tabelle.lok_name();
    return "tastwerk-" + (lok ? lok + "-" : "") + teil;
  }

  // Everything as shown, each element on a line of its own.
  function mitschrift() {
    let text = "";
    for (const k of ausgabe.childNodes) {
      if (k.nodeType === Node.TEXT_NODE) {
        text += k.data;
      } else {
        if (text !== "" && !text.endsWith("\n")) {
          text += "\n";
        }
        text += k.textContent + "\n";
      }
    }
    return text;
  }

  $("speichern").addEventListener("click", function () {
    grund.herunterladen(dateiname("ergebnis.txt"), mitschrift().replace(/\n/g, "\r\n"));
  });

  // An answer file that the console program reads as the page did: the
  // dialogue's typed lines, or the table's answers. It may name a value
  // above what a CV holds, as the console program's listing does with its
  // hint: the message says which.
  $("antworten-speichern").addEventListener("click", function () {
    const zeilen = ansicht === "tabelle" ? tabelle.antworten()
      : (dialoglauf && dialoglauf.tastatur() ? dialoglauf.getippt() : []);
    if (zeilen.length === 0) {
      unten_melden("Noch keine Antworten zum Speichern.");
      return;
    }
    grund.herunterladen(dateiname("antworten.txt"), zeilen.join("\r\n") + "\r\n");
    const weg = zu_gross();
    unten_melden(weg.length ? "Antworten gespeichert." + zu_gross_satz(weg, "Achtung,") : "", weg.length > 0);
  });

  // ---- Links ---------------------------------------------------------------------------------------
  // The page's own address with the table in its fragment: opened, the page
  // shows that table, and the fragment goes from the address at once, read
  // or not, so that a reload does not set it once more and a fragment that
  // cannot be read does not stop the next start. Nothing of it is sent.
  $("link-kopieren").addEventListener("click", async function () {
    if (!tafeln) {
      return;
    }
    const adresse = location.href.split("#")[0] + "#" + tabelle.link();
    tabelle.melden(await grund.in_zwischenablage(adresse)
      ? "Link kopiert: er öffnet diese Seite mit dieser Tabelle."
      : "Kopieren ist hier nicht erlaubt. Der Link: " + adresse, false);
  });

  function link_nehmen() {
    if (!location.hash.startsWith(link_anfang)) {
      return;
    }
    link_roh = location.hash.slice(1);
    try {
      history.replaceState(null, "", location.href.split("#")[0]);
    } catch (e) {
      location.hash = "";
    }
    ansicht_zeigen("tabelle");
    link_setzen();
  }

  function link_setzen() {
    if (tafeln && link_roh !== null && document.body.classList.contains("bereit")) {
      const roh = link_roh;
      link_roh = null;
      tabelle.link_lesen(roh);
    }
  }
  window.addEventListener("hashchange", link_nehmen);

  // ---- Files loaded ------------------------------------------------------------------------------
  // In the dialogue a run from the file; in the table its assignment. The
  // page's own transcript is no answer file: the dialogue refuses it, and
  // says which file to load instead.
  async function datei_nehmen(quelle) {
    if (programm_fehlt) {
      unten_melden(programm_fehlt, true);
      return;
    }
    if (!tafeln) {
      return;
    }
    if (ansicht === "tabelle") {
      tabelle.laden(quelle, unten_melden);
      return;
    }
    if (await laeufe.ist_mitschrift(quelle)) {
      unten_melden(quelle.name + " ist eine Mitschrift (\"Mitschrift speichern\"), keine Antwortdatei: sie wird " +
                   "nicht als Antworten gelesen. Laden Sie die Datei von \"Antworten speichern\", oder in der " +
                   "Tabelle die Mitschrift, deren Auflistung die Tabelle dann übernimmt.", true);
      return;
    }
    vorige = null;
    starten(quelle);
  }
  $("laden").addEventListener("click", function () {
    if (programm_fehlt) {
      unten_melden(programm_fehlt, true);
      return;
    }
    datei.click();
  });
  datei.addEventListener("change", function () {
    if (datei.files.length > 0) {
      datei_nehmen(datei.files[0]);
    }
    datei.value = "";
  });
  document.addEventListener("dragover", function (e) {
    e.preventDefault();
    document.body.classList.add("ziehen");
  });
  document.addEventListener("dragleave", function () {
    document.body.classList.remove("ziehen");
  });
  document.addEventListener("drop", function (e) {
    e.preventDefault();
    document.body.classList.remove("ziehen");
    if (e.dataTransfer.files.length > 0) {
      datei_nehmen(e.dataTransfer.files[0]);
    }
  });

  // ---- Views ---------------------------------------------------------------------------------
  // The last one used is remembered; the dialogue's first run starts when
  // its view is first shown, with the tab's kept lines if there are any.
  // In the table view Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) take back and do
  // again the table's changes, unless a text field has the focus, which
  // has its own; in the dialogue view Ctrl+Z takes back "Neu beginnen"
  // while it can, but in a text that has something to undo.
  function ansicht_zeigen(name) {
    ansicht = name;
    for (const n in reiter) {
      reiter[n].setAttribute("aria-selected", String(n === name));
      reiter[n].tabIndex = n === name ? 0 : -1;
      felder[n].hidden = n !== name;
    }
    document.body.classList.toggle("in-tabelle", name === "tabelle");
    grund.speichern("ansicht", name);
    if (name === "dialog" && !dialoglauf && !programm_fehlt) {
      const gemerkt = dialog_gemerkt();
      starten(null, gemerkt || undefined);
      if (gemerkt) {
        melden(dialog_meldung, "Der Dialog ist wiederhergestellt: " + belegung.zeilen_wort(gemerkt.length) +
               " erneut eingegeben.");
      }
    }
    ergebnis_zeigen();
    knoepfe_stellen();
  }

  document.addEventListener("keydown", function (e) {
    const t = e.target;
    if (!(e.ctrlKey || e.metaKey) || e.altKey) {
      return;
    }
    const buchstabe = e.key.toLowerCase();
    const im_text = t.tagName === "TEXTAREA" || (t.tagName === "INPUT" && t.type === "text");
    if (ansicht === "dialog") {
      if (buchstabe === "z" && !e.shiftKey && !(im_text && t.value !== "") && neu_zuruecknehmen()) {
        e.preventDefault();
      }
      return;
    }
    if (im_text) {
      return;
    }
    if (buchstabe === "z" && !e.shiftKey) {
      tabelle.rueckgaengig();
    } else if (buchstabe === "y" || (buchstabe === "z" && e.shiftKey)) {
      tabelle.wiederholen();
    } else {
      return;
    }
    e.preventDefault();
  });

  for (const n in reiter) {
    reiter[n].addEventListener("click", function () {
      ansicht_zeigen(n);
      if (n === "dialog") {
        eingabe.focus();
      }
    });
    reiter[n].addEventListener("keydown", function (e) {
      if (e.key === "ArrowLeft" || e.key === "ArrowRight") {
        const anderer = n === "dialog" ? "tabelle" : "dialog";
        ansicht_zeigen(anderer);
        reiter[anderer].focus();
      }
    });
  }

  // ---- Start ---------------------------------------------------------------------------------
  // The view at once (the table's for a link), so that the dialogue's run
  // takes what is typed from the first moment; then the program's tables,
  // and with them the table, the answer keys and the rest of the page.
  // Without the program (no WebAssembly, or its tables missing) the page
  // says why, and every control that needs the program is off, described
  // by that sentence.
  function abbruch(text) {
    programm_fehlt = text;
    for (const feld of [status, $("tabelle-meldung")]) {
      feld.textContent = text;
      feld.className = feld === status ? "abbruch" : "fehler";
    }
    for (const k of document.querySelectorAll("#dialog button, #dialog input, #tabellenansicht button, " +
                                               "#tabellenansicht input, #tabellenansicht textarea, #knoepfe button")) {
      if (k.id !== "drucken") {
        k.disabled = true;
        k.setAttribute("aria-describedby", "status");
      }
    }
    document.body.classList.add("bereit");
  }
  if (typeof WebAssembly !== "object") {
    abbruch(laeufe.ohne_wasm);
    return;
  }
  // With a link the program is asked for its tables first, so that it is
  // compiled while the address loses its fragment.
  let tafeln_da;
  if (location.hash.startsWith(link_anfang)) {
    tafeln_da = laeufe.tafeln_holen();
    link_nehmen();
  } else {
    ansicht_zeigen(grund.gespeichert("ansicht", "dialog") === "tabelle" ? "tabelle" : "dialog");
    tafeln_da = laeufe.tafeln_holen();
  }
  // The tables come as the dialogue's run starts: its first lines are drawn
  // before the table is built, unless the table is what is shown.
  function fertig() {
    tabelle.bauen(tafeln, ergebnis_zeigen);
    ergebnis_stand = "";  // the rows shown so far marked anew, now against the table's comparison
    document.body.classList.add("bereit");
    link_setzen();
    ergebnis_zeigen();
    knoepfe_stellen();
  }
  tafeln_da.then(function (t) {
    if (!t) {
      abbruch("Die Tabellen des Programms fehlen: die Tabelle und die Antworttasten " +
              "können nicht gezeigt werden.");
      return;
    }
    tafeln = t;
    antworttasten_bauen();
    knoepfe_stellen();
    if (ansicht === "tabelle") {
      fertig();
    } else {
      window.requestAnimationFrame(function () { window.setTimeout(fertig, 0); });
    }
  }, function () {
    abbruch(laeufe.ohne_wasm);
  });
})(Grund, Belegung, Laeufe, Tabelle, window, document);
