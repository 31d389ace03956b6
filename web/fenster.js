// The page's window on the program, its JavaScript side (src/fenster.cpp is
// the C++ one). Linked into the program's module (emcc --js-library). The
// page gives each run Module.plaetze(werte, abweichende): the slot values in
// dialogue order as the run leaves them, handed over while the program still
// lives, and the listing asked for: true for the deviations, false for all,
// null for none.
// Property names are quoted so that no minifier renames them.

mergeInto(LibraryManager.library, {
  seite_plaetze__sig: 'viii',
  seite_plaetze: function(werte, anzahl, abweichende) {
    if (Module['plaetze']) {
      Module['plaetze'](Array.from(HEAP32.subarray(werte >> 2, (werte >> 2) + anzahl)),
                        abweichende < 0 ? null : abweichende === 1);
    }
  },
});
