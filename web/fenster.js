// The page's window on the program, its JavaScript side (src/fenster.cpp is
// the C++ one). Linked into the program's module (emcc --js-library). The
// page gives each run Module.plaetze(werte): the slot values in dialogue
// order as the run leaves them, handed over while the program still lives.
// Property names are quoted so that no minifier renames them.

mergeInto(LibraryManager.library, {
  seite_plaetze__sig: 'vii',
  seite_plaetze: function(werte, anzahl) {
    if (Module['plaetze']) {
      Module['plaetze'](Array.from(HEAP32.subarray(werte >> 2, (werte >> 2) + anzahl)));
    }
  },
});
