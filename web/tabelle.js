// The table view: the keys and driving conditions against the outputs, to
// tick. The assignment (belegung) is each slot's value as the checkboxes
// set it; every value shown comes from runs of the program on the answers
// the dialogue would take for it. Buttons set the whole table, CV lines
// and answer files set it from outside. It gets the program's tables and a
// hook for the result when they are there (bauen); until then it does
// nothing.
"use strict";
const Tabelle = (function (grund, laeufe) {
  const $ = grund.$;
  const meldung = $("tabelle-meldung");
  const hinweise = $("tabelle-hinweise");
  const nur_abweichende = $("nur-abweichende");
  let tafeln = null;              // the program's slot and output tables
  let ergebnis_melden = null;     // the page's hook: the table's listing changed
  let belegung = [];              // each slot's value, in dialogue order
  let zeilen_tr = [];             // each slot's row
  let liste = null;               // the listing the switch asks for, as the program printed it
  let rechnung = 0;               // the newest change's number
  let dateilauf = null;           // the answer file's run, while it runs

  nur_abweichende.checked = grund.gespeichert("nur-abweichende", false) === true;

  function melden(text, fehler) {
    meldung.className = fehler ? "fehler" : "";
    meldung.textContent = text;
  }

  // ---- The rows ------------------------------------------------------------------------
  function bauen(t, hook) {
    tafeln = t;
    ergebnis_melden = hook;
    const kopf = document.querySelector("#tabelle thead tr");
    for (const a of tafeln.ausgaenge) {
      grund.element(kopf, "th", "", a.name + " (" + a.zeichen + ")").scope = "col";
    }
    grund.element(kopf, "th", "", "CV").scope = "col";
    grund.element(kopf, "th", "", "Wert").scope = "col";
    const koerper = document.querySelector("#tabelle tbody");
    zeilen_tr = tafeln.plaetze.map(function (p, i) {
      const tr = grund.element(koerper, "tr", "", "");
      tr.dataset.cv = p.cv;
      grund.element(tr, "th", "", p.name).scope = "row";
      for (const a of tafeln.ausgaenge) {
        const box = document.createElement("input");
        box.type = "checkbox";
        box.dataset.zeichen = a.zeichen;
        box.setAttribute("aria-label", p.name + ": " + a.name);
        box.addEventListener("change", function () {
          belegung[i] = box.checked ? belegung[i] | a.wert : belegung[i] & ~a.wert;
          gesetzt();
        });
        grund.element(tr, "td", "", "").appendChild(box);
      }
      grund.element(tr, "td", "", String(p.cv));
      grund.element(grund.element(tr, "td", "", ""), "span", "wert", "");
      return tr;
    });
    const werte = grund.gespeichert("tabelle", null);
    setzen(Array.isArray(werte) && werte.length === tafeln.plaetze.length
      ? werte.map((w) => Number(w) | 0) : werkseinstellung());
  }

  function werkseinstellung() {
    return tafeln.plaetze.map((p) => p.werk);
  }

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
    zeilen_tr.forEach(function (tr, i) {
      for (const box of tr.querySelectorAll("input")) {
        const a = tafeln.ausgaenge.find((x) => x.zeichen === box.dataset.zeichen);
        box.checked = (belegung[i] & a.wert) !== 0;
      }
    });
    melden(ausserhalb.length
      ? "Nicht als Haken darstellbar, nur die Ausgaenge uebernommen: " + ausserhalb.join(", ") : "",
    ausserhalb.length > 0);
    gesetzt();
  }

  function gesetzt() {
    grund.speichern("tabelle", belegung);
    rechnen();
  }

  // ---- Runs of the program ------------------------------------------------------------
  // The answers the dialogue would take for the table: each slot's output
  // characters and the end mark, "j" at each continuation question, and
  // the listing question's answer.
  function antworten_fuer(antwort) {
    const zeilen = [];
    tafeln.plaetze.forEach(function (p, i) {
      if (i > 0 && p.block !== tafeln.plaetze[i - 1].block) {
        zeilen.push("j");
      }
      const zeichen = tafeln.ausgaenge.filter((a) => belegung[i] & a.wert).map((a) => a.zeichen);
      zeichen.push("0");
      zeilen.push(zeichen.join(" "));
    });
    zeilen.push(antwort);
    return zeilen;
  }

  // The full listing for the rows, and for the result the listing the
  // switch asks for. Only the newest change's runs are shown.
  function rechnen() {
    const nr = ++rechnung;
    const nur = nur_abweichende.checked;
    Promise.all([laeufe.rechnen(antworten_fuer("a")), nur ? laeufe.rechnen(antworten_fuer("w")) : null])
      .then(function ([alle, abweichende]) {
        if (nr !== rechnung) {
          return;
        }
        zeilen_zeigen(alle.ergebnis());
        liste = (abweichende || alle).ergebnis();
        ergebnis_melden();
      });
  }

  function zeilen_zeigen(alle) {
    const werte = new Map((alle ? alle.zeilen : []).map((z) => [z.cv, z.wert]));
    tafeln.plaetze.forEach(function (p, i) {
      const tr = zeilen_tr[i];
      const wert = werte.get(p.cv);
      tr.querySelector(".wert").textContent = wert === undefined ? "" : String(wert);
      markieren(tr, p, wert, alle);
    });
  }

  // A value other than the factory value is marked; one above 255 gets the
  // program's words on it. Rows of the result too.
  function markieren(tr, p, wert, aus) {
    tr.classList.toggle("abweichend", wert !== undefined && wert !== p.werk);
    let gross = tr.querySelector(".zu-gross");
    if (wert !== undefined && wert > 255) {
      if (!gross) {
        gross = grund.element(tr.querySelector(".wert").parentElement, "span", "zu-gross", "");
      }
      gross.textContent = (aus && aus.gross.get(p.cv)) || "eine CV fasst nur 0 bis 255";
    } else if (gross) {
      gross.remove();
    }
  }

  // ---- Buttons -------------------------------------------------------------------------------
  $("werkseinstellung").addEventListener("click", function () {
    if (tafeln) {
      setzen(werkseinstellung());
    }
  });
  $("alles-aus").addEventListener("click", function () {
    if (tafeln) {
      setzen(tafeln.plaetze.map(() => 0));
    }
  });
  nur_abweichende.addEventListener("change", function () {
    grund.speichern("nur-abweichende", nur_abweichende.checked);
    if (tafeln) {
      rechnen();
    }
  });

  // ---- CV lines taken into the table ---------------------------------------------------------
  // As a listing means them: the CVs named get their values, the others
  // their factory values. Lines that are no value line are passed over; a
  // CV the table does not have, a value outside 0 to 1023 or one CV with
  // two values refuses the whole text.
  $("cv-uebernehmen").addEventListener("click", function () {
    if (!tafeln) {
      return;
    }
    const zeilen = $("cv-zeilen").value.split(/\r\n|\r|\n/);
    const werte = new Map();
    const zeile_von = new Map();
    let fehler = null;
    zeilen.forEach(function (z, i) {
      const m = /^\s*In CV (\d+) den Wert (-?\d+)\s*$/.exec(z);
      if (!m || fehler) {
        return;
      }
      const cv = Number(m[1]);
      const wert = Number(m[2]);
      const wo = "Zeile " + (i + 1) + " (\"" + z.trim() + "\"): ";
      if (!tafeln.plaetze.some((p) => p.cv === cv)) {
        fehler = wo + "CV " + cv + " gibt es in der Tabelle nicht.";
      } else if (!(wert >= 0 && wert <= 1023)) {
        fehler = wo + "der Wert " + m[2] + " liegt nicht zwischen 0 und 1023.";
      } else if (werte.has(cv) && werte.get(cv) !== wert) {
        fehler = wo + "CV " + cv + " hat schon den Wert " + werte.get(cv) +
          " (Zeile " + zeile_von.get(cv) + ").";
      } else {
        werte.set(cv, wert);
        zeile_von.set(cv, i + 1);
      }
    });
    if (fehler || werte.size === 0) {
      melden(fehler || "Keine Zeile der Form \"In CV 141 den Wert 5\" gefunden.", true);
      return;
    }
    setzen(tafeln.plaetze.map((p) => (werte.has(p.cv) ? werte.get(p.cv) : p.werk)));
    meldung.textContent = werte.size + " CV-Zeilen uebernommen.";
  });

  // ---- An answer file for the table ------------------------------------------------------------
  // The file's run, unseen but for its hints: the table takes the slot
  // values it leaves, whatever it listed.
  function laden(quelle) {
    if (!tafeln) {
      return;
    }
    if (dateilauf) {
      dateilauf.aufgeben();
    }
    hinweise.replaceChildren();
    melden("", false);
    dateilauf = new laeufe.Lauf(quelle, {
      ohne_pause: true,
      haken: {
        hinweis: function (text) {
          grund.element(hinweise, "li", "hinweis", text);
        },
        zaehlzeile: function () {
          const li = grund.element(hinweise, "li", "hinweis", "");
          return function (n) {
            if (n === 0) {
              li.remove();
            } else {
              li.textContent = laeufe.zaehltext(n);
            }
          };
        },
        ende: function (l) {
          dateilauf = null;
          if (l.status !== null && l.plaetze) {
            setzen(l.plaetze);
          }
          if (!meldung.textContent) {
            melden("Antwortdatei " + quelle.name + ": " + laeufe.satz(l), l.status !== 0);
          }
        },
      },
    });
  }

  return {
    bauen: bauen,
    markieren: markieren,
    laden: laden,
    // The assignment as the program holds it after a run of the dialogue.
    uebernehmen: function (werte, text) {
      if (tafeln) {
        setzen(werte);
        melden(text, false);
      }
    },
    // The table's listing for the result, and its answers for a file.
    liste: function () {
      return liste;
    },
    antworten: function () {
      return tafeln ? antworten_fuer(nur_abweichende.checked ? "w" : "a") : [];
    },
  };
})(Grund, Laeufe);
