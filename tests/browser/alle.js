// Every case file of the browser tests, in the order they run: each file
// holds the cases of one part of the page, written against schritte.js.
// SEITE_DATEIEN=faelle,faelle_loks runs only those files' cases.
"use strict";
const DATEIEN = ["./faelle", "./faelle_fest", "./faelle_richtig", "./faelle_fehler", "./faelle_loks", "./faelle_alle"];
const gewaehlt = process.env.SEITE_DATEIEN ? process.env.SEITE_DATEIEN.split(",").map((d) => "./" + d) : DATEIEN;

module.exports = { CASES: DATEIEN.filter((d) => gewaehlt.includes(d)).flatMap((d) => require(d).CASES) };
