// Every case file of the browser tests, in the order they run: each file
// holds the cases of one part of the page, written against schritte.js.
"use strict";
const DATEIEN = ["./faelle", "./faelle_fest", "./faelle_fehler", "./faelle_loks"];

module.exports = { CASES: DATEIEN.flatMap((d) => require(d).CASES) };
