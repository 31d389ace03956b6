// The table view: the keys and driving conditions against the outputs, to
// tick, for the locomotive shown. What the table holds and every change of
// it is the model's (belegung.js), the locomotives the fleet's (flotte.js,
// shown by lok.js); this part builds the rows, shows the model's values
// with their marks, and hands the user's actions to the model. Every value
// shown comes from runs of the program on the answers the model gives for
// the table. Marks compare with the values read from the locomotive's
// decoder where they are known, else with the factory setting. It gets the
// program's tables and a hook for the result when they are there (bauen);
// until then it does nothing.
//
// Nothing a tap changes moves a checkbox: the columns and the rows keep
// their sizes whatever a value, a flag or a mark says; the words on values
// no CV holds stand below the table; the message line above it keeps its
// height.
"use strict";
const Tabelle = (function (grund, belegung, flotte_teil, laeufe, lok, document, window) {
  const $ = grund.$;
  const meldung = $("tabelle-meldung");
  const cv_meldung = $("cv-meldung");
  const cv_feld = $("cv-zeilen");
  const cv_nur_diese = $("cv-nur-diese");
  const koerper = document.querySelector("#tabelle tbody");
  const zu_gross_liste = $("tabelle-zu-gross");
  const nur_abweichende = $("nur-abweichende");
  const rueckgaengig_knopf = $("rueckgaengig");
  const wiederholen_knopf = $("wiederholen");
  const speicher_satz = "Der Browser behält die Tabelle nicht (Speicher voll oder abgeschaltet): " +
    "nach dem Neuladen ist sie fort. Zum Aufheben \"Antworten speichern\" oder \"Link kopieren\".";
  let tafeln = null;              // the program's slot and output tables
  let flotte = null;              // the locomotives (flotte.js)
  let modell = null;              // the shown one's assignment and its steps (belegung.js)
  let koepfe = [];                // each output's head: its own name's element
  let liste_geaendert = null;     // the page's hook: the table's listing changed
  let zeilen = [];                // each slot's row: { tr, th, eigen, kaesten, wert, zelle, bits, gezeigt, bezug }
  const stelle = new Map();       // a checkbox -> { zeile, spalte }
  let alle = null;                // the full listing of the table, as the program printed it
  let liste = null;               // the listing the switch asks for
  let rechnung = 0;               // the newest change's number
  let geplant = false;            // its runs are asked for, not yet started
  let dateilauf = null;           // the answer file's run, while it runs
  let fokus = { zeile: 0, spalte: 0 };  // the grid's one tab stop
  let speicher_gesagt = false;    // the store's refusal has been said
  let ansage_zeile = -1;          // the row a tick changed, to be told when its value comes
  let speicher_ansage = false;    // the store's refusal to be told with it

  // ---- Messages ----------------------------------------------------------------------------
  // Each in view of what it answers: the table's own line above the table
  // for its buttons and keys, the CV field's beside the field, and for the
  // page's buttons the page's hook (ort, a function). A store that refuses
  // the table is said once, with the message of the change it refused.
  // With zuruecknehmen, a "Rückgängig" follows the text and calls it.
  function melden(text, fehler, ort, zuruecknehmen) {
    if (modell && !modell.gespeichert() && !speicher_gesagt) {
      speicher_gesagt = true;
      text = (text ? text + " " : "") + speicher_satz;
      fehler = true;
    }
    if (typeof ort === "function") {
      ort(text, fehler);
      return;
    }
    const feld = ort || meldung;
    feld.className = fehler ? "fehler" : "";
    feld.textContent = text;
    if (zuruecknehmen) {
      feld.appendChild(document.createTextNode(" "));
      const b = grund.element(feld, "button", "in-meldung", "Rückgängig");
      b.type = "button";
      b.addEventListener("click", function () {
        zuruecknehmen();
        zeigen();
      });
    }
    if (text) {
      grund.zeigen(feld);
    }
  }

  // ---- The rows ------------------------------------------------------------------------
  // Each row: its label (short on a narrow screen, the full one its name),
  // a checkbox per output, the CV and the value. The checkboxes form one
  // tab stop, moved by the arrow keys. The outputs that no CV can hold are
  // marked in their heads and described by the note below the caption.
  function bauen(t, hook) {
    tafeln = t;
    liste_geaendert = hook;
    flotte = flotte_teil.neu(tafeln, grund.ablage, grund.sitzung, alt_1_4);
    modell = flotte.modell();
    const zu_hoch = new Set(belegung.zu_hohe_ausgaenge(tafeln));
    const grenze = $("tabelle-grenze");
    grenze.textContent = [...zu_hoch].map((a) => a.name).join(" und ") + " (✱) liegen außerhalb der acht Bits " +
      "dieser CVs: eine Taste, die sie schaltet, ergibt einen Wert über " + tafeln.cv_hoechstens +
      ", der in keine CV passt.";
    const kopf = document.querySelector("#tabelle thead tr");
    koepfe = tafeln.ausgaenge.map(function (a) {
      const th = grund.element(kopf, "th", zu_hoch.has(a) ? "ausgang zu-hoch" : "ausgang", "");
      th.scope = "col";
      const senkrecht = grund.element(th, "span", "senkrecht", "");
      grund.element(senkrecht, "span", "programm", a.name + " (" + a.zeichen + ")" + (zu_hoch.has(a) ? " ✱" : ""));
      return { th: th, eigen: grund.element(senkrecht, "span", "eigen", "") };
    });
    grund.element(kopf, "th", "cv", "CV").scope = "col";
    grund.element(kopf, "th", "wertzelle", "Wert").scope = "col";
    const teile = document.createDocumentFragment();
    zeilen = tafeln.plaetze.map(function (p, i) {
      const tr = grund.element(teile, "tr", "", "");
      tr.dataset.cv = p.cv;
      const th = grund.element(tr, "th", "", "");
      th.scope = "row";
      grund.element(th, "span", "lang", p.name);
      grund.element(th, "span", "kurz", p.kurz).setAttribute("aria-hidden", "true");
      const eigen = grund.element(th, "span", "eigen", "");
      grund.element(th, "span", "cv-klein", "CV " + p.cv).setAttribute("aria-hidden", "true");
      // On a narrow screen the value stands in the label, which leaves the
      // checkboxes the room a finger needs; the value's cell is its voice.
      const klein = grund.element(th, "span", "wert-klein", "");
      klein.setAttribute("aria-hidden", "true");
      const kaesten = tafeln.ausgaenge.map(function (a, k) {
        const box = document.createElement("input");
        box.type = "checkbox";
        box.tabIndex = i === 0 && k === 0 ? 0 : -1;
        box.dataset.zeichen = a.zeichen;
        box.setAttribute("aria-label", grund.umlaute(p.name) + ": " + a.name);
        if (zu_hoch.has(a)) {
          box.setAttribute("aria-describedby", "tabelle-grenze");
        }
        stelle.set(box, { zeile: i, spalte: k });
        grund.element(tr, "td", zu_hoch.has(a) ? "zu-hoch" : "", "").appendChild(box);
        return box;
      });
      grund.element(tr, "td", "cv", String(p.cv));
      const zelle = grund.element(tr, "td", "wertzelle", "");
      return { tr: tr, th: th, eigen: eigen, klein: klein, kaesten: kaesten, wert: grund.element(zelle, "span", "wert", ""),
               zelle: zelle, bits: null, gezeigt: undefined, bezug: undefined };
    });
    koerper.appendChild(teile);
    // Another tab changed the fleet, or a table: shown at once.
    grund.beobachten(function (name) {
      if (name === null || name === "loks") {
        const vorher = flotte.aktuell();
        if (flotte.frisch()) {
          lok.zeigen();
          if (flotte.aktuell() !== vorher) {
            gewechselt();
          }
        }
      }
      if ((name === null || name === "lok." + flotte.aktuell()) && modell.frisch()) {
        lok.zeigen();
        namen_zeigen();
        zeigen();
      }
    });
    lok.bauen(tafeln, flotte, {
      gewechselt: gewechselt,
      namen: function () {
        namen_zeigen();
        zeigen();
      },
      decoder: function () {
        zeilen.forEach((z) => { z.gezeigt = undefined; });
        zeigen();
      },
      setzen: ganz_setzen,
      melden: melden,
      liste: () => liste,
    });
    namen_zeigen();
    zeigen();
    const b = Object.assign({}, modell.bericht, { verworfen: [...flotte.bericht.verworfen, ...modell.bericht.verworfen],
                                                   nicht_gelesen: flotte.bericht.nicht_gelesen || modell.bericht.nicht_gelesen });
    if (b.verworfen.length) {
      melden("Von der gespeicherten Tabelle war nicht alles lesbar; verworfen: " + b.verworfen.join(", ") +
             ". " + grund.zuruecknehmen_wie() + " legt das Gespeicherte zurück.", true);
    } else if (b.nicht_gelesen) {
      speicher_gesagt = true;
      melden(speicher_satz, true);
    }
  }

  // What the page kept before it kept locomotives (1.4): the table, its
  // steps and the switch, each under a key of its own; it becomes the first
  // locomotive, as the text its table is kept as.
  function alt_1_4() {
    const werte = grund.gespeichert("tabelle", null);
    if (werte === null) {
      return null;
    }
    const verlauf = grund.gespeichert("verlauf", {}) || {};
    return JSON.stringify({ werte: werte, zurueck: verlauf.zurueck || [], vor: verlauf.vor || [],
                            nur_abweichende: grund.gespeichert("nur-abweichende", false) === true });
  }

  // Another locomotive shown, or the shown one changed as a whole: all of
  // it drawn anew.
  function gewechselt() {
    modell = flotte.modell();
    zeilen.forEach((z) => { z.bits = null; z.gezeigt = undefined; });
    namen_zeigen();
    zeigen();
  }

  // The locomotive's names in the heads, beside the row labels and in the
  // checkboxes' accessible names; the program's names stay as they are.
  function namen_zeigen() {
    const l = modell.lok();
    tafeln.ausgaenge.forEach(function (a, k) {
      const eigen = l.ausgangsnamen[a.zeichen] || "";
      koepfe[k].eigen.textContent = eigen;
      koepfe[k].th.title = eigen ? a.name + ": " + eigen : "";
    });
    zeilen.forEach(function (z, i) {
      const p = tafeln.plaetze[i];
      const m = /^F(\d+) /.exec(p.name);
      z.eigen.textContent = m && l.tastennamen[m[1]] ? l.tastennamen[m[1]] : "";
      tafeln.ausgaenge.forEach(function (a, k) {
        z.kaesten[k].setAttribute("aria-label", grund.umlaute(lok.platz_name(p, l)) + ": " + lok.ausgang_name(a, l));
      });
      z.th.dataset.name = grund.umlaute(lok.platz_name(p, l));
      z.gezeigt = undefined;  // its label's accessible name anew
    });
  }

  // What a slot's value is compared with: the decoder's value where known,
  // undefined where the decoder's values are known but do not name the CV
  // (it counts as differing), else the factory value.
  function bezug(p) {
    const d = modell.lok().decoder;
    return d ? d[p.cv] : p.werk;
  }

  // The model's table on the checkboxes, the switch and the undo buttons;
  // only what changed is written. Then the runs for its values.
  function zeigen() {
    const werte = modell.werte();
    zeilen.forEach(function (z, i) {
      if (z.bits !== werte[i]) {
        z.bits = werte[i];
        tafeln.ausgaenge.forEach(function (a, k) {
          grund.stellen(z.kaesten[k], "checked", (werte[i] & a.wert) !== 0);
        });
      }
    });
    grund.stellen(nur_abweichende, "checked", modell.nur_abweichende());
    const wort = modell.lok().decoder ? "nur zu schreibende" : "nur abweichende";
    if ($("nur-abweichende-wort").textContent !== wort) {
      $("nur-abweichende-wort").textContent = wort;
    }
    grund.stellen(rueckgaengig_knopf, "disabled", !flotte.kann_zurueck());
    grund.stellen(wiederholen_knopf, "disabled", !flotte.kann_vor());
    rechnen();
  }

  // The checkboxes' events, for all of them at the table's body. A tick
  // goes to the model's newest table, which another tab may have changed.
  koerper.addEventListener("change", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      ansage_zeile = s.zeile;
      modell.ausgang(s.zeile, s.spalte, e.target.checked,
                     tafeln.plaetze[s.zeile].name + ": " + tafeln.ausgaenge[s.spalte].name);
      zeigen();
      // A store that refuses the tick is said above the table, and to a
      // screen reader with the tick, but the page is not scrolled to it:
      // nothing may move under the finger that ticks.
      if (!modell.gespeichert() && !speicher_gesagt) {
        speicher_gesagt = true;
        meldung.className = "fehler";
        meldung.textContent = speicher_satz;
        speicher_ansage = true;
      }
    }
  });
  // A box that gets the focus by Tab is brought into view too; one that a
  // click or a tap focuses is not moved: the page must not move between a
  // finger's press and its release, or the tap ends elsewhere.
  koerper.addEventListener("focusin", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      fokus_setzen(s.zeile, s.spalte, false);
      if (e.target.matches(":focus-visible")) {
        in_sicht(e.target);
      }
    }
  });
  koerper.addEventListener("keydown", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      pfeil(e, s.zeile, s.spalte);
    }
  });

  // ---- The grid by keyboard ---------------------------------------------------------------
  // Up and down between slots, left and right between outputs, Home and
  // End to a row's ends, with Ctrl to the grid's first and last cell, Page
  // Up and Page Down by the rows a window shows; Space ticks, as a checkbox
  // does anyway. The keys move the focus only, never the page but for
  // bringing the focused box into view.
  function fokus_setzen(zeile, spalte, bewegen) {
    zeilen[fokus.zeile].kaesten[fokus.spalte].tabIndex = -1;
    fokus = { zeile: zeile, spalte: spalte };
    const box = zeilen[zeile].kaesten[spalte];
    box.tabIndex = 0;
    if (bewegen) {
      box.focus({ preventScroll: true });
      in_sicht(box);
    }
  }

  // A focused box whole in view: below the header row, which sticks to the
  // window's top, and above the window's bottom. The browser's own scroll
  // to a focused element does not know of the header.
  function in_sicht(box) {
    const r = box.getBoundingClientRect();
    // The header's cells stick, not the row group that holds them.
    const kopf = document.querySelector("#tabelle thead th").getBoundingClientRect();
    const oben = Math.max(0, kopf.bottom) + 4;
    const unten = window.innerHeight - 4;
    if (r.top < oben) {
      window.scrollBy(0, r.top - oben);
    } else if (r.bottom > unten) {
      window.scrollBy(0, r.bottom - unten);
    }
    // Where the grid scrolls sideways (large text on a narrow screen), the
    // labels stay at its left edge: the box right of them, and in the box.
    const rahmen = $("tabellenbox");
    if (rahmen.scrollWidth > rahmen.clientWidth) {
      const links = box.closest("tr").querySelector("th").getBoundingClientRect().right + 4;
      const rechts = rahmen.getBoundingClientRect().right - 4;
      if (r.left < links) {
        rahmen.scrollLeft -= links - r.left;
      } else if (r.right > rechts) {
        rahmen.scrollLeft += r.right - rechts;
      }
    }
  }

  // The rows a window shows below the header: what Page Down moves by.
  function zeilen_je_seite() {
    const kopf = document.querySelector("#tabelle thead th").getBoundingClientRect().height;
    const zeile = zeilen[0].tr.getBoundingClientRect().height || 1;
    return Math.max(1, Math.floor((window.innerHeight - kopf) / zeile) - 1);
  }

  function pfeil(e, zeile, spalte) {
    const letzte_zeile = zeilen.length - 1;
    const letzte_spalte = tafeln.ausgaenge.length - 1;
    const ziel = {
      ArrowUp: () => [Math.max(0, zeile - 1), spalte],
      ArrowDown: () => [Math.min(letzte_zeile, zeile + 1), spalte],
      ArrowLeft: () => [zeile, Math.max(0, spalte - 1)],
      ArrowRight: () => [zeile, Math.min(letzte_spalte, spalte + 1)],
      Home: () => [e.ctrlKey ? 0 : zeile, 0],
      End: () => [e.ctrlKey ? letzte_zeile : zeile, letzte_spalte],
      PageUp: () => [Math.max(0, zeile - zeilen_je_seite()), spalte],
      PageDown: () => [Math.min(letzte_zeile, zeile + zeilen_je_seite()), spalte],
    }[e.key];
    if (!ziel || e.altKey || e.metaKey) {
      return;
    }
    e.preventDefault();
    const [z, s] = ziel();
    fokus_setzen(z, s, true);
  }

  // ---- Changes of the whole table -------------------------------------------------------------
  // Made by the model; said, with how to take them back, where ort says.
  function ganz_setzen(werte, was, text, ort) {
    modell.setzen(werte, was);
    zeigen();
    melden(text + " " + grund.zuruecknehmen_wie(), false, ort);
  }

  // Undo and redo: the newest change, of the table or of the fleet.
  function schritt(art) {
    if (!flotte) {
      return;
    }
    const r = art === "zurueck" ? flotte.rueckgaengig() : flotte.wiederholen();
    if (r === null) {
      return;
    }
    if (r.art === "flotte") {
      lok.zeigen();
      gewechselt();
    } else {
      zeigen();
    }
    melden(art === "zurueck" ? "Rückgängig gemacht: " + r.was + ". " + grund.zuruecknehmen_wie(true)
      : "Wiederholt: " + r.was + ". " + grund.zuruecknehmen_wie(), false);
  }

  $("werkseinstellung").addEventListener("click", function () {
    if (tafeln) {
      ganz_setzen(belegung.werkseinstellung(tafeln), "Werkseinstellung",
        belegung.zeilen_wort(tafeln.plaetze.length) + " auf Werkseinstellung gesetzt.");
    }
  });
  $("alles-aus").addEventListener("click", function () {
    if (tafeln) {
      ganz_setzen(tafeln.plaetze.map(() => 0), "Alles aus",
        belegung.zeilen_wort(tafeln.plaetze.length) + " ausgeschaltet: kein Ausgang angehakt.");
    }
  });
  rueckgaengig_knopf.addEventListener("click", function () {
    schritt("zurueck");
  });
  wiederholen_knopf.addEventListener("click", function () {
    schritt("vor");
  });
  nur_abweichende.addEventListener("change", function () {
    if (modell) {
      modell.nur_abweichende_setzen(nur_abweichende.checked);
      rechnen();
    }
  });

  // ---- Runs of the program ------------------------------------------------------------
  // The full listing for the rows, and for the result the listing the
  // switch asks for. Only the newest change's runs are shown, and changes
  // made at one go (the kept table, then a link's) start runs once. A run
  // that breaks off leaves the values shown as they were, and says so.
  function rechnen() {
    if (!geplant) {
      geplant = true;
      queueMicrotask(rechnen_jetzt);
    }
  }

  // With the decoder's values known, the listing of the CVs to write is
  // the full one less the CVs whose value the decoder has already.
  function rechnen_jetzt() {
    geplant = false;
    const nr = ++rechnung;
    const decoder = modell.lok().decoder;
    const nur = modell.nur_abweichende() && !decoder;
    Promise.all([laeufe.rechnen(modell.antworten(tafeln.liste.alle)),
      nur ? laeufe.rechnen(modell.antworten(tafeln.liste.abweichende)) : null])
      .then(function ([lauf_alle, lauf_abweichende]) {
        if (nr !== rechnung) {
          return;
        }
        const kaputt = [lauf_alle, lauf_abweichende].find((l) => l && (l.status() !== 0 || !l.ergebnis()));
        if (kaputt) {
          melden("Die Werte der Tabelle konnten nicht berechnet werden: " + laeufe.satz(kaputt) +
                 " Die Werte stehen, wie sie zuletzt berechnet waren.", true);
          return;
        }
        alle = lauf_alle.ergebnis();
        werte_zeigen();
        liste = (lauf_abweichende || lauf_alle).ergebnis();
        if (decoder && modell.nur_abweichende()) {
          liste = { zeilen: alle.zeilen.filter((z) => decoder[z.cv] !== z.wert), decoder: true };
        }
        liste_geaendert();
      });
  }

  // Each row's value from the full listing, written only where it changed,
  // and the words on values no CV holds below the table.
  function werte_zeigen() {
    const werte = new Map(alle.zeilen.map((z) => [z.cv, z.wert]));
    let zu_gross_neu = false;
    tafeln.plaetze.forEach(function (p, i) {
      const z = zeilen[i];
      const wert = werte.get(p.cv);
      if (z.gezeigt === wert && z.bezug === bezug(p)) {
        return;
      }
      z.bezug = bezug(p);
      // A row that was or is above what a CV holds changes the words below.
      zu_gross_neu = zu_gross_neu || z.gezeigt > tafeln.cv_hoechstens || wert > tafeln.cv_hoechstens;
      z.gezeigt = wert;
      z.wert.textContent = wert === undefined ? "" : String(wert);
      z.klein.textContent = wert === undefined ? "" : "= " + wert;
      z.klein.classList.toggle("zu-gross-klein", wert > tafeln.cv_hoechstens);
      markieren(z.tr, z.th, z.zelle, p, wert, z.bezug);
    });
    if (zu_gross_neu) {
      zu_gross_zeigen(werte);
    }
    if (ansage_zeile >= 0) {
      ansagen(tafeln.plaetze[ansage_zeile], werte.get(tafeln.plaetze[ansage_zeile].cv));
      ansage_zeile = -1;
    }
  }

  // A tick told politely: the row and its new value, and once, that it
  // fits no CV. The flag and the words below the table are no live regions.
  function ansagen(p, wert) {
    $("tabelle-ansage").textContent = grund.umlaute(p.name) + ": " + wert +
      (wert > tafeln.cv_hoechstens ? ", passt in keine CV (höchstens " + tafeln.cv_hoechstens + ")." : ".") +
      (speicher_ansage ? " " + speicher_satz : "");
    speicher_ansage = false;
  }

  function zu_gross_zeigen(werte) {
    zu_gross_liste.replaceChildren();
    tafeln.plaetze.forEach(function (p) {
      const wert = werte.get(p.cv);
      if (wert > tafeln.cv_hoechstens) {
        grund.element(zu_gross_liste, "li", "", belegung.zu_hoch_grund(tafeln, p, wert)).dataset.cv = p.cv;
      }
    });
  }

  // A value other than the one compared with (bezug: the factory value, or
  // the decoder's) is marked, by more than colour (bold, and a bar at the
  // label), with words for a screen reader in the label's accessible name,
  // which a selection does not copy; one above what a CV holds gets a flag
  // in its cell, whose width is kept for it. Rows of the result too (th:
  // the cell that names the slot).
  function markieren(tr, th, zelle, p, wert, bezug_wert) {
    const abweichend = wert !== undefined && wert !== bezug_wert;
    tr.classList.toggle("abweichend", abweichend);
    const name = th.dataset.name || grund.umlaute(p.name);
    th.setAttribute("aria-label", !abweichend ? name : name + (modell.lok().decoder
      ? ", zu schreiben: weicht vom Decoder ab" : ", weicht von der Werkseinstellung ab"));
    const flagge = zelle.querySelector(".zu-gross");
    const zu_gross = wert !== undefined && wert > tafeln.cv_hoechstens;
    if (zu_gross && !flagge) {
      grund.element(zelle, "span", "zu-gross", " zu groß");
    } else if (!zu_gross && flagge) {
      flagge.remove();
    }
  }

  // ---- CV text taken into the table ---------------------------------------------------------
  // Read by the model; the CVs named get their values, the others their
  // factory values, or with "Nur diese CVs ändern" stay as they are. A
  // refusal marks the field and stands beside it.
  function cv_text_nehmen(text, wie, ort) {
    const gelesen = belegung.cv_text_lesen(tafeln, text);
    if (gelesen.fehler) {
      return { fehler: gelesen.fehler };
    }
    const nur_diese = cv_nur_diese.checked;
    ganz_setzen(belegung.aus_cv_werten(tafeln, modell.werte(), gelesen.werte, nur_diese), wie,
                belegung.cv_satz(tafeln, gelesen, nur_diese), ort);
    return {};
  }

  $("cv-uebernehmen").addEventListener("click", function () {
    if (!tafeln) {
      return;
    }
    const r = cv_text_nehmen(cv_feld.value, "CV-Zeilen", cv_meldung);
    cv_feld.setAttribute("aria-invalid", r.fehler ? "true" : "false");
    if (r.fehler) {
      melden(r.fehler + " Die Tabelle bleibt, wie sie war.", true, cv_meldung);
    }
  });
  cv_feld.addEventListener("input", function () {
    cv_feld.removeAttribute("aria-invalid");
  });

  // ---- An answer file for the table ------------------------------------------------------------
  // The file's run, unseen but for its hints: if it runs through (status
  // 0), the table takes the slot values it leaves, whatever it listed, and
  // a listing of the deviations sets the switch; otherwise the table stays
  // as it was. The page's own transcript is no answer file: its listing is
  // taken as CV lines are. ort: where the message goes (the page's hook
  // near the button that loaded it).
  async function laden(quelle, ort) {
    if (!tafeln) {
      return;
    }
    // A file still read before this one is given up; one still looked at
    // (is it a transcript?) sees that it was replaced, and stops.
    if (dateilauf && dateilauf.aufgeben) {
      dateilauf.aufgeben();
    }
    dateilauf = null;
    const hinweise = $("tabelle-hinweise");
    hinweise.replaceChildren();
    const mein = {};
    dateilauf = mein;
    melden("Antwortdatei " + quelle.name + " wird gelesen …", false, ort);
    if (await laeufe.ist_mitschrift(quelle)) {
      if (dateilauf !== mein) {
        return;  // a later file took its place
      }
      dateilauf = null;
      const r = cv_text_nehmen(await quelle.text(), "Mitschrift " + quelle.name,
        (text, fehler) => melden(quelle.name + " ist eine Mitschrift, keine Antwortdatei: ihre Auflistung " +
                                 "übernommen. " + text, fehler, ort));
      if (r.fehler) {
        melden(quelle.name + " ist eine Mitschrift, keine Antwortdatei, und ihre Auflistung ist nicht lesbar: " +
               r.fehler + " Die Tabelle bleibt, wie sie war.", true, ort);
      }
      return;
    }
    if (dateilauf !== mein) {
      return;
    }
    dateilauf = new laeufe.Lauf(quelle, {
      ohne_pause: true,
      haken: Object.assign(laeufe.hinweise_in(hinweise, "li", function () {}), {
        ende: function (l) {
          dateilauf = null;
          const wie = "Antwortdatei " + quelle.name + ": " + laeufe.satz(l);
          if (l.status() === 0 && l.plaetze()) {
            if (l.abweichende() !== null) {
              modell.nur_abweichende_setzen(l.abweichende());
            }
            ganz_setzen(l.plaetze(), "Antwortdatei " + quelle.name,
              wie + " " + belegung.zeilen_wort(l.plaetze().length) + " übernommen.", ort);
          } else {
            melden(wie + " Die Tabelle bleibt, wie sie war" +
                   (hinweise.children.length ? "; die Hinweise darunter sagen, warum." : "."), true, ort);
          }
        },
      }),
    });
  }

  // ---- Links ---------------------------------------------------------------------------------------
  // A fragment (without "#", as the address holds it): a new locomotive
  // with its table and names, after the one shown and never in its place,
  // as a step to take back; or nothing changed and said why.
  function link_lesen(roh) {
    if (!tafeln) {
      return;
    }
    const r = flotte_teil.link_lesen(tafeln, roh);
    if (r.fehler) {
      melden(r.fehler, true);
      return;
    }
    const name = (r.name || "Lok") + " (aus einem Link)";
    flotte.hinzufuegen([{ name: name, adresse: null, werte: r.werte, nur_abweichende: false,
                          lok: Object.assign(belegung.lok_leer(), { ausgangsnamen: r.ausgangsnamen, tastennamen: r.tastennamen }) }],
                       "Lok \"" + name + "\"");
    lok.zeigen();
    gewechselt();
    melden("Neue Lok \"" + name + "\": " + belegung.zeilen_wort(r.werte.length) + " aus dem Link übernommen. " + grund.zuruecknehmen_wie(), false);
  }

  return {
    bauen: bauen,
    laden: laden,
    // The focus on the grid's one tab stop.
    fokus: function () {
      if (zeilen.length) {
        zeilen[fokus.zeile].kaesten[fokus.spalte].focus();
      }
    },
    rueckgaengig: () => schritt("zurueck"),
    wiederholen: () => schritt("vor"),
    melden: melden,
    // A result row marked as the table's rows are.
    markieren: function (tr, th, zelle, p, wert) {
      if (tafeln) {
        markieren(tr, th, zelle, p, wert, bezug(p));
      }
    },
    // Which comparison the table's listing shows, in words.
    vergleich: function () {
      return !modell ? "" : modell.lok().decoder
        ? (modell.nur_abweichende() ? "Nur die zu schreibenden CVs: ihr Wert weicht von dem des Decoders ab."
          : "Verglichen mit den Werten des Decoders.")
        : (modell.nur_abweichende() ? "Nur die CVs, die von der Werkseinstellung abweichen." : "Verglichen mit der Werkseinstellung.");
    },
    // The locomotive shown: its name for file names, its outputs' names.
    lok_name: () => (flotte ? lok.dateiname(flotte.eintrag().name) : null),
    lok_angaben: () => (modell ? modell.lok() : belegung.lok_leer()),
    link_vorsilbe: belegung.link_vorsilbe,
    link: () => (modell ? flotte_teil.link(tafeln, modell.werte(), flotte.eintrag().name, modell.lok()) : ""),
    link_lesen: link_lesen,
    // The assignment as the program handed it over after a run of the
    // dialogue, and the listing it was asked for (true: the deviations).
    uebernehmen: function (werte, abweichende) {
      if (!modell) {
        return;
      }
      if (abweichende !== null) {
        modell.nur_abweichende_setzen(abweichende);
      }
      ganz_setzen(werte, "In die Tabelle",
        "Die Zuordnung aus dem Dialog steht in der Tabelle: " + belegung.zeilen_wort(werte.length) + ".");
    },
    // The table's listing for the result, and its answers for a file.
    liste: () => liste,
    antworten: () => (modell ? modell.antworten(modell.nur_abweichende() ? tafeln.liste.abweichende
      : tafeln.liste.alle) : []),
  };
})(Grund, Belegung, Flotte, Laeufe, Lok, document, window);
