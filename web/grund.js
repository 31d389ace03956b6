// The page's base: what every other part of the page's script uses and
// nothing of the program's. Elements by id and made as text, the state the
// page keeps in the browser, work done once per frame, and files saved.
// The page's script comes in parts, each a classic script that hands out
// one object and takes what it needs as arguments, loaded in this order:
// grund.js (this), belegung.js (the table's model, without the page),
// laeufe.js (runs of the program), tabelle.js (the table view), seite.js
// (the page, the only part that knows the current run).
// A part uses only the parts before it.
"use strict";
const Grund = (function (document, window) {
  const speicher_vorsilbe = "tastwerk.v1.";  // localStorage is shared by every local page
  const kodierer = new TextEncoder();

  // ---- Elements ------------------------------------------------------------------------
  function $(id) {
    return document.getElementById(id);
  }

  // A new element in feld. Whatever comes from the program or the input is
  // set as text, never as markup.
  function element(feld, tag, klasse, text) {
    const e = document.createElement(tag);
    e.className = klasse;
    e.textContent = text;
    feld.appendChild(e);
    return e;
  }

  // The program's words as the page says them in its own: its texts keep
  // umlauts written out ("rueckwaerts"), which a speech engine reads as
  // spelt; where the page names a row or a key for a screen reader, it
  // gives them with real umlauts ("rückwärts").
  function umlaute(text) {
    return text.replace(/ae/g, "ä").replace(/oe/g, "ö").replace(/ue/g, "ü")
      .replace(/Ae/g, "Ä").replace(/Oe/g, "Ö").replace(/Ue/g, "Ü");
  }

  // How to take a change back, or do it again, in words: the keys, or on a
  // touch screen without a keyboard the button, as there is no Ctrl key.
  const beruehrung = window.matchMedia && window.matchMedia("(hover: none) and (pointer: coarse)").matches;
  function zuruecknehmen_wie(vor) {
    if (beruehrung) {
      return vor ? "Wiederholen: der Knopf \u201EWiederholen\u201C" : "Rückgängig: der Knopf \u201ERückgängig\u201C";
    }
    return vor ? "Wiederholen: Strg+Y" : "Rückgängig: Strg+Z";
  }

  // A property of an element (disabled, hidden, checked, textContent) set
  // only where it changes: a write of the same value still makes the
  // browser look at the element again before the next frame.
  function stellen(e, eigenschaft, wert) {
    if (e[eigenschaft] !== wert) {
      e[eigenschaft] = wert;
    }
  }

  // A message's element brought into view, if it is not, without moving
  // the page more than that: it answers what the user just did.
  function zeigen(e) {
    const r = e.getBoundingClientRect();
    if (r.top < 0 || r.bottom > window.innerHeight) {
      e.scrollIntoView({ block: "nearest" });
    }
  }

  // ---- Stored state -------------------------------------------------------------------
  // Private mode, storage switched off, or a full storage: the page works
  // on, it only forgets. gespeichert and speichern keep small settings
  // (the view); a store (ablage) is what the parts that keep more are
  // given: texts by name, which says whether a write was taken.
  function gespeichert(name, vorgabe) {
    try {
      const wert = window.localStorage.getItem(speicher_vorsilbe + name);
      return wert === null ? vorgabe : JSON.parse(wert);
    } catch (e) {
      return vorgabe;
    }
  }
  function speichern(name, wert) {
    try {
      window.localStorage.setItem(speicher_vorsilbe + name, JSON.stringify(wert));
    } catch (e) {
      // nothing to do: see above
    }
  }

  // A store over one of the browser's storages: localStorage, shared by the
  // page's tabs and kept, or sessionStorage, the tab's own, kept over a
  // reload and Back. Reading may throw (storage switched off); a write
  // that the browser refuses (full) throws too, and the caller says so.
  function ablage(art) {
    const speicher = function () {
      return window[art];
    };
    return {
      lesen: function (name) {
        return speicher().getItem(speicher_vorsilbe + name);
      },
      schreiben: function (name, text) {
        speicher().setItem(speicher_vorsilbe + name, text);
        return true;
      },
      entfernen: function (name) {
        speicher().removeItem(speicher_vorsilbe + name);
      },
    };
  }

  // f(name) when another tab of the page changed what is kept under name;
  // f(null) when this tab is shown again, as a browser may hold back the
  // events of a tab in the background.
  function beobachten(f) {
    window.addEventListener("storage", function (e) {
      if (e.key === null || e.key.startsWith(speicher_vorsilbe)) {
        f(e.key === null ? null : e.key.slice(speicher_vorsilbe.length));
      }
    });
    document.addEventListener("visibilitychange", function () {
      if (!document.hidden) {
        f(null);
      }
    });
    window.addEventListener("pageshow", function (e) {
      if (e.persisted) {
        f(null);
      }
    });
  }

  // ---- Once per frame -----------------------------------------------------------------
  // f at the next frame, however often it is asked for until then.
  function einmal_je_bild(f) {
    let geplant = false;
    return function () {
      if (!geplant) {
        geplant = true;
        window.requestAnimationFrame(function () {
          geplant = false;
          f();
        });
      }
    };
  }

  // ---- The clipboard ------------------------------------------------------------------
  // The clipboard, or where its interface is missing (a page served over
  // plain http) the browser's older way; true if it took the text.
  async function in_zwischenablage(text) {
    try {
      await window.navigator.clipboard.writeText(text);
      return true;
    } catch (e) {
      return kopieren_alt(text);
    }
  }

  // Through a selected text field; the focus goes back where it was.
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
    if (vorher) {
      vorher.focus();
    }
    return kopiert;
  }

  // ---- Files saved ---------------------------------------------------------------------
  // UTF-8 without a byte order mark, as the console programs read it.
  function herunterladen(name, text) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([kodierer.encode(text)], { type: "text/plain;charset=utf-8" }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    window.setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  }

  return {
    $: $,
    element: element,
    stellen: stellen,
    umlaute: umlaute,
    zuruecknehmen_wie: zuruecknehmen_wie,
    zeigen: zeigen,
    gespeichert: gespeichert,
    speichern: speichern,
    ablage: ablage("localStorage"),
    sitzung: ablage("sessionStorage"),
    beobachten: beobachten,
    einmal_je_bild: einmal_je_bild,
    herunterladen: herunterladen,
    in_zwischenablage: in_zwischenablage,
  };
})(document, window);
