// Console layer for the page, its JavaScript side (src/konsole_web.cpp is
// the C++ one). Linked into the program's module (emcc --js-library). The
// page gives each run of the program a terminal, Module.terminal:
//   schreiben(fd, bytes)  standard output (1) or standard error (2), the
//                         bytes of one write
//   lesen(n, weiter)      calls weiter(bytes) with 1 to n bytes of input,
//                         with none at its end, or with null if it failed:
//                         at once, or when they come
//   tastatur()            true if the answers are typed, false from a file
//   taste(weiter)         drops what was typed ahead and calls weiter() at
//                         the next key press
//   pause(ms, weiter)     calls weiter() after the introduction's pause: ms
//                         milliseconds later, or at once
// Property names are quoted so that no minifier renames them.

mergeInto(LibraryManager.library, {
  // Standard output and standard error byte for byte as the program writes
  // them, each write at once: emscripten's own print passes on whole lines
  // only, so a prompt without a line end would not show.
  fd_write__sig: 'iiiii',
  fd_write: function(fd, iov, iovcnt, pnum) {
    var summe = 0;
    for (var i = 0; i < iovcnt; i++) {
      var p = HEAPU32[(iov >> 2) + 2 * i];
      var n = HEAPU32[(iov >> 2) + 2 * i + 1];
      if (n > 0) {
        Module['terminal']['schreiben'](fd, HEAPU8.slice(p, p + n));
      }
      summe += n;
    }
    HEAPU32[pnum >> 2] = summe;
    return 0;
  },

  // Waits for the page's answer to frage, which calls antwort(wert) with
  // the C function's result, at once or later. Asyncify saves the stack
  // only if the answer comes later; then the program is resumed the way
  // emscripten resumes it after a timer (callUserCallback), so that its exit
  // ends the runtime and reports the status.
  $warten__deps: ['$callUserCallback'],
  $warten: function(frage) {
    return Asyncify.handleSleep(function(weiter) {
      var sofort = true;
      frage(function(wert) {
        if (sofort) {
          weiter(wert);
        } else {
          callUserCallback(function() {
            weiter(wert);
          });
        }
      });
      sofort = false;
    });
  },

  seite_lesen__deps: ['$warten'],
  seite_lesen__sig: 'iii',
  seite_lesen: function(ziel, n) {
    return warten(function(antwort) {
      Module['terminal']['lesen'](n, function(bytes) {
        if (!bytes) {
          antwort(-1);
          return;
        }
        HEAPU8.set(bytes, ziel);
        antwort(bytes.length);
      });
    });
  },

  seite_tastatur__sig: 'i',
  seite_tastatur: function() {
    return Module['terminal']['tastatur']() ? 1 : 0;
  },

  seite_pause__deps: ['$warten'],
  seite_pause__sig: 'vi',
  seite_pause: function(ms) {
    warten(function(antwort) {
      Module['terminal']['pause'](ms, function() {
        antwort(0);
      });
    });
  },

  seite_taste__deps: ['$warten'],
  seite_taste__sig: 'v',
  seite_taste: function() {
    warten(function(antwort) {
      Module['terminal']['taste'](function() {
        antwort(0);
      });
    });
  },
});
