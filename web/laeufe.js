// Runs of the program. Each run is a fresh instance of the program's module
// (Tastwerk(), made by emscripten): the program keeps its state in static
// variables and ends with exit, so it cannot simply start again. The
// WebAssembly is compiled once for all runs. A run is the program's
// terminal (web/konsole.js names the contract): it takes the input typed,
// from a file or given as bytes, and hands what the program writes to the
// hooks it was given; it names no control of the page. The program's
// tables (seite_tafeln) are read from the first instance that starts,
// before any run writes a line; the slot values a run leaves come from the
// program itself, handed over while it lives.
"use strict";
const Laeufe = (function (grund, Tastwerk, window) {
  const hinweise_hoechstens = 1000;  // a binary file must not flood the page
  const hinweise_zuletzt = 10;       // the hints a run ends with are always shown
  const zug_ms = 50;                 // work between two turns of the browser
  const teile_voraus = 4;            // parts of a file read ahead of the program
  const kodierer = new TextEncoder();
  const ablage = {};                 // the compiled module, shared by every run
  const kanal = new MessageChannel();
  const nach_zug = [];               // what waits for the browser's turn to end
  let tafeln = null;                 // the program's tables; false if it could not give them
  let wertzeile = null;              // a listing's value line, by the program's texts
  let gestartet = false;             // an instance has been asked for, which will read them
  let tafeln_melden = null;          // settles the promise of the tables
  let tafeln_abgelehnt = null;
  const tafeln_da = new Promise(function (gut, schlecht) {
    tafeln_melden = gut;
    tafeln_abgelehnt = schlecht;
  });

  // ---- Bytes and text ---------------------------------------------------------------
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

  function dekodieren(teile) {
    return new TextDecoder().decode(verbinden(teile));
  }

  // ---- A queue -------------------------------------------------------------------------
  // Taken from the front at a cost that does not grow with its length, as
  // a paste of a million lines queues a million blocks: an array's shift
  // moves all the others each time.
  class Reihe {
    constructor(teile) {
      this.teile = teile || [];
      this.vorn = 0;
    }
    get length() {
      return this.teile.length - this.vorn;
    }
    erstes() {
      return this.teile[this.vorn];
    }
    push(t) {
      this.teile.push(t);
    }
    shift() {
      const t = this.teile[this.vorn];
      this.teile[this.vorn++] = undefined;
      if (this.vorn > 1024 && this.vorn * 2 > this.teile.length) {
        this.teile = this.teile.slice(this.vorn);
        this.vorn = 0;
      }
      return t;
    }
    ersetzen_vorn(t) {
      this.teile[this.vorn] = t;
    }
  }

  // ---- A turn for the browser -----------------------------------------------------------
  // To draw and to take events, between two stretches of reading.
  kanal.port1.onmessage = function () {
    const f = nach_zug.shift();
    f();
  };
  function zug_geben(f) {
    nach_zug.push(f);
    kanal.port2.postMessage(0);
  }

  // ---- The program's tables ---------------------------------------------------------------
  // From an instance whose runtime is up, before its program runs.
  function tafeln_lesen(m) {
    if (tafeln !== null) {
      return;
    }
    try {
      const json = m._seite_tafeln();
      tafeln = json ? JSON.parse(m.UTF8ToString(json)) : false;
    } catch (e) {
      tafeln = false;
    }
    if (tafeln) {
      const wort = (t) => t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      wertzeile = new RegExp("^" + wort(tafeln.wertzeile.vor) + "(\\d+)" + wort(tafeln.wertzeile.mitte) + "(-?\\d+)$");
    }
    tafeln_melden(tafeln || null);
  }

  // ---- The listing reader ----------------------------------------------------------------
  // What the page needs from a run's standard output: the last whole line
  // (the question a waiting program asks), whether the listing question has
  // been answered, and the listing's value lines. The answer has been read
  // once a line follows the question.
  class Mitleser {
    constructor() {
      this.rest = "";
      this.letzte = null;         // the last whole line
      this.gefragt = false;
      this.beantwortet = false;
      this.liste = null;          // null: no listing; else [{ cv, wert }]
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
      this.letzte = z;
      if (this.gefragt) {
        if (!this.beantwortet) {
          this.beantwortet = true;
          this.geaendert = true;
        }
        if (this.liste === null && z === tafeln.liste.kopf) {
          this.liste = [];
          this.geaendert = true;
        }
        const m = wertzeile.exec(z);
        if (m && this.liste !== null) {
          this.liste.push({ cv: Number(m[1]), wert: Number(m[2]) });
          this.geaendert = true;
        }
      } else if (tafeln && z === tafeln.liste.frage) {
        this.gefragt = true;
      }
    }
    // The listing for the result: null if the run lists nothing.
    ergebnis() {
      return this.liste === null ? null : { zeilen: this.liste };
    }
  }

  // ---- A run ----------------------------------------------------------------------------
  // quelle: null for answers typed in the page, a file (its bytes are the
  // whole input), or the bytes themselves. art.wiederholen: typed lines to
  // give again, one at each read ("Zurueck"); art.ohne_pause: no pauses
  // (also with art.wiederholen). art.haken, each optional:
  //   text(text)      standard output, as it comes
  //   hinweis(text)   a line of standard error to show
  //   zaehlzeile()    where the hints not shown are counted: gives a
  //                   function that sets the count (0: the line goes)
  //   eingabe(text)   a typed line, to echo
  //   liste()         the listing reader has news
  //   stand()         typed lines, a wait for input, the final wait or the
  //                   end changed
  //   taste()         the final wait has begun
  //   ende(lauf)      the program has ended
  // Only the newest run matters to its owner: one that was given up
  // (aufgeben) neither writes nor reads any more, nor calls a hook.
  const ohne = function () {};
  class Lauf {
    constructor(quelle, art) {
      const haken = art.haken || {};
      this.haken = {};
      for (const name of ["text", "hinweis", "eingabe", "liste", "stand", "taste", "ende"]) {
        this.haken[name] = haken[name] || ohne;
      }
      this.haken.zaehlzeile = haken.zaehlzeile || function () { return ohne; };
      this.aktiv = true;        // false once another run has taken its place
      this.zu_ende = false;      // the program has ended
      this.rueckgabe = undefined;  // its exit status (null: it broke off)
      this.ohne_wasm = false;   // it broke off as the browser refused the WebAssembly
      this.werte = null;        // the slot values the program handed over last
      this.liste_art = null;    // and the listing asked for: true for the deviations
      this.von_hand = quelle === null;  // typed, not from a file or bytes
      this.wiederholen = new Reihe((art.wiederholen || []).slice());
      this.ohne_pause = !!art.ohne_pause || art.wiederholen !== undefined;
      this.zeilen = [];         // the lines typed (and given again) so far
      this.vorrat = new Reihe();  // input not yet read, in blocks
      this.eingabe_zu = false;  // no input after the vorrat
      this.lesefehler = false;
      this.leser = null;        // a read that waits for input
      this.im_zug = false;      // a read waits for the browser's turn to end
      this.platz = null;        // the file's reading, waiting for the program
      this.taste_weiter = null; // the final wait for a key: what ends it
      this.gewartet = false;    // the final wait has begun: nothing more is typed
      this.zug = window.performance.now(); // when the browser last had its turn
      this.text = new TextDecoder();
      this.fehlerzeile = [];    // standard error up to its next line end
      this.gezeigt = 0;         // hints shown
      this.weitere = 0;         // hints dropped, only counted
      this.zurueckgehalten = []; // hints held back at the cap (the last ones)
      this.zaehler = null;      // sets the line that counts the dropped ones
      this.mitleser = new Mitleser();
      if (quelle instanceof Uint8Array) {
        this.geben(quelle);
        this.eingabe_zu = true;
      } else if (quelle) {
        this.datei_lesen(quelle);
      }
      const lauf = this;
      const modul = {
        ablage: ablage,
        terminal: {
          schreiben: function (fd, bytes) { lauf.schreiben(fd, bytes); },
          lesen: function (n, weiter) { lauf.lesen(n, weiter); },
          tastatur: function () { return lauf.von_hand; },
          taste: function (weiter) { lauf.taste_warten(weiter); },
          pause: function (ms, weiter) { lauf.pausieren(ms, weiter); },
        },
        plaetze: function (werte, abweichende) {
          lauf.werte = werte;
          lauf.liste_art = abweichende;
        },
        onRuntimeInitialized: function () { tafeln_lesen(modul); },
        onExit: function (s) { lauf.ende_melden(s); },
        onAbort: function () { lauf.ende_melden(null); },
      };
      gestartet = true;
      const bereit = Tastwerk(modul);
      // A browser that refuses the WebAssembly: the program breaks off.
      if (bereit && bereit.catch) {
        bereit.catch(function (e) {
          lauf.ende_melden(null);
          tafeln_abgelehnt(e);
        });
      }
    }

    // Another run takes over: this one neither writes nor reads any more,
    // and its module, left waiting, is dropped.
    aufgeben() {
      this.aktiv = false;
    }

    // What the page may ask of a run: whether its answers are typed, whether
    // and how it ended (its exit status, null if it broke off), the slot
    // values the program handed over and the listing it was asked for
    // (true: the deviations, false: all, null: none).
    tastatur() {
      return this.von_hand;
    }
    fertig() {
      return this.zu_ende;
    }
    status() {
      return this.rueckgabe;
    }
    plaetze() {
      return this.werte;
    }
    abweichende() {
      return this.liste_art;
    }
    getippt() {
      return this.zeilen.slice();
    }
    anzahl_getippt() {
      return this.zeilen.length;
    }
    beantwortet() {
      return this.mitleser.beantwortet;
    }
    ergebnis() {
      return this.mitleser.ergebnis();
    }
    wartet() {
      return this.taste_weiter !== null;
    }
    // The question the program waits at, by its last line: "platz" (a
    // slot's prompt), "weiter" (the continuation question), "liste" (the
    // listing question), "taste" (the final wait), or null (it does not
    // wait for the user).
    frage() {
      if (this.zu_ende || !this.aktiv || !tafeln) {
        return null;
      }
      if (this.taste_weiter) {
        return "taste";
      }
      const z = this.mitleser.letzte;
      // While the browser has its turn in the middle of a read, the
      // program still stands at the question it asked last.
      if ((!this.leser && !this.im_zug) || z === null || this.mitleser.rest !== "") {
        return null;
      }
      if (z === tafeln.weiter.frage) {
        return "weiter";
      }
      if (z === tafeln.liste.frage) {
        return "liste";
      }
      return tafeln.plaetze.some((p) => p.frage === z) ? "platz" : null;
    }
    // The slot whose prompt the program waits at: its number in dialogue
    // order, or -1.
    gefragter_platz() {
      return this.frage() === "platz" ? tafeln.plaetze.findIndex((p) => p.frage === this.mitleser.letzte) : -1;
    }

    pausieren(ms, weiter) {
      if (this.ohne_pause) {
        weiter();
        return;
      }
      window.setTimeout(() => {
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
        this.haken.text(text);
        this.mitleser.text(text);
        this.neues_melden();
        // Held-back hints are not the run's last ones any more.
        this.weitere += this.zurueckgehalten.length;
        this.zurueckgehalten = [];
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

    neues_melden() {
      if (this.mitleser.geaendert) {
        this.mitleser.geaendert = false;
        this.haken.liste();
      }
    }

    // A line of standard error. After the first thousand they are held
    // back: dropped and only counted once standard output follows them,
    // shown at the end (the last ten) if the run ends with them, so that
    // the message a run stops with is never lost.
    hinweis(teile) {
      if (this.gezeigt < hinweise_hoechstens) {
        this.gezeigt++;
        this.haken.hinweis(dekodieren(teile));
        return;
      }
      if (!this.zaehler) {
        this.zaehler = this.haken.zaehlzeile();
      }
      this.zurueckgehalten.push(verbinden(teile));
      if (this.zurueckgehalten.length > hinweise_zuletzt) {
        this.zurueckgehalten.shift();
        this.weitere++;
      }
    }

    zaehlen(anzahl) {
      if (this.zaehler) {
        this.zaehler(anzahl);
      }
    }

    ende_melden(s) {
      if (!this.aktiv || this.zu_ende) {
        return;
      }
      this.zu_ende = true;
      this.rueckgabe = s;
      this.ohne_wasm = s === null && !!ablage.fehler;
      this.zaehlen(this.weitere);
      for (const h of this.zurueckgehalten) {
        this.haken.hinweis(dekodieren([h]));
      }
      this.zurueckgehalten = [];
      this.haken.ende(this);
      this.haken.stand();
    }

    // ---- Input ----
    // A typed line, echoed on a line of its own as a terminal does. After
    // the final wait has begun, nothing is typed any more.
    zeile(text) {
      if (!this.aktiv || !this.von_hand || this.zu_ende || this.gewartet) {
        return;
      }
      this.zeilen.push(text);
      this.haken.eingabe(text);
      this.geben(kodierer.encode(text + "\n"));
      this.haken.stand();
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
      this.eingabe_zu = true;
      this.wecken();
    }

    geben(bytes) {
      if (bytes.length > 0) {
        this.vorrat.push(bytes);
      }
      this.wecken();
    }

    // Up to n bytes, or none at the end of the input (null: it failed).
    // Small blocks (typed or pasted lines) are joined up to n, so that a
    // read takes what a terminal would have in its buffer.
    nehmen(n) {
      if (this.vorrat.length === 0) {
        return this.lesefehler ? null : new Uint8Array(0);
      }
      const erster = this.vorrat.erstes();
      if (erster.length > n) {
        this.vorrat.ersetzen_vorn(erster.subarray(n));
        return erster.subarray(0, n);
      }
      let teile = [this.vorrat.shift()];
      let laenge = erster.length;
      while (this.vorrat.length > 0 && laenge + this.vorrat.erstes().length <= n) {
        const t = this.vorrat.shift();
        teile.push(t);
        laenge += t.length;
      }
      if (this.platz) {
        this.platz();
        this.platz = null;
      }
      return teile.length === 1 ? erster : verbinden(teile);
    }

    bereit() {
      return this.vorrat.length > 0 || this.eingabe_zu;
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
        this.haken.stand();
        return;
      }
      if (window.performance.now() - this.zug < zug_ms) {
        weiter(this.nehmen(n));
        return;
      }
      this.zaehlen(this.weitere + this.zurueckgehalten.length);
      this.im_zug = true;
      zug_geben(() => {
        this.im_zug = false;
        this.zug = window.performance.now();
        if (this.aktiv) {
          weiter(this.nehmen(n));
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
      this.vorrat = new Reihe();
      this.wiederholen = new Reihe();
      this.gewartet = true;
      this.taste_weiter = weiter;
      this.haken.taste();
      this.haken.stand();
    }

    taste_gedrueckt() {
      const weiter = this.taste_weiter;
      this.taste_weiter = null;
      weiter();
    }
  }

  // ---- Runs that only compute ---------------------------------------------------------
  // The program on the given answers, unseen: no pauses, and the input ends
  // after the answers. Gives the ended run: its status and its listing.
  function rechnen(antworten) {
    const bytes = kodierer.encode(antworten.join("\n") + "\n");
    return new Promise(function (fertig) {
      new Lauf(bytes, { ohne_pause: true, haken: { ende: fertig } });
    });
  }

  // The program's slot and output tables, as a promise: from a run that
  // has started, or else from an instance that runs nothing. Null if the
  // program could not give them; refused if the browser refuses the
  // WebAssembly.
  function tafeln_holen() {
    if (tafeln === null && !gestartet) {
      gestartet = true;
      const m = { ablage: ablage, noInitialRun: true, terminal: {} };
      m.onRuntimeInitialized = function () { tafeln_lesen(m); };
      Tastwerk(m).catch(tafeln_abgelehnt);
    }
    return tafeln_da;
  }

  // ---- The program's transcript -------------------------------------------------------
  // True if a file is a transcript the page saved (or the program wrote):
  // its first line is the program's banner. Such a file read as answers
  // would give nonsense; the page takes its listing instead, or refuses it.
  async function ist_mitschrift(quelle) {
    if (!tafeln) {
      return false;
    }
    try {
      const anfang = await quelle.slice(0, tafeln.kopf.length + 8).text();
      return anfang.replace(/^\ufeff/, "").split(/\r?\n/)[0] === tafeln.kopf;
    } catch (e) {
      return false;
    }
  }

  // ---- Words on a run -----------------------------------------------------------------
  const ohne_wasm = "Diese Seite braucht einen Browser mit WebAssembly: " +
    "Chrome oder Edge ab 97, Firefox ab 102, Safari ab 16.";

  // How an ended run ended.
  function satz(lauf) {
    if (lauf.status() === 0) {
      return "Das Programm ist beendet.";
    }
    if (lauf.status() === null) {
      return lauf.ohne_wasm ? ohne_wasm : "Das Programm ist mit einem Fehler abgebrochen.";
    }
    return "Das Programm hat abgebrochen (Rückgabewert " + lauf.status() + ").";
  }

  // Hooks that show a run's hints in feld, each an element tag of class
  // "hinweis", and the count of those not shown where the first of them
  // came; nachher() after each change.
  function hinweise_in(feld, tag, nachher) {
    const zeile = function (text) {
      const e = grund.element(feld, tag, "hinweis", text);
      nachher();
      return e;
    };
    return {
      hinweis: zeile,
      zaehlzeile: function () {
        const e = zeile("");
        return function (n) {
          if (n === 0) {
            e.remove();
          } else {
            e.textContent = n === 1 ? "... und 1 weiterer Hinweis" : "... und " + n + " weitere Hinweise";
          }
        };
      },
    };
  }

  return {
    ohne_wasm: ohne_wasm,
    satz: satz,
    hinweise_in: hinweise_in,
    Lauf: Lauf,
    rechnen: rechnen,
    ist_mitschrift: ist_mitschrift,
    tafeln_holen: tafeln_holen,
  };
})(Grund, Tastwerk, window);
