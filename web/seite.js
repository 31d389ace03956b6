// The page around the program: two views of one job. "Dialog" is the
// program's own dialogue with a terminal for each run; "Tabelle" is a table
// of keys against outputs whose values come from runs of the program,
// unseen (tabelle.js). Below both, the result: the last listing as a table.
// This part holds the transcript, the dialogue with its answer keys, the
// result, the files, links and the views, and is the only part that knows
// the dialogue's current run.
"use strict";
(function (grund, laeufe, tabelle, window, document) {
  const $ = grund.$;
  const ausgabe = $("ausgabe");
  const status = $("status");
  const meldung = $("meldung");
  const eingabe = $("eingabe");
  const datei = $("datei");
  const reiter = { dialog: $("ansicht-dialog"), tabelle: $("ansicht-tabelle") };
  const felder = { dialog: $("dialog"), tabelle: $("tabellenansicht") };
  const link_vorsilbe = "#" + tabelle.link_vorsilbe;
  let tafeln = null;        // the program's slot and output tables, once they are there
  let dialoglauf = null;    // the dialogue's current run
  let ansicht = "dialog";   // the view shown
  let tasten = [];          // the answer keys: { knopf, fragen }
  let link_text = null;     // a link's table, taken from the address, until the table is there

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

  // ---- The dialogue's runs -----------------------------------------------------------------
  // quelle: an answer file, or null for typed answers; wiederholen: typed
  // lines to give again ("Zurück").
  function starten(quelle, wiederholen) {
    if (dialoglauf) {
      dialoglauf.aufgeben();
    }
    ausgabe.replaceChildren();
    status.textContent = "";
    status.className = "";
    meldung.textContent = "";
    eingabe.value = "";
    dialoglauf = new laeufe.Lauf(quelle, {
      wiederholen: wiederholen,
      haken: Object.assign(laeufe.hinweise_in(ausgabe, "span", ans_ende), {
        text: text_anhaengen,
        eingabe: function (text) {
          grund.element(ausgabe, "span", "eingabe", text);
          ans_ende();
        },
        liste: ergebnis_melden,
        stand: knoepfe_stellen,
        taste: function () {
          eingabe.value = "";
        },
        ende: function (l) {
          status.textContent = laeufe.satz(l);
          status.className = l.status === 0 ? "" : "abbruch";
          ergebnis_melden();
        },
      }),
    });
    ergebnis_melden();
    knoepfe_stellen();
    eingabe.focus();
  }

  // Which buttons and answer keys the dialogue's state allows.
  function knoepfe_stellen() {
    const l = dialoglauf;
    $("zurueck").disabled = !l || !l.tastatur || l.getippt().length === 0;
    $("zurueck").hidden = !!l && !l.tastatur;
    $("in-tabelle").disabled = !l || !l.beantwortet() || !l.plaetze || !tafeln;
    $("antworten-speichern").hidden = ansicht === "dialog" && !!l && !l.tastatur;
    const frage = l && l.tastatur ? l.frage() : null;
    for (const t of tasten) {
      t.knopf.hidden = !t.fragen.includes(frage);
    }
  }

  // ---- Typing -------------------------------------------------------------------
  function taste_gedrueckt() {
    eingabe.value = "";
    dialoglauf.taste_gedrueckt();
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
    dialoglauf.zeile(eingabe.value);
    eingabe.value = "";
    eingabe.focus();
  });

  // Several lines pasted at once are sent as typed lines; what follows
  // the last line end stays in the input line. At the final wait a paste
  // ends the wait like a key, and nothing of it is typed.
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
      dialoglauf.zeile(z);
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
  // key ends it. The focus stays where it was, so that a phone's keyboard
  // does not come up.
  function antworttasten_bauen() {
    const feld = $("antworttasten");
    const liste = tafeln.ausgaenge.map((a) => [a.zeichen, a.name, ["platz"], false]);
    liste.push(["0", "Ende", ["platz"], true],
      [tafeln.weiter.ja, "ja", ["weiter"], true],
      [tafeln.liste.alle, "alle", ["liste"], true],
      [tafeln.liste.abweichende, "abweichende", ["liste"], true],
      [tafeln.weiter.nein, "nein", ["weiter", "liste"], true],
      ["", "Taste drücken", ["taste"], true]);
    tasten = liste.map(function ([zeichen, name, fragen, senden]) {
      const b = grund.element(feld, "button", "antworttaste", "");
      b.type = "button";
      b.dataset.zeichen = zeichen;
      if (zeichen) {
        grund.element(b, "span", "zeichen", zeichen);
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
        const text = eingabe.value + (eingabe.value && !/\s$/.test(eingabe.value) ? " " : "") + zeichen;
        if (senden) {
          eingabe.value = "";
          dialoglauf.zeile(text);
        } else {
          eingabe.value = text + " ";
        }
      });
      return { knopf: b, fragen: fragen };
    });
  }

  // ---- Dialogue buttons ---------------------------------------------------------------------
  $("neu").addEventListener("click", function () {
    starten(null);
  });

  // The last typed line taken back: a fresh run gets the others again.
  $("zurueck").addEventListener("click", function () {
    if (dialoglauf && dialoglauf.tastatur && dialoglauf.getippt().length > 0) {
      starten(null, dialoglauf.getippt().slice(0, -1));
    }
  });

  // The dialogue's assignment, as the program handed it over, into the
  // table, with the listing it asked for.
  $("in-tabelle").addEventListener("click", function () {
    if (dialoglauf && dialoglauf.beantwortet() && dialoglauf.plaetze) {
      tabelle.uebernehmen(dialoglauf.plaetze, dialoglauf.abweichende);
      ansicht_zeigen("tabelle");
    }
  });

  // ---- The result ------------------------------------------------------------------------------
  // The last listing of the view shown: the dialogue's run, or the table's.
  // Where both views have one, it says whose it is.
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
    $("ergebnis-quelle").textContent = !beide ? ""
      : ansicht === "tabelle" ? "Die Auflistung der Tabelle." : "Die Auflistung des Dialogs.";
    inhalt.replaceChildren();
    if (!liste || liste.zeilen.length === 0) {
      grund.element(inhalt, "p", "leer", liste
        ? "Keine CV weicht von der Werkseinstellung ab." : "Keine Auflistung.");
      return;
    }
    const t = grund.element(inhalt, "table", "", "");
    const kopf = grund.element(grund.element(t, "thead", "", ""), "tr", "", "");
    for (const name of ["CV", "Wert", "Taste oder Zustand und Richtung"]) {
      grund.element(kopf, "th", "", name).scope = "col";
    }
    const koerper = grund.element(t, "tbody", "", "");
    for (const z of liste.zeilen) {
      const p = tafeln ? tafeln.plaetze.find((x) => x.cv === z.cv) : null;
      const tr = grund.element(koerper, "tr", "", "");
      tr.dataset.cv = z.cv;
      grund.element(tr, "td", "", String(z.cv));
      grund.element(grund.element(tr, "td", "", ""), "span", "wert", String(z.wert));
      const name = grund.element(tr, "td", "", p ? p.name : "");
      grund.element(name, "span", "nur-vorlesen abweichung", "");
      if (p) {
        tabelle.markieren(tr, p, z.wert);
      }
    }
  }

  // The result and the buttons, once per frame however often a run asks.
  const ergebnis_melden = grund.einmal_je_bild(function () {
    ergebnis_zeigen();
    knoepfe_stellen();
  });

  function cv_zeilen() {
    const liste = aktuelle_liste();
    return liste ? liste.zeilen.map((z) => "In CV " + z.cv + " den Wert " + z.wert) : [];
  }

  function cv_zeilen_wort(n) {
    return n === 1 ? "1 CV-Zeile" : n + " CV-Zeilen";
  }

  // The CVs of the view's listing whose values no CV can hold, named in a
  // message (a value above 255 always differs from the factory value, so
  // either listing names them all).
  function ueber_255() {
    const liste = aktuelle_liste();
    const werte = liste ? liste.zeilen.filter((z) => z.wert > 255) : [];
    if (werte.length === 0) {
      return "";
    }
    return " Achtung, über 255 und so nicht in den Decoder zu schreiben: " +
      werte.map((z) => "CV " + z.cv + " (" + z.wert + ")").join(", ") +
      ". Nennen Sie für diese Tasten andere Ausgänge.";
  }

  // The clipboard, or where its interface is missing (a page served over
  // plain http) the browser's older way; true if it took the text.
  async function in_zwischenablage(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (e) {
      return kopieren_alt(text);
    }
  }

  $("kopieren").addEventListener("click", async function () {
    const zeilen = cv_zeilen();
    if (zeilen.length === 0) {
      meldung.textContent = "Noch keine CV-Werte zum Kopieren.";
      return;
    }
    const kopiert = await in_zwischenablage(zeilen.join("\n") + "\n");
    meldung.textContent = kopiert ? cv_zeilen_wort(zeilen.length) + " kopiert." + ueber_255()
      : "Kopieren ist hier nicht erlaubt; bitte die Antworten speichern.";
  });

  // Through a selected text field.
  function kopieren_alt(text) {
    const vorher = document.activeElement;
    const feld = document.createElement("textarea");
    feld.value = text;
    feld.style.position = "fixed";
    feld.style.opacity = "0";
    document.body.appendChild(feld);
    feld.select();
    let kopiert = false;
    try {
      kopiert = document.execCommand("copy");
    } catch (e) {
      kopiert = false;
    }
    feld.remove();
    vorher.focus();
    return kopiert;
  }

  $("drucken").addEventListener("click", function () {
    window.print();
  });

  // ---- Files saved -----------------------------------------------------------------------------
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
    grund.herunterladen("tastwerk-ergebnis.txt", mitschrift().replace(/\n/g, "\r\n"));
  });

  // An answer file that the console program reads as the page did: the
  // dialogue's typed lines, or the table's answers.
  $("antworten-speichern").addEventListener("click", function () {
    const zeilen = ansicht === "tabelle" ? tabelle.antworten()
      : (dialoglauf && dialoglauf.tastatur ? dialoglauf.getippt() : []);
    if (zeilen.length === 0) {
      meldung.textContent = "Noch keine Antworten zum Speichern.";
      return;
    }
    grund.herunterladen("tastwerk-antworten.txt", zeilen.join("\r\n") + "\r\n");
    const zu_gross = ueber_255();
    meldung.textContent = zu_gross ? "Antworten gespeichert." + zu_gross : "";
  });

  // ---- Links ---------------------------------------------------------------------------------------
  // The page's own address with the table in its fragment: opened, the page
  // shows that table, and the fragment goes from the address again, so
  // that a reload does not set it once more. Nothing of it is sent.
  $("link-kopieren").addEventListener("click", async function () {
    if (!tafeln) {
      return;
    }
    const adresse = location.href.split("#")[0] + "#" + tabelle.link();
    meldung.textContent = await in_zwischenablage(adresse)
      ? "Link kopiert: er öffnet diese Seite mit dieser Tabelle."
      : "Kopieren ist hier nicht erlaubt. Der Link: " + adresse;
  });

  // The fragment is taken from the address at once (the browser takes its
  // time over that, while the program is still being compiled), its table
  // set once the table is there.
  function link_nehmen() {
    if (!location.hash.startsWith(link_vorsilbe)) {
      return;
    }
    link_text = decodeURIComponent(location.hash.slice(1));
    try {
      history.replaceState(null, "", location.href.split("#")[0]);
    } catch (e) {
      location.hash = "";
    }
    ansicht_zeigen("tabelle");
    link_setzen();
  }

  function link_setzen() {
    if (tafeln && link_text !== null && document.body.classList.contains("bereit")) {
      tabelle.link_lesen(link_text);
      link_text = null;
    }
  }
  window.addEventListener("hashchange", link_nehmen);

  // ---- Files loaded ------------------------------------------------------------------------------
  // In the dialogue a run from the file; in the table its assignment.
  function datei_nehmen(quelle) {
    if (!tafeln) {
      return;
    }
    if (ansicht === "tabelle") {
      tabelle.laden(quelle);
    } else {
      starten(quelle);
    }
  }
  $("laden").addEventListener("click", function () {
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
  // its view is first shown. In the table view Ctrl+Z and Ctrl+Y (or
  // Ctrl+Shift+Z) take back and do again the table's changes, unless a text
  // field has the focus, which has its own.
  function ansicht_zeigen(name) {
    ansicht = name;
    for (const n in reiter) {
      reiter[n].setAttribute("aria-selected", String(n === name));
      reiter[n].tabIndex = n === name ? 0 : -1;
      felder[n].hidden = n !== name;
    }
    grund.speichern("ansicht", name);
    if (name === "dialog" && !dialoglauf) {
      starten(null);
    }
    ergebnis_zeigen();
    knoepfe_stellen();
  }

  document.addEventListener("keydown", function (e) {
    const t = e.target;
    if (ansicht !== "tabelle" || !(e.ctrlKey || e.metaKey) || e.altKey ||
        t.tagName === "TEXTAREA" || (t.tagName === "INPUT" && t.type === "text")) {
      return;
    }
    const taste = e.key.toLowerCase();
    if (taste === "z" && !e.shiftKey) {
      tabelle.rueckgaengig();
    } else if (taste === "y" || (taste === "z" && e.shiftKey)) {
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
  function abbruch(text) {
    for (const feld of [status, $("tabelle-meldung")]) {
      feld.textContent = text;
      feld.className = feld === status ? "abbruch" : "fehler";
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
  if (location.hash.startsWith(link_vorsilbe)) {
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
})(Grund, Laeufe, Tabelle, window, document);
