// The page around the program: two views of one job. "Dialog" is the
// program's own dialogue with a terminal for each run; "Tabelle" is a table
// of keys against outputs whose values come from runs of the program, unseen.
// Below both, the result: the last listing as a table. Each run is a fresh
// instance of the program's module (Tastwerk(), made by emscripten): the
// program keeps its state in static variables and ends with exit, so it
// cannot simply start again. The WebAssembly is compiled once for all runs.
// The page keeps none of the program's tables: the slots and the outputs
// come from the program (seite_tafeln), a run's slot values too (seite_platz).
// Whatever comes from the program or the input is set as text, never as
// markup.
"use strict";
(function () {
  const $ = function (id) { return document.getElementById(id); };
  const ausgabe = $("ausgabe");
  const status = $("status");
  const meldung = $("meldung");
  const eingabe = $("eingabe");
  const datei = $("datei");
  const tabelle_meldung = $("tabelle-meldung");
  const tabelle_hinweise = $("tabelle-hinweise");

  const hinweise_hoechstens = 1000;  // a binary file must not flood the page
  const hinweise_zuletzt = 10;       // the hints a run ends with are always shown
  const zug_ms = 50;                 // work between two turns of the browser
  const teile_voraus = 4;            // parts of a file read ahead of the program
  const speicher_vorsilbe = "tastwerk.v1.";  // localStorage is shared by every local page
  const ohne_wasm = "Diese Seite braucht einen Browser mit WebAssembly: " +
    "Chrome oder Edge ab 97, Firefox ab 102, Safari ab 16.";
  const kodierer = new TextEncoder();
  const ablage = {};                 // the compiled module, shared by every run
  let tafeln = null;                 // the program's slot and output tables

  // ---- Stored state -------------------------------------------------------------------
  // Private mode or a full storage: the page works on, it only forgets.
  function gespeichert(name, vorgabe) {
    try {
      const wert = localStorage.getItem(speicher_vorsilbe + name);
      return wert === null ? vorgabe : JSON.parse(wert);
    } catch (e) {
      return vorgabe;
    }
  }
  function speichern(name, wert) {
    try {
      localStorage.setItem(speicher_vorsilbe + name, JSON.stringify(wert));
    } catch (e) {
      // nothing to do: see above
    }
  }

  // ---- Reading a run's standard output ---------------------------------------------------
  // What the result needs from the dialogue's lines: whether the listing
  // question has been answered, and the listing's value lines. The answer
  // has been read once a line follows the question.
  class Mitleser {
    constructor() {
      this.rest = "";
      this.gefragt = false;
      this.beantwortet = false;
      this.liste = null;          // null: no listing; else [{ cv, wert }]
      this.gross = new Map();     // CV -> the program's words on a value above 255
      this.geaendert = false;
    }
    text(s) {
      if (s.indexOf("\n") < 0) {
        this.rest += s;
        return;
      }
      const zeilen = (this.rest + s).split("\n");
      this.rest = zeilen.pop();
      for (const z of zeilen) {
        this.zeile(z);
      }
    }
    zeile(z) {
      if (this.gefragt) {
        if (!this.beantwortet) {
          this.beantwortet = true;
          this.geaendert = true;
        }
        if (this.liste === null && /^Sie muessen nachfolgende Werte/.test(z)) {
          this.liste = [];
          this.geaendert = true;
        }
        const m = /^In CV (\d+) den Wert (-?\d+)$/.exec(z);
        if (m && this.liste !== null) {
          this.liste.push({ cv: Number(m[1]), wert: Number(m[2]) });
          this.geaendert = true;
        }
      } else if (/abweichen \(w\) \?$/.test(z)) {
        this.gefragt = true;
      }
    }
    // A hint on a value above 255: "...CV 141 erhaelt den Wert 768; eine CV
    // fasst nur 0 bis 255." Its words are shown beside the value.
    hinweis(text) {
      const m = /CV (\d+) erhaelt den Wert -?\d+; (.*)$/.exec(text);
      if (m) {
        this.gross.set(Number(m[1]), m[2]);
        this.geaendert = true;
      }
    }
    // The listing for the result: null if the run lists nothing.
    ergebnis() {
      return this.liste === null ? null : { zeilen: this.liste, gross: this.gross };
    }
  }

  function dekodieren(teile) {
    return new TextDecoder().decode(verbinden(teile));
  }

  function verbinden(teile) {
    let laenge = 0;
    for (const t of teile) {
      laenge += t.length;
    }
    const alles = new Uint8Array(laenge);
    let pos = 0;
    for (const t of teile) {
      alles.set(t, pos);
      pos += t.length;
    }
    return alles;
  }

  // f at the next frame, however often it is asked for until then.
  function einmal_je_bild(f) {
    let geplant = false;
    return function () {
      if (!geplant) {
        geplant = true;
        requestAnimationFrame(function () {
          geplant = false;
          f();
        });
      }
    };
  }

  // ---- Transcript -------------------------------------------------------------------
  // Standard output as text nodes; a typed line (class eingabe) and a line
  // of standard error (class hinweis) each as an element of its own, where
  // it came, as on the console. Scrolled to its end once per frame.
  const ans_ende = einmal_je_bild(function () {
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

  function element_anhaengen(feld, tag, klasse, text) {
    const e = document.createElement(tag);
    e.className = klasse;
    e.textContent = text;
    feld.appendChild(e);
    if (feld === ausgabe) {
      ans_ende();
    }
    return e;
  }

  // A turn for the browser: to draw and to take events, between two
  // stretches of reading.
  const kanal = new MessageChannel();
  const nach_zug = [];
  kanal.port1.onmessage = function () {
    const f = nach_zug.shift();
    f();
  };
  function zug_geben(f) {
    nach_zug.push(f);
    kanal.port2.postMessage(0);
  }

  // ---- A run of the program that the user sees ---------------------------------------------
  // quelle: an answer file (its bytes are the whole input), or null for
  // answers typed in the page. art.wiederholen: typed lines to give again,
  // one at each read, without the pauses ("Zurueck"). art.tabelle: a file
  // for the table: no transcript, its hints in the table view, no pauses.
  class Lauf {
    constructor(quelle, art) {
      this.aktiv = true;        // false once another run has taken its place
      this.fertig = false;      // the program has ended
      this.status = undefined;  // its exit status (null: it broke off)
      this.tastatur = !quelle;
      this.tabelle = !!art.tabelle;
      this.feld = this.tabelle ? tabelle_hinweise : ausgabe;
      this.statusfeld = this.tabelle ? tabelle_meldung : status;
      this.wiederholen = (art.wiederholen || []).slice();
      this.ohne_pause = this.tabelle || art.wiederholen !== undefined;
      this.zeilen = [];         // the lines typed (and given again) so far
      this.vorrat = [];         // input not yet read, in blocks
      this.ende = false;        // no input after the vorrat
      this.lesefehler = false;
      this.leser = null;        // a read that waits for input
      this.platz = null;        // the file's reading, waiting for the program
      this.taste = null;        // the final wait for a key
      this.gewartet = false;    // the final wait has begun: nothing more is typed
      this.zug = performance.now(); // when the browser last had its turn
      this.text = new TextDecoder();
      this.fehlerzeile = [];    // standard error up to its next line end
      this.gezeigt = 0;         // hints shown
      this.weitere = 0;         // hints dropped, only counted
      this.zurueck = [];        // hints held back at the cap (the last ones)
      this.zaehler = null;      // the line that counts the dropped ones
      this.mitleser = new Mitleser();
      this.bei_ende = art.bei_ende || null;
      if (quelle) {
        this.datei_lesen(quelle);
      }
      const lauf = this;
      this.modul = {
        ablage: ablage,
        terminal: {
          schreiben: function (fd, bytes) { lauf.schreiben(fd, bytes); },
          lesen: function (n, weiter) { lauf.lesen(n, weiter); },
          tastatur: function () { return lauf.tastatur; },
          taste: function (weiter) { lauf.taste_warten(weiter); },
          pause: function (ms, weiter) { lauf.pausieren(ms, weiter); },
        },
        onExit: function (s) { lauf.beendet(s); },
        onAbort: function () { lauf.beendet(null); },
      };
      instanz(this.modul);
    }

    // Another run takes over: this one neither writes nor reads any more,
    // and its module, left waiting, is dropped.
    aufgeben() {
      this.aktiv = false;
    }

    // The slot values the run holds now, in dialogue order.
    plaetze() {
      return tafeln.plaetze.map((p, i) => this.modul._seite_platz(i));
    }

    pausieren(ms, weiter) {
      if (this.ohne_pause) {
        weiter();
        return;
      }
      setTimeout(() => {
        if (this.aktiv) {
          weiter();
        }
      }, ms);
    }

    // ---- Output ----
    schreiben(fd, bytes) {
      if (!this.aktiv) {
        return;
      }
      if (fd === 1) {
        const text = this.text.decode(bytes, { stream: true });
        if (!this.tabelle) {
          text_anhaengen(text);
        }
        this.mitleser.text(text);
        if (this.mitleser.geaendert && this === lauf) {
          ergebnis_melden();
        }
        // Held-back hints are not the run's last ones any more.
        this.weitere += this.zurueck.length;
        this.zurueck = [];
        return;
      }
      let anfang = 0;
      for (;;) {
        const ende = bytes.indexOf(10, anfang);
        if (ende < 0) {
          this.fehlerzeile.push(bytes.subarray(anfang));
          return;
        }
        this.fehlerzeile.push(bytes.subarray(anfang, ende));
        this.hinweis(this.fehlerzeile);
        this.fehlerzeile = [];
        anfang = ende + 1;
      }
    }

    // A line of standard error. After the first thousand they are held
    // back: dropped and only counted once standard output follows them,
    // shown at the end (the last ten) if the run ends with them, so that
    // the message a run stops with is never lost.
    hinweis(teile) {
      if (this.gezeigt < hinweise_hoechstens) {
        this.gezeigt++;
        const text = dekodieren(teile);
        if (this.mitleser.gefragt) {
          this.mitleser.hinweis(text);
        }
        this.hinweis_zeigen(text);
        return;
      }
      if (!this.zaehler) {
        this.zaehler = this.hinweis_zeigen("");
      }
      this.zurueck.push(verbinden(teile));
      if (this.zurueck.length > hinweise_zuletzt) {
        this.zurueck.shift();
        this.weitere++;
      }
    }

    hinweis_zeigen(text) {
      return element_anhaengen(this.feld, this.tabelle ? "li" : "span", "hinweis", text);
    }

    zaehlen(anzahl) {
      if (this.zaehler) {
        this.zaehler.textContent = anzahl === 1
          ? "... und 1 weiterer Hinweis" : "... und " + anzahl + " weitere Hinweise";
      }
    }

    beendet(s) {
      if (!this.aktiv) {
        return;
      }
      this.fertig = true;
      this.status = s;
      if (this.zaehler && this.weitere === 0) {
        this.zaehler.remove();
        this.zaehler = null;
      }
      this.zaehlen(this.weitere);
      for (const h of this.zurueck) {
        const text = dekodieren([h]);
        this.mitleser.hinweis(text);
        this.hinweis_zeigen(text);
      }
      this.zurueck = [];
      if (s === 0) {
        this.statusfeld.textContent = "Das Programm ist beendet.";
      } else {
        this.statusfeld.textContent = s === null
          ? (ablage.fehler ? ohne_wasm : "Das Programm ist mit einem Fehler abgebrochen.")
          : "Das Programm hat abgebrochen (Rueckgabewert " + s + ").";
        this.statusfeld.className = this.tabelle ? "fehler" : "abbruch";
      }
      ergebnis_melden();
      if (this.bei_ende) {
        this.bei_ende(this);
      }
      knoepfe_stellen();
    }

    // ---- Input ----
    // A typed line, echoed on a line of its own as a terminal does. After
    // the final wait has begun, nothing is typed any more.
    zeile(text) {
      if (!this.aktiv || !this.tastatur || this.fertig || this.gewartet) {
        return;
      }
      this.zeilen.push(text);
      element_anhaengen(ausgabe, "span", "eingabe", text);
      this.geben(kodierer.encode(text + "\n"));
      knoepfe_stellen();
    }

    // The file's bytes as the program takes them: it starts on the first
    // part while the next few are read, and a large file is never held
    // whole. A file that cannot be read is a read error, as at the console.
    async datei_lesen(quelle) {
      let leser = null;
      try {
        leser = quelle.stream().getReader();
        for (;;) {
          while (this.vorrat.length >= teile_voraus) {
            await new Promise((weiter) => { this.platz = weiter; });
          }
          const teil = await leser.read();
          if (teil.done || !this.aktiv) {
            break;
          }
          this.geben(teil.value);
        }
      } catch (e) {
        this.lesefehler = true;
      }
      if (leser) {
        try {
          leser.releaseLock();
        } catch (e) {
          // a failed stream may refuse it; the reader is dropped anyway
        }
      }
      this.ende = true;
      this.wecken();
    }

    geben(bytes) {
      if (bytes.length > 0) {
        this.vorrat.push(bytes);
      }
      this.wecken();
    }

    // Up to n bytes, or none at the end of the input (null: it failed).
    nehmen(n) {
      if (this.vorrat.length === 0) {
        return this.lesefehler ? null : new Uint8Array(0);
      }
      const erster = this.vorrat[0];
      if (erster.length > n) {
        this.vorrat[0] = erster.subarray(n);
        return erster.subarray(0, n);
      }
      this.vorrat.shift();
      if (this.platz) {
        this.platz();
        this.platz = null;
      }
      return erster;
    }

    bereit() {
      return this.vorrat.length > 0 || this.ende;
    }

    // A read answers at once while there is input, but every zug_ms the
    // browser gets its turn first, so that a long file keeps the page
    // responsive without a pause after every block. The time counts from
    // the browser's last turn, not from the last wait for input: the parts
    // of a file that have arrived are taken one after the other without a
    // turn in between. Lines given again ("Zurueck") come one per read, as
    // if typed at each prompt. An abandoned run's read never returns.
    lesen(n, weiter) {
      if (!this.aktiv) {
        return;
      }
      if (this.vorrat.length === 0 && this.wiederholen.length > 0) {
        this.zeile(this.wiederholen.shift());
      }
      if (!this.bereit()) {
        this.leser = { n: n, weiter: weiter };
        return;
      }
      if (performance.now() - this.zug < zug_ms) {
        weiter(this.nehmen(n));
        return;
      }
      this.zaehlen(this.weitere + this.zurueck.length);
      const lauf = this;
      zug_geben(function () {
        lauf.zug = performance.now();
        if (lauf.aktiv) {
          weiter(lauf.nehmen(n));
        }
      });
    }

    wecken() {
      if (this.leser && this.bereit() && this.aktiv) {
        const leser = this.leser;
        this.leser = null;
        leser.weiter(this.nehmen(leser.n));
      }
    }

    // The final wait of a typed run: one fresh key press; what was typed
    // ahead is dropped, as a terminal does.
    taste_warten(weiter) {
      if (!this.aktiv) {
        return;
      }
      this.vorrat = [];
      this.wiederholen = [];
      this.gewartet = true;
      eingabe.value = "";
      this.taste = weiter;
      knoepfe_stellen();
    }

    taste_gedrueckt() {
      const weiter = this.taste;
      this.taste = null;
      eingabe.value = "";
      weiter();
    }
  }

  // A fresh instance of the program for the module object m. A browser that
  // refuses the WebAssembly gets the sentence in the status line.
  function instanz(m) {
    const bereit = Tastwerk(m);
    if (bereit && bereit.catch) {
      bereit.catch(function () {
        status.textContent = ohne_wasm;
        status.className = "abbruch";
      });
    }
  }

  // ---- A run that only computes ---------------------------------------------------------
  // The program on the given answers, unseen: no pauses, no key wait, the
  // input ends after the answers. Gives its standard output, its hints and
  // the listing it printed.
  function rechnen(antworten) {
    const bytes = kodierer.encode(antworten.join("\n") + "\n");
    return new Promise(function (fertig) {
      let pos = 0;
      const mitleser = new Mitleser();
      const fehler = [];
      const dekodierer = new TextDecoder();
      const m = {
        ablage: ablage,
        terminal: {
          schreiben: function (fd, b) {
            if (fd === 1) {
              mitleser.text(dekodierer.decode(b, { stream: true }));
            } else {
              fehler.push(b);
            }
          },
          lesen: function (n, weiter) {
            const teil = bytes.subarray(pos, pos + n);
            pos += teil.length;
            weiter(teil);
          },
          tastatur: function () { return false; },
          taste: function (weiter) { weiter(); },
          pause: function (ms, weiter) { weiter(); },
        },
        onExit: ende,
        onAbort: function () { ende(null); },
      };
      function ende(s) {
        for (const z of dekodieren(fehler).split("\n")) {
          mitleser.hinweis(z);
        }
        fertig({ status: s, liste: mitleser.ergebnis() });
      }
      instanz(m);
    });
  }

  // ---- The dialogue's runs -----------------------------------------------------------------
  let lauf = null;

  function starten(quelle, wiederholen) {
    if (lauf) {
      lauf.aufgeben();
    }
    ausgabe.replaceChildren();
    status.textContent = "";
    status.className = "";
    meldung.textContent = "";
    eingabe.value = "";
    lauf = new Lauf(quelle, { wiederholen: wiederholen });
    ergebnis_melden();
    knoepfe_stellen();
    eingabe.focus();
  }

  // Which buttons the dialogue's state allows.
  function knoepfe_stellen() {
    const getippt = !!lauf && lauf.tastatur;
    $("zurueck").disabled = !getippt || lauf.zeilen.length === 0;
    $("zurueck").hidden = !!lauf && !lauf.tastatur;
    $("in-tabelle").disabled = !lauf || !lauf.mitleser.beantwortet || !tafeln;
    $("antworten-speichern").hidden = ansicht === "dialog" && !!lauf && !lauf.tastatur;
  }

  // ---- Typing -------------------------------------------------------------------
  $("zeile").addEventListener("submit", function (e) {
    e.preventDefault();
    if (!lauf) {
      return;
    }
    if (lauf.taste) {
      lauf.taste_gedrueckt();
      return;
    }
    lauf.zeile(eingabe.value);
    eingabe.value = "";
    eingabe.focus();
  });

  // Several lines pasted at once are sent as typed lines; what follows
  // the last line end stays in the input line. At the final wait a paste
  // ends the wait like a key, and nothing of it is typed.
  eingabe.addEventListener("paste", function (e) {
    if (lauf && lauf.taste) {
      e.preventDefault();
      lauf.taste_gedrueckt();
      return;
    }
    const text = e.clipboardData.getData("text/plain");
    if (!/[\r\n]/.test(text) || !lauf) {
      return;
    }
    e.preventDefault();
    const alt = eingabe.value;
    const ganz = alt.slice(0, eingabe.selectionStart) + text + alt.slice(eingabe.selectionEnd);
    const zeilen = ganz.split(/\r\n|\r|\n/);
    eingabe.value = zeilen.pop();
    for (const z of zeilen) {
      lauf.zeile(z);
    }
  });

  // At the final wait any key counts but Tab (to leave the field), a
  // modifier alone, and a key held down since before the wait.
  const keine_taste = ["Tab", "Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "NumLock"];
  eingabe.addEventListener("keydown", function (e) {
    if (!lauf || !lauf.taste || keine_taste.includes(e.key)) {
      return;
    }
    e.preventDefault();  // a held Enter would send the form
    if (!e.repeat) {
      lauf.taste_gedrueckt();
    }
  });
  // A phone's keyboard may tell no key, only the text it put in.
  eingabe.addEventListener("input", function () {
    if (lauf && lauf.taste) {
      lauf.taste_gedrueckt();
    }
  });

  // The answer keys: the legend at hand on a phone. Each adds its
  // character and a blank to the input line; at the final wait it is a key.
  function antworttasten_bauen() {
    const feld = $("antworttasten");
    const tasten = tafeln.ausgaenge.map((a) => [a.zeichen, a.name]);
    tasten.push(["0", "Eingabereihe beenden"]);
    for (const [zeichen, name] of tasten) {
      const b = element_anhaengen(feld, "button", "antworttaste", zeichen);
      b.type = "button";
      b.dataset.zeichen = zeichen;
      b.setAttribute("aria-label", zeichen + ": " + name);
      b.title = name;
      b.addEventListener("click", function () {
        if (lauf && lauf.taste) {
          lauf.taste_gedrueckt();
          return;
        }
        eingabe.value += zeichen + " ";
        eingabe.focus();
      });
    }
  }

  // ---- Dialogue buttons ---------------------------------------------------------------------
  $("neu").addEventListener("click", function () {
    starten(null);
  });

  // The last typed line taken back: a fresh run gets the others again.
  $("zurueck").addEventListener("click", function () {
    if (lauf && lauf.tastatur && lauf.zeilen.length > 0) {
      starten(null, lauf.zeilen.slice(0, -1));
    }
  });

  // The dialogue's assignment, as the program holds it, into the table.
  $("in-tabelle").addEventListener("click", function () {
    if (lauf && lauf.mitleser.beantwortet) {
      belegung_setzen(lauf.plaetze());
      ansicht_zeigen("tabelle");
      tabelle_meldung.className = "";
      tabelle_meldung.textContent = "Die Zuordnung aus dem Dialog steht in der Tabelle.";
    }
  });

  // ---- The table ---------------------------------------------------------------------------
  // belegung: each slot's value as the checkboxes set it, in dialogue order.
  let belegung = [];
  let zeilen_tr = [];
  let tabellen_ergebnis = null;

  function tabelle_bauen() {
    const kopf = document.querySelector("#tabelle thead tr");
    for (const a of tafeln.ausgaenge) {
      element_anhaengen(kopf, "th", "", a.name + " (" + a.zeichen + ")").scope = "col";
    }
    element_anhaengen(kopf, "th", "", "CV").scope = "col";
    element_anhaengen(kopf, "th", "", "Wert").scope = "col";
    const koerper = document.querySelector("#tabelle tbody");
    zeilen_tr = tafeln.plaetze.map(function (p, i) {
      const tr = element_anhaengen(koerper, "tr", "", "");
      tr.dataset.cv = p.cv;
      element_anhaengen(tr, "th", "", p.name).scope = "row";
      for (const a of tafeln.ausgaenge) {
        const box = document.createElement("input");
        box.type = "checkbox";
        box.dataset.zeichen = a.zeichen;
        box.setAttribute("aria-label", p.name + ": " + a.name);
        box.addEventListener("change", function () {
          belegung[i] = box.checked ? belegung[i] | a.wert : belegung[i] & ~a.wert;
          belegung_gesetzt();
        });
        element_anhaengen(tr, "td", "", "").appendChild(box);
      }
      element_anhaengen(tr, "td", "", String(p.cv));
      const zelle = element_anhaengen(tr, "td", "", "");
      element_anhaengen(zelle, "span", "wert", "");
      return tr;
    });
    const werte = gespeichert("tabelle", null);
    belegung_setzen(Array.isArray(werte) && werte.length === tafeln.plaetze.length
      ? werte.map((w) => Number(w) | 0) : werkseinstellung());
  }

  function werkseinstellung() {
    return tafeln.plaetze.map((p) => p.werk);
  }

  // Values that the checkboxes cannot show (an output named twice adds its
  // value twice) are kept to their outputs' bits, and said so.
  function belegung_setzen(werte) {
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
    tabelle_meldung.className = ausserhalb.length ? "fehler" : "";
    tabelle_meldung.textContent = ausserhalb.length
      ? "Nicht als Haken darstellbar, nur die Ausgaenge uebernommen: " + ausserhalb.join(", ") : "";
    belegung_gesetzt();
  }

  function belegung_gesetzt() {
    speichern("tabelle", belegung);
    tabelle_rechnen();
  }

  // The answers the dialogue would take for the table: each slot's output
  // characters and the end mark, "j" at each continuation question, and
  // the listing question's answer.
  function tabellen_antworten(liste) {
    const zeilen = [];
    tafeln.plaetze.forEach(function (p, i) {
      if (i > 0 && p.block !== tafeln.plaetze[i - 1].block) {
        zeilen.push("j");
      }
      const zeichen = tafeln.ausgaenge.filter((a) => belegung[i] & a.wert).map((a) => a.zeichen);
      zeichen.push("0");
      zeilen.push(zeichen.join(" "));
    });
    zeilen.push(liste);
    return zeilen;
  }

  // Every value shown comes from a run of the program: the full listing for
  // the rows, and for the result the listing the switch asks for. Only the
  // newest change's runs are shown.
  let rechnung = 0;
  function tabelle_rechnen() {
    const nr = ++rechnung;
    const nur = $("nur-abweichende").checked;
    Promise.all([rechnen(tabellen_antworten("a")), nur ? rechnen(tabellen_antworten("w")) : null])
      .then(function ([alle, abweichende]) {
        if (nr !== rechnung) {
          return;
        }
        zeilen_zeigen(alle.liste);
        tabellen_ergebnis = (abweichende || alle).liste;
        ergebnis_zeigen();
      });
  }

  function zeilen_zeigen(liste) {
    const werte = new Map((liste ? liste.zeilen : []).map((z) => [z.cv, z.wert]));
    tafeln.plaetze.forEach(function (p, i) {
      const tr = zeilen_tr[i];
      const wert = werte.get(p.cv);
      tr.querySelector(".wert").textContent = wert === undefined ? "" : String(wert);
      markieren(tr, p, wert, liste);
    });
  }

  // A value other than the factory value is marked; one above 255 gets the
  // program's words on it.
  function markieren(tr, p, wert, liste) {
    tr.classList.toggle("abweichend", wert !== undefined && wert !== p.werk);
    let gross = tr.querySelector(".zu-gross");
    if (wert !== undefined && wert > 255) {
      if (!gross) {
        gross = element_anhaengen(tr.querySelector(".wert").parentElement, "span", "zu-gross", "");
      }
      gross.textContent = (liste && liste.gross.get(p.cv)) || "eine CV fasst nur 0 bis 255";
    } else if (gross) {
      gross.remove();
    }
  }

  $("werkseinstellung").addEventListener("click", function () {
    if (tafeln) {
      belegung_setzen(werkseinstellung());
    }
  });
  $("alles-aus").addEventListener("click", function () {
    if (tafeln) {
      belegung_setzen(tafeln.plaetze.map(() => 0));
    }
  });
  $("nur-abweichende").addEventListener("change", function () {
    speichern("nur-abweichende", $("nur-abweichende").checked);
    if (tafeln) {
      tabelle_rechnen();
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
      tabelle_meldung.className = "fehler";
      tabelle_meldung.textContent = fehler || "Keine Zeile der Form \"In CV 141 den Wert 5\" gefunden.";
      return;
    }
    belegung_setzen(tafeln.plaetze.map((p) => (werte.has(p.cv) ? werte.get(p.cv) : p.werk)));
    tabelle_meldung.textContent = werte.size + " CV-Zeilen uebernommen.";
  });

  // ---- An answer file for the table ------------------------------------------------------------
  // The file's run, unseen but for its hints: the table takes the slot
  // values it leaves, whatever it listed.
  let tabellenlauf = null;
  function tabelle_laden(quelle) {
    if (tabellenlauf) {
      tabellenlauf.aufgeben();
    }
    tabelle_hinweise.replaceChildren();
    tabelle_meldung.className = "";
    tabelle_meldung.textContent = "";
    tabellenlauf = new Lauf(quelle, {
      tabelle: true,
      bei_ende: function (l) {
        const s = l.statusfeld.textContent;
        if (l.status !== null) {
          belegung_setzen(l.plaetze());
        }
        if (!tabelle_meldung.textContent) {
          tabelle_meldung.className = l.status === 0 ? "" : "fehler";
          tabelle_meldung.textContent = "Antwortdatei " + quelle.name + ": " + s;
        }
      },
    });
  }

  // ---- The result ------------------------------------------------------------------------------
  // The last listing of the view shown: the dialogue's run, or the table's.
  const ergebnis_melden = einmal_je_bild(function () {
    ergebnis_zeigen();
    knoepfe_stellen();
  });

  function aktuelle_liste() {
    if (ansicht === "tabelle") {
      return tabellen_ergebnis;
    }
    return lauf ? lauf.mitleser.ergebnis() : null;
  }

  function ergebnis_zeigen() {
    if (lauf) {
      lauf.mitleser.geaendert = false;
    }
    const inhalt = $("ergebnis-inhalt");
    const liste = aktuelle_liste();
    inhalt.replaceChildren();
    if (!liste || liste.zeilen.length === 0) {
      element_anhaengen(inhalt, "p", "leer", liste
        ? "Keine CV weicht von der Werkseinstellung ab." : "Keine Auflistung.");
      return;
    }
    const t = element_anhaengen(inhalt, "table", "", "");
    const kopf = element_anhaengen(element_anhaengen(t, "thead", "", ""), "tr", "", "");
    for (const name of ["CV", "Wert", "Taste oder Zustand und Richtung"]) {
      element_anhaengen(kopf, "th", "", name).scope = "col";
    }
    const koerper = element_anhaengen(t, "tbody", "", "");
    for (const z of liste.zeilen) {
      const p = tafeln ? tafeln.plaetze.find((x) => x.cv === z.cv) : null;
      const tr = element_anhaengen(koerper, "tr", "", "");
      tr.dataset.cv = z.cv;
      element_anhaengen(tr, "td", "", String(z.cv));
      const zelle = element_anhaengen(tr, "td", "", "");
      element_anhaengen(zelle, "span", "wert", String(z.wert));
      element_anhaengen(tr, "td", "", p ? p.name : "");
      if (p) {
        markieren(tr, p, z.wert, liste);
      }
    }
  }

  function cv_zeilen() {
    const liste = aktuelle_liste();
    return liste ? liste.zeilen.map((z) => "In CV " + z.cv + " den Wert " + z.wert) : [];
  }

  $("kopieren").addEventListener("click", async function () {
    const zeilen = cv_zeilen();
    if (zeilen.length === 0) {
      meldung.textContent = "Noch keine CV-Werte zum Kopieren.";
      return;
    }
    const text = zeilen.join("\n") + "\n";
    let kopiert;
    try {
      await navigator.clipboard.writeText(text);
      kopiert = true;
    } catch (e) {
      kopiert = kopieren_alt(text);
    }
    meldung.textContent = kopiert ? zeilen.length + " CV-Zeilen kopiert."
      : "Kopieren ist hier nicht erlaubt; bitte die Antworten speichern.";
  });

  // Where the clipboard interface is missing (a page served over plain
  // http): the browser's older way, through a selected text field.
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
  function herunterladen(name, text) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([kodierer.encode(text)], { type: "text/plain;charset=utf-8" }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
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
    herunterladen("tastwerk-ergebnis.txt", mitschrift().replace(/\n/g, "\r\n"));
  });

  // An answer file that the console program reads as the page did: the
  // dialogue's typed lines, or the table's answers.
  $("antworten-speichern").addEventListener("click", function () {
    const zeilen = ansicht === "tabelle"
      ? (tafeln ? tabellen_antworten($("nur-abweichende").checked ? "w" : "a") : [])
      : (lauf && lauf.tastatur ? lauf.zeilen : []);
    if (zeilen.length === 0) {
      meldung.textContent = "Noch keine Antworten zum Speichern.";
      return;
    }
    herunterladen("tastwerk-antworten.txt", zeilen.join("\r\n") + "\r\n");
    meldung.textContent = "";
  });

  // ---- Files loaded ------------------------------------------------------------------------------
  // In the dialogue a run from the file; in the table its assignment.
  function datei_nehmen(quelle) {
    if (!tafeln) {
      return;
    }
    if (ansicht === "tabelle") {
      tabelle_laden(quelle);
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
  // its view is first shown.
  const reiter = { dialog: $("ansicht-dialog"), tabelle: $("ansicht-tabelle") };
  const felder = { dialog: $("dialog"), tabelle: $("tabellenansicht") };
  let ansicht = "dialog";

  function ansicht_zeigen(name) {
    ansicht = name;
    for (const n in reiter) {
      reiter[n].setAttribute("aria-selected", String(n === name));
      reiter[n].tabIndex = n === name ? 0 : -1;
      felder[n].hidden = n !== name;
    }
    speichern("ansicht", name);
    if (name === "dialog" && !lauf) {
      starten(null);
    }
    ergebnis_zeigen();
    knoepfe_stellen();
  }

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
  // The view at once, so that the dialogue's run takes what is typed from
  // the first moment; one instance that runs nothing hands over the
  // program's tables, and the table and the answer keys follow.
  if (typeof WebAssembly !== "object") {
    status.textContent = ohne_wasm;
    status.className = "abbruch";
    return;
  }
  $("nur-abweichende").checked = gespeichert("nur-abweichende", false) === true;
  ansicht_zeigen(gespeichert("ansicht", "dialog") === "tabelle" ? "tabelle" : "dialog");
  const erste = { ablage: ablage, noInitialRun: true, terminal: {} };
  Tastwerk(erste).then(function (m) {
    tafeln = JSON.parse(m.UTF8ToString(m._seite_tafeln()));
    antworttasten_bauen();
    tabelle_bauen();
    ergebnis_zeigen();
    knoepfe_stellen();
  }, function () {
    status.textContent = ohne_wasm;
    status.className = "abbruch";
  });
})();
