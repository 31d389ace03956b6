// The table view: the keys and driving conditions against the outputs, to
// tick. The assignment (belegung) is each slot's value as the checkboxes
// set it; every value shown comes from runs of the program on the answers
// the dialogue would take for it. Buttons, CV lines, answer files, links
// and the dialogue set the whole table; every change can be taken back,
// and the steps are kept with the table. It gets the program's tables and
// a hook for the result when they are there (bauen); until then it does
// nothing.
"use strict";
const Tabelle = (function (grund, laeufe, document) {
  const $ = grund.$;
  const meldung = $("tabelle-meldung");
  const koerper = document.querySelector("#tabelle tbody");
  const hinweise = $("tabelle-hinweise");
  const nur_abweichende = $("nur-abweichende");
  const rueckgaengig_knopf = $("rueckgaengig");
  const wiederholen_knopf = $("wiederholen");
  const schritte_hoechstens = 100;  // steps kept to take back (and forward)
  const schritte_gespeichert = 50;  // of them, kept in the browser
  let tafeln = null;              // the program's slot and output tables
  let ergebnis_melden = null;     // the page's hook: the table's listing changed
  let belegung = [];              // each slot's value, in dialogue order
  let zeilen_tr = [];             // each slot's row
  let kaesten = [];               // each slot's checkboxes, in output order
  const stelle = new Map();       // a checkbox -> { zeile, spalte }
  let alle = null;                // the full listing of the table, as the program printed it
  let liste = null;               // the listing the switch asks for
  let rechnung = 0;               // the newest change's number
  let geplant = false;            // its runs are asked for, not yet started
  let dateilauf = null;           // the answer file's run, while it runs
  let zurueck = [];               // steps to take back: { werte, was }, the last one last
  let vor = [];                   // steps taken back, to do again
  let fokus = { zeile: 0, spalte: 0 };  // the grid's one tab stop

  nur_abweichende.checked = grund.gespeichert("nur-abweichende", false) === true;

  function melden(text, fehler) {
    meldung.className = fehler ? "fehler" : "";
    meldung.textContent = text;
  }

  function zeilen_wort(n) {
    return n === 1 ? "1 Zeile" : n + " Zeilen";
  }

  // ---- The rows ------------------------------------------------------------------------
  // Each row: its label (short on a narrow screen, the full one its name),
  // a checkbox per output, the CV and the value. The checkboxes form one
  // tab stop, moved by the arrow keys.
  function bauen(t, hook) {
    tafeln = t;
    ergebnis_melden = hook;
    const kopf = document.querySelector("#tabelle thead tr");
    for (const a of tafeln.ausgaenge) {
      const th = grund.element(kopf, "th", "ausgang", "");
      th.scope = "col";
      grund.element(grund.element(th, "span", "senkrecht", ""), "span", "", a.name + " (" + a.zeichen + ")");
    }
    grund.element(kopf, "th", "cv", "CV").scope = "col";
    grund.element(kopf, "th", "wertzelle", "Wert").scope = "col";
    const zeilen = document.createDocumentFragment();
    kaesten = [];
    zeilen_tr = tafeln.plaetze.map(function (p, i) {
      const tr = grund.element(zeilen, "tr", "", "");
      tr.dataset.cv = p.cv;
      const th = grund.element(tr, "th", "", "");
      th.scope = "row";
      grund.element(th, "span", "lang", p.name);
      grund.element(th, "span", "kurz", p.kurz).setAttribute("aria-hidden", "true");
      grund.element(th, "span", "cv-klein", "CV " + p.cv).setAttribute("aria-hidden", "true");
      grund.element(th, "span", "nur-vorlesen abweichung", "");
      kaesten.push(tafeln.ausgaenge.map(function (a, k) {
        const box = document.createElement("input");
        box.type = "checkbox";
        box.tabIndex = i === 0 && k === 0 ? 0 : -1;
        box.dataset.zeichen = a.zeichen;
        box.setAttribute("aria-label", p.name + ": " + a.name);
        stelle.set(box, { zeile: i, spalte: k });
        grund.element(tr, "td", "", "").appendChild(box);
        return box;
      }));
      grund.element(tr, "td", "cv", String(p.cv));
      grund.element(grund.element(tr, "td", "wertzelle", ""), "span", "wert", "");
      return tr;
    });
    koerper.appendChild(zeilen);
    verlauf_laden();
    const werte = grund.gespeichert("tabelle", null);
    setzen(gueltig(werte) ? werte : werkseinstellung());
  }

  // The checkboxes' events, for all of them at the table's body.
  koerper.addEventListener("change", function (e) {
    const s = stelle.get(e.target);
    if (s) {
      const a = tafeln.ausgaenge[s.spalte];
      const werte = belegung.slice();
      werte[s.zeile] = e.target.checked ? werte[s.zeile] | a.wert : werte[s.zeile] & ~a.wert;
      aendern(werte, tafeln.plaetze[s.zeile].name + ": " + a.name, "");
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

  function werkseinstellung() {
    return tafeln.plaetze.map((p) => p.werk);
  }

  // A kept or handed assignment: one value from 0 to 1023 per slot.
  function gueltig(werte) {
    return Array.isArray(werte) && werte.length === tafeln.plaetze.length &&
      werte.every((w) => Number.isInteger(w) && w >= 0 && w <= 1023);
  }

  // ---- The grid by keyboard ---------------------------------------------------------------
  // Up and down between slots, left and right between outputs, Home and
  // End to a row's ends; Space ticks, as a checkbox does anyway.
  function fokus_setzen(zeile, spalte, bewegen) {
    kaesten[fokus.zeile][fokus.spalte].tabIndex = -1;
    fokus = { zeile: zeile, spalte: spalte };
    const box = kaesten[zeile][spalte];
    box.tabIndex = 0;
    if (bewegen) {
      box.focus();
    }
  }

  function pfeil(e, zeile, spalte) {
    const letzte_zeile = kaesten.length - 1;
    const letzte_spalte = kaesten[0].length - 1;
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

  // ---- Setting the table ---------------------------------------------------------------------
  // Values that the checkboxes cannot show (an output named twice adds its
  // value twice) are kept to their outputs' bits, and said so.
  function setzen(werte) {
    const alle_bits = tafeln.ausgaenge.reduce((s, a) => s | a.wert, 0);
    const ausserhalb = [];
    belegung = werte.map(function (w, i) {
      if ((w & ~alle_bits) !== 0) {
        ausserhalb.push(tafeln.plaetze[i].name + " (" + w + ")");
      }
      return w & alle_bits;
    });
    kaesten.forEach(function (boxen, i) {
      tafeln.ausgaenge.forEach(function (a, k) {
        boxen[k].checked = (belegung[i] & a.wert) !== 0;
      });
    });
    grund.speichern("tabelle", belegung);
    rechnen();
    return ausserhalb.length
      ? " Nicht als Haken darstellbar, nur die Ausgänge übernommen: " + ausserhalb.join(", ") + "." : "";
  }

  // A change of the table, whatever made it: the table before it becomes
  // a step to take back. was names the change for the message of its undo;
  // text is said now (empty: the message stays as it is).
  function aendern(werte, was, text) {
    zurueck.push({ werte: belegung.slice(), was: was });
    if (zurueck.length > schritte_hoechstens) {
      zurueck.shift();
    }
    vor = [];
    const ausserhalb = setzen(werte);
    verlauf_speichern();
    if (text || ausserhalb) {
      melden(text + ausserhalb, !!ausserhalb);
    }
  }

  // A change that sets more than one row says so, and how to take it back.
  function ganz_setzen(werte, was, text) {
    aendern(werte, was, text + " Rückgängig: Strg+Z");
  }

  function schritt(von, nach, wort, taste) {
    if (!tafeln || von.length === 0) {
      return;
    }
    const s = von.pop();
    nach.push({ werte: belegung.slice(), was: s.was });
    const ausserhalb = setzen(s.werte);
    verlauf_speichern();
    melden(wort + ": " + s.was + "." + ausserhalb + " " + taste, !!ausserhalb);
  }

  function rueckgaengig() {
    schritt(zurueck, vor, "Rückgängig gemacht", "Wiederholen: Strg+Y");
  }

  function wiederholen() {
    schritt(vor, zurueck, "Wiederholt", "Rückgängig: Strg+Z");
  }

  // The last steps stay with the table, so that a reload can take back what
  // came before it.
  function verlauf_speichern() {
    grund.speichern("verlauf", {
      zurueck: zurueck.slice(-schritte_gespeichert),
      vor: vor.slice(-schritte_gespeichert),
    });
    verlauf_knoepfe();
  }

  function verlauf_knoepfe() {
    rueckgaengig_knopf.disabled = zurueck.length === 0;
    wiederholen_knopf.disabled = vor.length === 0;
  }

  function verlauf_laden() {
    const v = grund.gespeichert("verlauf", null);
    const schritte = (s) => (Array.isArray(s) ? s.filter((x) => x && gueltig(x.werte) &&
      typeof x.was === "string").map((x) => ({ werte: x.werte, was: x.was })) : []);
    zurueck = v ? schritte(v.zurueck) : [];
    vor = v ? schritte(v.vor) : [];
    verlauf_knoepfe();
  }

  // ---- Runs of the program ------------------------------------------------------------
  // The answers the dialogue would take for the table: each slot's output
  // characters and the end mark, the continuation question's "yes" before
  // each new block, and the listing question's answer.
  function antworten_fuer(antwort) {
    const zeilen = [];
    tafeln.plaetze.forEach(function (p, i) {
      if (i > 0 && p.block !== tafeln.plaetze[i - 1].block) {
        zeilen.push(tafeln.weiter.ja);
      }
      const zeichen = tafeln.ausgaenge.filter((a) => belegung[i] & a.wert).map((a) => a.zeichen);
      zeichen.push("0");
      zeilen.push(zeichen.join(" "));
    });
    zeilen.push(antwort);
    return zeilen;
  }

  // The full listing for the rows, and for the result the listing the
  // switch asks for. Only the newest change's runs are shown, and changes
  // made at one go (the kept table, then a link's) start runs once.
  function rechnen() {
    if (!geplant) {
      geplant = true;
      queueMicrotask(rechnen_jetzt);
    }
  }

  function rechnen_jetzt() {
    geplant = false;
    const nr = ++rechnung;
    const nur = nur_abweichende.checked;
    Promise.all([laeufe.rechnen(antworten_fuer(tafeln.liste.alle)),
      nur ? laeufe.rechnen(antworten_fuer(tafeln.liste.abweichende)) : null])
      .then(function ([lauf_alle, lauf_abweichende]) {
        if (nr !== rechnung) {
          return;
        }
        alle = lauf_alle.ergebnis();
        zeilen_zeigen();
        liste = (lauf_abweichende || lauf_alle).ergebnis();
        ergebnis_melden();
      });
  }

  function zeilen_zeigen() {
    const werte = new Map((alle ? alle.zeilen : []).map((z) => [z.cv, z.wert]));
    tafeln.plaetze.forEach(function (p, i) {
      const tr = zeilen_tr[i];
      const wert = werte.get(p.cv);
      tr.querySelector(".wert").textContent = wert === undefined ? "" : String(wert);
      markieren(tr, p, wert);
    });
  }

  // A value other than the factory value is marked, by more than colour and
  // with words for a screen reader in the row's label; one above 255 gets a
  // flag in its cell and, in a row of its own below, what to do about it.
  // Rows of the result too.
  function markieren(tr, p, wert) {
    const abweichend = wert !== undefined && wert !== p.werk;
    tr.classList.toggle("abweichend", abweichend);
    const name = tr.querySelector(".abweichung");
    if (name) {
      name.textContent = abweichend ? ", weicht von der Werkseinstellung ab" : "";
    }
    let flagge = tr.querySelector(".zu-gross");
    let folgezeile = tr.nextElementSibling && tr.nextElementSibling.classList.contains("zu-gross-hinweis")
      ? tr.nextElementSibling : null;
    if (wert === undefined || wert <= 255) {
      if (flagge) {
        flagge.remove();
      }
      if (folgezeile) {
        folgezeile.remove();
      }
      return;
    }
    if (!flagge) {
      flagge = grund.element(tr.querySelector(".wert").parentElement, "span", "zu-gross", " zu groß");
    }
    if (!folgezeile) {
      folgezeile = document.createElement("tr");
      folgezeile.className = "zu-gross-hinweis";
      tr.after(folgezeile);
      grund.element(folgezeile, "td", "", "").colSpan = tr.cells.length;
    }
    folgezeile.cells[0].textContent = p.name + ": " + wert + " passt in keine CV (höchstens 255), " +
      "diese Ausgänge sind für eine Taste zu viele. Nennen Sie dafür andere Ausgänge.";
  }

  // ---- Buttons -------------------------------------------------------------------------------
  $("werkseinstellung").addEventListener("click", function () {
    if (tafeln) {
      ganz_setzen(werkseinstellung(), "Werkseinstellung",
        zeilen_wort(tafeln.plaetze.length) + " auf Werkseinstellung gesetzt.");
    }
  });
  $("alles-aus").addEventListener("click", function () {
    if (tafeln) {
      ganz_setzen(tafeln.plaetze.map(() => 0), "Alles aus",
        zeilen_wort(tafeln.plaetze.length) + " ausgeschaltet: kein Ausgang angehakt.");
    }
  });
  rueckgaengig_knopf.addEventListener("click", rueckgaengig);
  wiederholen_knopf.addEventListener("click", wiederholen);
  nur_abweichende.addEventListener("change", function () {
    grund.speichern("nur-abweichende", nur_abweichende.checked);
    if (tafeln) {
      rechnen();
    }
  });

  // ---- CV lines taken into the table ---------------------------------------------------------
  // As a listing means them: the CVs named get their values, the others
  // their factory values. A value line is "In CV 141 den Wert 5" (in any
  // case, the blank after CV optional), or a row copied from the result
  // (CV, value, key, by tabs or blanks). The program's hint lines
  // ("tastwerk: ...") are passed over, and so is every line that names no
  // CV; a line that names one and is no value line refuses the whole text,
  // so that no typo is skipped in silence. So do a CV the table does not
  // have, a value outside 0 to 1023 and one CV with two values.
  const wertzeile = /^\s*In\s+CV\s*(\d+)\s+den\s+Wert\s+(-?\d+)\s*$/i;
  const ergebniszeile = /^\s*(\d+)[\t ]+(-?\d+)([\t ].*)$/;
  const nennt_cv = /cv\s*\d/i;

  function cv_zeilen_lesen(text) {
    const werte = new Map();
    const zeile_von = new Map();
    const zeilen = text.split(/\r\n|\r|\n/);
    for (let i = 0; i < zeilen.length; i++) {
      const z = zeilen[i];
      if (/^\s*tastwerk:/.test(z)) {
        continue;
      }
      const m = wertzeile.exec(z) || ergebnis_lesen(z);
      const wo = "Zeile " + (i + 1) + " (\"" + z.trim() + "\"): ";
      if (!m) {
        if (nennt_cv.test(z)) {
          return { fehler: wo + "sie nennt eine CV, aber keinen lesbaren Wert. " +
                   "Erwartet: \"In CV 141 den Wert 5\"." };
        }
        continue;
      }
      const cv = Number(m[1]);
      const wert = Number(m[2]);
      if (!tafeln.plaetze.some((p) => p.cv === cv)) {
        return { fehler: wo + "CV " + cv + " gibt es in der Tabelle nicht." };
      }
      if (!(wert >= 0 && wert <= 1023)) {
        return { fehler: wo + "der Wert " + m[2] + " liegt nicht zwischen 0 und 1023." };
      }
      if (werte.has(cv) && werte.get(cv) !== wert) {
        return { fehler: wo + "CV " + cv + " hat schon den Wert " + werte.get(cv) +
                 " (Zeile " + zeile_von.get(cv) + ")." };
      }
      werte.set(cv, wert);
      zeile_von.set(cv, i + 1);
    }
    return { werte: werte };
  }

  // A row of the result: after the CV and the value comes the name of the
  // slot that the CV belongs to (a flag may stand between), so that answers
  // like "3 0" in a pasted transcript are no rows.
  function ergebnis_lesen(z) {
    const m = ergebniszeile.exec(z);
    if (!m) {
      return null;
    }
    const p = tafeln.plaetze.find((x) => x.cv === Number(m[1]));
    return p && m[3].includes(p.name) ? m : null;
  }

  $("cv-uebernehmen").addEventListener("click", function () {
    if (!tafeln) {
      return;
    }
    const gelesen = cv_zeilen_lesen($("cv-zeilen").value);
    if (gelesen.fehler || gelesen.werte.size === 0) {
      melden((gelesen.fehler || "Keine Zeile der Form \"In CV 141 den Wert 5\" gefunden.") +
             " Die Tabelle bleibt, wie sie war.", true);
      return;
    }
    const werte = gelesen.werte;
    const uebrige = tafeln.plaetze.length - werte.size;
    ganz_setzen(tafeln.plaetze.map((p) => (werte.has(p.cv) ? werte.get(p.cv) : p.werk)),
      "CV-Zeilen", (werte.size === 1 ? "1 CV" : werte.size + " CVs") + " aus den Zeilen, " +
      uebrige + " auf Werkseinstellung.");
  });

  // ---- An answer file for the table ------------------------------------------------------------
  // The file's run, unseen but for its hints: if it runs through (status
  // 0), the table takes the slot values it leaves, whatever it listed;
  // otherwise the table stays as it was.
  function laden(quelle) {
    if (!tafeln) {
      return;
    }
    if (dateilauf) {
      dateilauf.aufgeben();
    }
    hinweise.replaceChildren();
    melden("Antwortdatei " + quelle.name + " wird gelesen …", false);
    dateilauf = new laeufe.Lauf(quelle, {
      ohne_pause: true,
      haken: Object.assign(laeufe.hinweise_in(hinweise, "li", function () {}), {
        ende: function (l) {
          dateilauf = null;
          const wie = "Antwortdatei " + quelle.name + ": " + laeufe.satz(l);
          if (l.status === 0 && l.plaetze) {
            ganz_setzen(l.plaetze, "Antwortdatei " + quelle.name,
              wie + " " + zeilen_wort(l.plaetze.length) + " übernommen.");
          } else {
            melden(wie + " Die Tabelle bleibt, wie sie war" +
                   (hinweise.children.length ? "; die Hinweise unten sagen, warum." : "."), true);
          }
        },
      }),
    });
  }

  // ---- Links ---------------------------------------------------------------------------------------
  // The table in an address's fragment: "tabelle=" and the 36 values in
  // dialogue order, separated by dots. The fragment never leaves the browser.
  const link_vorsilbe = "tabelle=";

  function link() {
    return tafeln ? link_vorsilbe + belegung.join(".") : "";
  }

  // True if text is such a fragment (without "#"); then the table is set
  // from it. Otherwise it changes nothing and says why.
  function link_lesen(text) {
    if (!tafeln) {
      return false;
    }
    const teile = text.slice(link_vorsilbe.length).split(".");
    const werte = teile.map((t) => (/^\d{1,4}$/.test(t) ? Number(t) : -1));
    if (!text.startsWith(link_vorsilbe) || !gueltig(werte)) {
      melden("Der Link enthält keine lesbare Tabelle (erwartet: " + tafeln.plaetze.length +
             " Werte von 0 bis 1023, durch Punkte getrennt); die Tabelle bleibt, wie sie war.", true);
      return false;
    }
    ganz_setzen(werte, "Link", zeilen_wort(werte.length) + " aus dem Link übernommen.");
    return true;
  }

  return {
    bauen: bauen,
    markieren: markieren,
    laden: laden,
    rueckgaengig: rueckgaengig,
    wiederholen: wiederholen,
    link_vorsilbe: link_vorsilbe,
    link: link,
    link_lesen: link_lesen,
    // The assignment as the program handed it over after a run of the
    // dialogue, and the listing it was asked for (true: the deviations).
    uebernehmen: function (werte, abweichende) {
      if (!tafeln) {
        return;
      }
      if (abweichende !== null && nur_abweichende.checked !== abweichende) {
        nur_abweichende.checked = abweichende;
        grund.speichern("nur-abweichende", abweichende);
      }
      ganz_setzen(werte, "In die Tabelle",
        "Die Zuordnung aus dem Dialog steht in der Tabelle: " + zeilen_wort(werte.length) + ".");
    },
    // The table's listing for the result, and its answers for a file.
    liste: function () {
      return liste;
    },
    antworten: function () {
      return tafeln ? antworten_fuer(nur_abweichende.checked ? tafeln.liste.abweichende : tafeln.liste.alle) : [];
    },
  };
})(Grund, Laeufe, document);
