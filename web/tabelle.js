// The table view: the keys and driving conditions against the outputs, to
// tick. What the table holds and every change of it is the model's
// (belegung.js); this part builds the rows, shows the model's values with
// their marks, and hands the user's actions to the model. Every value shown
// comes from runs of the program on the answers the model gives for the
// table. It gets the program's tables and a hook for the result when they
// are there (bauen); until then it does nothing.
//
// Nothing a tap changes moves a checkbox: the columns and the rows keep
// their sizes whatever a value, a flag or a mark says; the words on values
// no CV holds stand below the table; the message line above it keeps its
// height.
"use strict";
const Tabelle = (function (grund, belegung, laeufe, document, window) {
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
  let modell = null;              // the assignment and its steps (belegung.js)
  let liste_geaendert = null;     // the page's hook: the table's listing changed
  let zeilen = [];                // each slot's row: { tr, th, kaesten, wert, zelle, bits, gezeigt }
  const stelle = new Map();       // a checkbox -> { zeile, spalte }
  let alle = null;                // the full listing of the table, as the program printed it
  let liste = null;               // the listing the switch asks for
  let rechnung = 0;               // the newest change's number
  let geplant = false;            // its runs are asked for, not yet started
  let dateilauf = null;           // the answer file's run, while it runs
  let fokus = { zeile: 0, spalte: 0 };  // the grid's one tab stop
  let speicher_gesagt = false;    // the store's refusal has been said

  // ---- Messages ----------------------------------------------------------------------------
  // Each in view of what it answers: the table's own line above the table
  // for its buttons and keys, the CV field's beside the field, and for the
  // page's buttons the page's hook (ort, a function). A store that refuses
  // the table is said once, with the message of the change it refused.
  function melden(text, fehler, ort) {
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
    modell = belegung.neu(tafeln, grund.ablage, "belegung", alt_1_4);
    const zu_hoch = new Set(belegung.zu_hohe_ausgaenge(tafeln));
    const grenze = $("tabelle-grenze");
    grenze.textContent = [...zu_hoch].map((a) => a.name).join(" und ") + " (✱) liegen außerhalb der acht Bits " +
      "dieser CVs: eine Taste, die sie schaltet, ergibt einen Wert über " + tafeln.cv_hoechstens +
      ", der in keine CV passt.";
    const kopf = document.querySelector("#tabelle thead tr");
    for (const a of tafeln.ausgaenge) {
      const th = grund.element(kopf, "th", zu_hoch.has(a) ? "ausgang zu-hoch" : "ausgang", "");
      th.scope = "col";
      grund.element(grund.element(th, "span", "senkrecht", ""), "span", "",
                    a.name + " (" + a.zeichen + ")" + (zu_hoch.has(a) ? " ✱" : ""));
    }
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
      grund.element(th, "span", "cv-klein", "CV " + p.cv).setAttribute("aria-hidden", "true");
      const kaesten = tafeln.ausgaenge.map(function (a, k) {
        const box = document.createElement("input");
        box.type = "checkbox";
        box.tabIndex = i === 0 && k === 0 ? 0 : -1;
        box.dataset.zeichen = a.zeichen;
        box.setAttribute("aria-label", p.name + ": " + a.name);
        if (zu_hoch.has(a)) {
          box.setAttribute("aria-describedby", "tabelle-grenze");
        }
        stelle.set(box, { zeile: i, spalte: k });
        grund.element(tr, "td", zu_hoch.has(a) ? "zu-hoch" : "", "").appendChild(box);
        return box;
      });
      grund.element(tr, "td", "cv", String(p.cv));
      const zelle = grund.element(tr, "td", "wertzelle", "");
      return { tr: tr, th: th, kaesten: kaesten, wert: grund.element(zelle, "span", "wert", ""), zelle: zelle,
               bits: null, gezeigt: undefined };
    });
    koerper.appendChild(teile);
    grund.beobachten(function (name) {
      if ((name === null || name === "belegung") && modell.frisch()) {
        zeigen();
      }
    });
    zeigen();
    const b = modell.bericht;
    if (b.verworfen.length) {
      melden("Von der gespeicherten Tabelle war nicht alles lesbar; verworfen: " + b.verworfen.join(", ") +
             ". Rückgängig: Strg+Z legt das Gespeicherte zurück.", true);
    } else if (b.nicht_gelesen) {
      speicher_gesagt = true;
      melden(speicher_satz, true);
    }
  }

  // What the page kept before the model had a name of its own (1.4): the
  // table, its steps and the switch, each under a key of its own.
  function alt_1_4() {
    const werte = grund.gespeichert("tabelle", null);
    if (werte === null) {
      return null;
    }
    const verlauf = grund.gespeichert("verlauf", {}) || {};
    return { werte: werte, zurueck: verlauf.zurueck || [], vor: verlauf.vor || [],
             nur_abweichende: grund.gespeichert("nur-abweichende", false) === true };
  }

  // The model's table on the checkboxes, the switch and the undo buttons;
  // only what changed is written. Then the runs for its values.
  function zeigen() {
    const werte = modell.werte();
    zeilen.forEach(function (z, i) {
      if (z.bits !== werte[i]) {
        z.bits = werte[i];
        tafeln.ausgaenge.forEach(function (a, k) {
          z.kaesten[k].checked = (werte[i] & a.wert) !== 0;
        });
      }
    });
    nur_abweichende.checked = modell.nur_abweichende();
    rueckgaengig_knopf.disabled = !modell.kann_zurueck();
    wiederholen_knopf.disabled = !modell.kann_vor();
    rechnen();
  }

  // The checkboxes' events, for all of them at the table's body. A tick
  // goes to the model's newest table, which another tab may have changed.
  koerper.addEventListener("change", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      modell.ausgang(s.zeile, s.spalte, e.target.checked,
                     tafeln.plaetze[s.zeile].name + ": " + tafeln.ausgaenge[s.spalte].name);
      zeigen();
      if (!modell.gespeichert() && !speicher_gesagt) {
        melden("", true);
      }
    }
  });
  koerper.addEventListener("focusin", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      fokus_setzen(s.zeile, s.spalte, false);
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
  // End to a row's ends, with Ctrl to the grid's; Space ticks, as a
  // checkbox does anyway. The keys move the focus only, never the page.
  function fokus_setzen(zeile, spalte, bewegen) {
    zeilen[fokus.zeile].kaesten[fokus.spalte].tabIndex = -1;
    fokus = { zeile: zeile, spalte: spalte };
    const box = zeilen[zeile].kaesten[spalte];
    box.tabIndex = 0;
    if (bewegen) {
      box.focus();
    }
  }

  function pfeil(e, zeile, spalte) {
    const letzte_zeile = zeilen.length - 1;
    const letzte_spalte = tafeln.ausgaenge.length - 1;
    const ziel = {
      ArrowUp: [Math.max(0, zeile - 1), spalte],
      ArrowDown: [Math.min(letzte_zeile, zeile + 1), spalte],
      ArrowLeft: [zeile, Math.max(0, spalte - 1)],
      ArrowRight: [zeile, Math.min(letzte_spalte, spalte + 1)],
      Home: [e.ctrlKey ? 0 : zeile, 0],
      End: [e.ctrlKey ? letzte_zeile : zeile, letzte_spalte],
    }[e.key];
    if (!ziel || e.altKey || e.metaKey) {
      return;
    }
    e.preventDefault();
    fokus_setzen(ziel[0], ziel[1], true);
  }

  // ---- Changes of the whole table -------------------------------------------------------------
  // Made by the model; said, with how to take them back, where ort says.
  function ganz_setzen(werte, was, text, ort) {
    modell.setzen(werte, was);
    zeigen();
    melden(text + " Rückgängig: Strg+Z", false, ort);
  }

  function schritt(art) {
    if (!modell) {
      return;
    }
    const was = art === "zurueck" ? modell.rueckgaengig() : modell.wiederholen();
    if (was === null) {
      return;
    }
    zeigen();
    melden(art === "zurueck" ? "Rückgängig gemacht: " + was + ". Wiederholen: Strg+Y"
      : "Wiederholt: " + was + ". Rückgängig: Strg+Z", false);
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

  function rechnen_jetzt() {
    geplant = false;
    const nr = ++rechnung;
    const nur = modell.nur_abweichende();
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
      if (z.gezeigt === wert) {
        return;
      }
      zu_gross_neu = zu_gross_neu || (z.gezeigt > tafeln.cv_hoechstens) !== (wert > tafeln.cv_hoechstens) ||
        wert > tafeln.cv_hoechstens;
      z.gezeigt = wert;
      z.wert.textContent = wert === undefined ? "" : String(wert);
      markieren(z.tr, z.th, z.zelle, p, wert);
    });
    if (zu_gross_neu) {
      zu_gross_zeigen(werte);
    }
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

  // A value other than the factory value is marked, by more than colour
  // (bold, and a bar at the label), with words for a screen reader in the
  // label's accessible name, which a selection does not copy; one above
  // what a CV holds gets a flag in its cell, whose width is kept for it.
  // Rows of the result too (th: the cell that names the slot).
  function markieren(tr, th, zelle, p, wert) {
    const abweichend = wert !== undefined && wert !== p.werk;
    tr.classList.toggle("abweichend", abweichend);
    if (abweichend) {
      th.setAttribute("aria-label", p.name + ", weicht von der Werkseinstellung ab");
    } else {
      th.removeAttribute("aria-label");
    }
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
    if (dateilauf) {
      dateilauf.aufgeben();
      dateilauf = null;
    }
    const hinweise = $("tabelle-hinweise");
    hinweise.replaceChildren();
    const mein = {};
    dateilauf = mein;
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
    melden("Antwortdatei " + quelle.name + " wird gelesen …", false, ort);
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
  // A fragment (without "#", as the address holds it): the table set from
  // it, or nothing changed and said why.
  function link_lesen(roh) {
    if (!tafeln) {
      return;
    }
    const r = belegung.link_lesen(tafeln, roh);
    if (r.fehler) {
      melden(r.fehler, true);
      return;
    }
    ganz_setzen(r.werte, "Link", belegung.zeilen_wort(r.werte.length) + " aus dem Link übernommen.");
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
        markieren(tr, th, zelle, p, wert);
      }
    },
    link_vorsilbe: belegung.link_vorsilbe,
    link: () => (modell ? modell.link() : ""),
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
})(Grund, Belegung, Laeufe, document, window);
