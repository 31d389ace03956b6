// The page around the program: a terminal for each run of it, answer
// files, and the result where the user needs it (the CV lines copied, the
// transcript saved). Each run is a fresh instance of the program's module
// (Tastwerk(), made by emscripten): the program keeps its state in static
// variables and ends with exit, so it cannot simply start again.
// Whatever comes from the program or the input is set as text, never as
// markup.
"use strict";
(function () {
  const ausgabe = document.getElementById("ausgabe");
  const status = document.getElementById("status");
  const meldung = document.getElementById("meldung");
  const eingabe = document.getElementById("eingabe");
  const datei = document.getElementById("datei");

  const hinweise_hoechstens = 1000;  // a binary file must not flood the page
  const zug_ms = 50;                 // work between two turns of the browser
  const teile_voraus = 4;            // parts of a file read ahead of the program
  const kodierer = new TextEncoder();

  // ---- Transcript -----------------------------------------------------------
  // Standard output as text nodes; a typed line (class eingabe) and a line
  // of standard error (class hinweis) each as an element of its own, where
  // it came, as on the console. Scrolled to its end once per frame.
  let rollen = false;
  function ans_ende() {
    if (!rollen) {
      rollen = true;
      requestAnimationFrame(function () {
        rollen = false;
        ausgabe.scrollTop = ausgabe.scrollHeight;
      });
    }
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

  function zeile_anhaengen(klasse, text) {
    const e = document.createElement("span");
    e.className = klasse;
    e.textContent = text;
    ausgabe.appendChild(e);
    ans_ende();
    return e;
  }

  // A turn for the browser: to draw and to take events, between two
  // stretches of reading.
  const kanal = new MessageChannel();
  let nach_zug = [];
  kanal.port1.onmessage = function () {
    const f = nach_zug.shift();
    f();
  };
  function zug_geben(f) {
    nach_zug.push(f);
    kanal.port2.postMessage(0);
  }

  // ---- A run of the program ---------------------------------------------------
  // quelle: an answer file (its bytes are the whole input), or null for
  // answers typed in the page.
  class Lauf {
    constructor(quelle) {
      this.aktiv = true;        // false once another run has taken its place
      this.fertig = false;      // the program has ended
      this.tastatur = !quelle;
      this.vorrat = [];         // input not yet read, in blocks
      this.ende = false;        // no input after the vorrat
      this.lesefehler = false;
      this.leser = null;        // a read that waits for input
      this.platz = null;        // the file's reading, waiting for the program
      this.taste = null;        // the final wait for a key
      this.zug = performance.now(); // when the browser last had its turn
      this.text = new TextDecoder();
      this.fehlerzeile = [];    // standard error up to its next line end
      this.gezeigt = 0;         // hints shown
      this.weitere = 0;         // hints only counted
      this.zaehler = null;      // the line that counts them
      this.verschluckt = null;  // the last line counted, if nothing came after it
      if (quelle) {
        this.datei_lesen(quelle);
      }
      const lauf = this;
      Tastwerk({
        terminal: {
          schreiben: function (fd, bytes) { lauf.schreiben(fd, bytes); },
          lesen: function (n, weiter) { lauf.lesen(n, weiter); },
          tastatur: function () { return lauf.tastatur; },
          taste: function (weiter) { lauf.taste_warten(weiter); },
        },
        onExit: function (s) { lauf.beendet(s); },
        onAbort: function () { lauf.beendet(null); },
      });
    }

    // Another run takes over: this one neither writes nor reads any more,
    // and its module, left waiting, is dropped.
    aufgeben() {
      this.aktiv = false;
    }

    // ---- Output ----
    schreiben(fd, bytes) {
      if (!this.aktiv) {
        return;
      }
      if (fd === 1) {
        text_anhaengen(this.text.decode(bytes, { stream: true }));
        this.verschluckt = null;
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

    // A line of standard error. After the first thousand they are only
    // counted; the last one is shown at the end if nothing came after it,
    // so that the message a run stops with is never lost.
    hinweis(teile) {
      if (this.gezeigt < hinweise_hoechstens) {
        this.gezeigt++;
        zeile_anhaengen("hinweis", new TextDecoder().decode(verbinden(teile)));
        return;
      }
      this.weitere++;
      this.verschluckt = verbinden(teile);
      if (!this.zaehler) {
        this.zaehler = zeile_anhaengen("hinweis", "");
        this.zaehlen();
      }
    }

    zaehlen() {
      if (this.zaehler) {
        this.zaehler.textContent = this.weitere === 1
          ? "... und 1 weiterer Hinweis" : "... und " + this.weitere + " weitere Hinweise";
      }
    }

    beendet(s) {
      if (!this.aktiv) {
        return;
      }
      this.fertig = true;
      if (this.verschluckt) {
        this.weitere--;
        zeile_anhaengen("hinweis", new TextDecoder().decode(this.verschluckt));
      }
      this.zaehlen();
      if (s === 0) {
        status.textContent = "Das Programm ist beendet.";
      } else {
        status.textContent = s === null
          ? "Das Programm ist mit einem Fehler abgebrochen."
          : "Das Programm hat abgebrochen (Rueckgabewert " + s + ").";
        status.className = "abbruch";
      }
    }

    // ---- Input ----
    // A typed line, echoed on a line of its own as a terminal does.
    zeile(text) {
      if (!this.aktiv || !this.tastatur || this.fertig) {
        return;
      }
      zeile_anhaengen("eingabe", text);
      this.geben(kodierer.encode(text + "\n"));
    }

    // The file's bytes as the program takes them: it starts on the first
    // part while the next few are read, and a large file is never held
    // whole. A file that cannot be read is a read error, as at the console.
    async datei_lesen(quelle) {
      const leser = quelle.stream().getReader();
      try {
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
      leser.releaseLock();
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
    // turn in between. An abandoned run's read never returns.
    lesen(n, weiter) {
      if (!this.aktiv) {
        return;
      }
      if (!this.bereit()) {
        this.leser = { n: n, weiter: weiter };
        return;
      }
      if (performance.now() - this.zug < zug_ms) {
        weiter(this.nehmen(n));
        return;
      }
      this.zaehlen();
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
      eingabe.value = "";
      this.taste = weiter;
    }

    taste_gedrueckt() {
      const weiter = this.taste;
      this.taste = null;
      eingabe.value = "";
      weiter();
    }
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

  // ---- Starting a run ---------------------------------------------------------
  let lauf = null;

  function starten(quelle) {
    if (lauf) {
      lauf.aufgeben();
    }
    ausgabe.replaceChildren();
    status.textContent = "";
    status.className = "";
    meldung.textContent = "";
    eingabe.value = "";
    lauf = new Lauf(quelle);
    eingabe.focus();
  }

  // ---- Typing -------------------------------------------------------------------
  document.getElementById("zeile").addEventListener("submit", function (e) {
    e.preventDefault();
    lauf.zeile(eingabe.value);
    eingabe.value = "";
  });

  // Several lines pasted at once are sent as typed lines; what follows
  // the last line end stays in the input line.
  eingabe.addEventListener("paste", function (e) {
    const text = e.clipboardData.getData("text/plain");
    if (!/[\r\n]/.test(text)) {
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
    if (lauf.taste && !e.repeat && !keine_taste.includes(e.key)) {
      e.preventDefault();
      lauf.taste_gedrueckt();
    }
  });
  // A phone's keyboard may tell no key, only the text it put in.
  eingabe.addEventListener("input", function () {
    if (lauf.taste) {
      lauf.taste_gedrueckt();
    }
  });

  // ---- Buttons and dropped files ----------------------------------------------
  document.getElementById("neu").addEventListener("click", function () {
    starten(null);
  });
  document.getElementById("laden").addEventListener("click", function () {
    datei.click();
  });
  datei.addEventListener("change", function () {
    if (datei.files.length > 0) {
      starten(datei.files[0]);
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
      starten(e.dataTransfer.files[0]);
    }
  });

  // ---- The result ---------------------------------------------------------------
  // Standard output alone: the text nodes.
  function standardausgabe() {
    let text = "";
    for (const k of ausgabe.childNodes) {
      if (k.nodeType === Node.TEXT_NODE) {
        text += k.data;
      }
    }
    return text;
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

  document.getElementById("kopieren").addEventListener("click", async function () {
    const zeilen = standardausgabe().split("\n").filter(function (z) {
      return /^In CV \d+ den Wert -?\d+$/.test(z);
    });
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
      : "Kopieren ist hier nicht erlaubt; bitte die Mitschrift speichern.";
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

  document.getElementById("speichern").addEventListener("click", function () {
    const text = mitschrift().replace(/\n/g, "\r\n");
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([text], { type: "text/plain;charset=utf-8" }));
    a.download = "tastwerk-ergebnis.txt";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  });

  starten(null);
})();
