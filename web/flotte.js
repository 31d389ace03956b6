// The fleet: the locomotives the page keeps, without the page. Each has a
// name, maybe a DCC address, and its own table with its steps, switch and
// details (a model of belegung.js, kept under "lok.ID"); the index under
// "loks" holds the order, the names and addresses, and the steps that add
// and remove locomotives. It takes the program's tables, the shared store
// (ablage), the tab's own store (sitzung: which locomotive this tab shows)
// and what an older page kept (alt), and touches nothing else, so that it
// runs in node as well (tests/belegung.js).
//
// Every tab shares the index, as it shares each table: before each change
// the index is read again. Undo takes back the newest change of the
// locomotive shown, or the newest addition or removal of a locomotive if
// that came later.
"use strict";
const Flotte = (function (belegung) {
  const version = 1;               // of the index and of the fleet file
  const format_name = "tastwerk-loks";
  const schritte_hoechstens = 20;  // additions and removals kept to take back
  const adresse_hoechstens = 10239;

  // ---- The fleet file -----------------------------------------------------------------
  // { format, version, loks: [{ name, adresse, notiz, nur_abweichende,
  // werte, ausgangsnamen, tastennamen, decoder }] }: every locomotive with
  // its table and details, not its steps.
  function gueltige_adresse(a) {
    return a === null || (Number.isInteger(a) && a >= 1 && a <= adresse_hoechstens);
  }

  // A locomotive of a file or a link: { daten } or { fehler } (the reason).
  function lok_pruefen(tafeln, o) {
    if (!o || typeof o !== "object" || Array.isArray(o)) {
      return { fehler: "kein Eintrag einer Lok" };
    }
    if (typeof o.name !== "string" || o.name.trim() === "") {
      return { fehler: "ohne Namen" };
    }
    const adresse = o.adresse === undefined ? null : o.adresse;
    if (!gueltige_adresse(adresse)) {
      return { fehler: "die Adresse " + JSON.stringify(o.adresse) + " liegt nicht zwischen 1 und " + adresse_hoechstens };
    }
    if (!belegung.gueltig(tafeln, o.werte)) {
      return { fehler: "die Werte sind keine " + tafeln.plaetze.length + " Werte von 0 bis " + belegung.hoechstwert(tafeln) };
    }
    if (o.nur_abweichende !== undefined && typeof o.nur_abweichende !== "boolean") {
      return { fehler: "nur_abweichende ist weder true noch false" };
    }
    const verworfen = [];
    const lok = belegung.lok_lesen(tafeln, { notiz: o.notiz === undefined ? "" : o.notiz,
      ausgangsnamen: o.ausgangsnamen, tastennamen: o.tastennamen, decoder: o.decoder }, verworfen);
    if (verworfen.length) {
      return { fehler: verworfen.join(", ") + " nicht lesbar" };
    }
    return { daten: { name: o.name.trim(), adresse: adresse, werte: o.werte.slice(),
                      nur_abweichende: o.nur_abweichende === true, lok: lok } };
  }

  function datei_lesen(tafeln, text) {
    let o;
    try {
      o = JSON.parse(text);
    } catch (e) {
      o = null;
    }
    if (!o || typeof o !== "object" || o.format !== format_name) {
      return { fehler: "Die Datei ist keine Lok-Datei von Tastwerk (\"Alle Loks speichern\")." };
    }
    if (!Number.isInteger(o.version) || o.version < 1) {
      return { fehler: "Die Lok-Datei nennt keine lesbare Version." };
    }
    if (o.version > version) {
      return { fehler: "Die Lok-Datei hat die Version " + o.version + " einer neueren Seite; diese Seite liest Version " +
               version + "." };
    }
    if (!Array.isArray(o.loks) || o.loks.length === 0) {
      return { fehler: "Die Lok-Datei enthält keine Lok." };
    }
    const loks = [];
    for (let i = 0; i < o.loks.length; i++) {
      const r = lok_pruefen(tafeln, o.loks[i]);
      if (r.fehler) {
        const name = o.loks[i] && typeof o.loks[i].name === "string" ? " (\"" + o.loks[i].name + "\")" : "";
        return { fehler: "Eintrag " + (i + 1) + name + " der Lok-Datei: " + r.fehler + ". Nichts wurde übernommen." };
      }
      loks.push(r.daten);
    }
    return { loks: loks };
  }

  function datei_text(loks) {
    return JSON.stringify({ format: format_name, version: version, loks: loks.map((d) => ({
      name: d.name, adresse: d.adresse, notiz: d.lok.notiz, nur_abweichende: d.nur_abweichende, werte: d.werte,
      ausgangsnamen: d.lok.ausgangsnamen, tastennamen: d.lok.tastennamen, decoder: d.lok.decoder,
    })) }, null, 1) + "\n";
  }

  // ---- A link with its locomotive ------------------------------------------------------
  // "tabelle=" and the values, then, each only if given, "&lok=" the name,
  // "&a" and an output's character "=" its name, "&t" and a key's number
  // "=" its name, every text percent-encoded. A link of 1.4 is the table
  // alone. Gives { werte, name, ausgangsnamen, tastennamen } or { fehler }.
  function link(tafeln, werte, name, lok) {
    let text = belegung.link(werte);
    const teil = (k, v) => "&" + k + "=" + encodeURIComponent(v);
    if (name) {
      text += teil("lok", name);
    }
    for (const a of tafeln.ausgaenge) {
      if (lok.ausgangsnamen[a.zeichen]) {
        text += teil("a" + a.zeichen, lok.ausgangsnamen[a.zeichen]);
      }
    }
    for (let t = 0; t < belegung.tasten_anzahl; t++) {
      if (lok.tastennamen[t]) {
        text += teil("t" + t, lok.tastennamen[t]);
      }
    }
    return text;
  }

  function link_lesen(tafeln, roh) {
    const teile = roh.split("&");
    const tabelle = belegung.link_lesen(tafeln, teile[0]);
    if (tabelle.fehler) {
      return tabelle;
    }
    const r = { werte: tabelle.werte, name: null, ausgangsnamen: {}, tastennamen: {} };
    for (const t of teile.slice(1)) {
      const m = /^(lok|a[^=]|t\d{1,2})=(.*)$/.exec(t);
      let wert = null;
      try {
        wert = m ? decodeURIComponent(m[2]).trim() : null;
      } catch (e) {
        wert = null;
      }
      if (wert === null) {
        return { fehler: "Der Link enthält nach der Tabelle Unlesbares (\"" + t.slice(0, 40) + "\"); nichts wurde übernommen." };
      }
      if (m[1] === "lok") {
        r.name = wert;
      } else if (m[1][0] === "a") {
        r.ausgangsnamen[m[1].slice(1)] = wert;
      } else {
        r.tastennamen[m[1].slice(1)] = wert;
      }
    }
    const verworfen = [];
    const lok = belegung.lok_lesen(tafeln, { ausgangsnamen: r.ausgangsnamen, tastennamen: r.tastennamen }, verworfen);
    if (verworfen.length) {
      return { fehler: "Der Link nennt Ausgänge oder Tasten, die es nicht gibt; nichts wurde übernommen." };
    }
    r.ausgangsnamen = lok.ausgangsnamen;
    r.tastennamen = lok.tastennamen;
    return r;
  }

  // ---- The index --------------------------------------------------------------------------
  // { version, loks: [{ id, name, adresse }], zuletzt, naechste, zurueck,
  // vor }: the steps that add (dazu) or remove (weg) locomotives, each
  // { art, eintraege: [{ eintrag, stelle }], was, zeit, vorher }.
  function index_lesen(text) {
    let o;
    try {
      o = JSON.parse(text);
    } catch (e) {
      return null;
    }
    const eintrag = (e) => e && typeof e.id === "string" && typeof e.name === "string" && gueltige_adresse(e.adresse);
    if (!o || !Array.isArray(o.loks) || !o.loks.every(eintrag) || !Number.isInteger(o.naechste)) {
      return null;
    }
    const schritt = (s) => s && (s.art === "dazu" || s.art === "weg") && typeof s.was === "string" &&
      Array.isArray(s.eintraege) && s.eintraege.every((x) => x && eintrag(x.eintrag) && Number.isInteger(x.stelle));
    return {
      version: version,
      loks: o.loks.map((e) => ({ id: e.id, name: e.name, adresse: e.adresse })),
      zuletzt: typeof o.zuletzt === "string" ? o.zuletzt : null,
      naechste: o.naechste,
      zurueck: (Array.isArray(o.zurueck) ? o.zurueck : []).filter(schritt).slice(-schritte_hoechstens),
      vor: (Array.isArray(o.vor) ? o.vor : []).filter(schritt).slice(-schritte_hoechstens),
    };
  }

  // ---- The fleet under a store ----------------------------------------------------------
  function neu(tafeln, ablage, sitzung, alt) {
    let index = null;
    let roh = null;            // the index's text last read or written
    let kaputt = false;        // the store refused a write
    let aktuell = null;        // this tab's locomotive
    let modell = null;         // its table
    const bericht = { verworfen: [], nicht_gelesen: false, neu_angelegt: false };

    function lies(name) {
      try {
        return ablage.lesen(name);
      } catch (e) {
        bericht.nicht_gelesen = true;
        return null;
      }
    }
    function schreiben(name, text) {
      try {
        kaputt = ablage.schreiben(name, text) === false;
      } catch (e) {
        kaputt = true;
      }
      return !kaputt;
    }
    function entfernen(name) {
      try {
        ablage.entfernen(name);
      } catch (e) {
        // a record left behind takes room, nothing else
      }
    }
    function speichern() {
      const text = JSON.stringify(index);
      if (schreiben("loks", text)) {
        roh = text;
      }
    }

    // A locomotive's record: its table, steps, switch and details.
    function anlegen_text(daten) {
      return belegung.text_von({ werte: daten.werte, zurueck: [], vor: [], nur_abweichende: daten.nur_abweichende,
                                 lok: daten.lok });
    }
    function neue_id() {
      return String(index.naechste++);
    }

    function anfangen() {
      const text = lies("loks");
      index = text === null ? null : index_lesen(text);
      roh = text;
      if (index && index.loks.length > 0) {
        return;
      }
      if (text !== null) {
        bericht.verworfen.push("die Liste der Loks");
      }
      // The first start: what an older page kept becomes the first locomotive.
      index = { version: version, loks: [], zuletzt: null, naechste: 1, zurueck: [], vor: [] };
      const id = neue_id();
      const a = alt ? alt() : null;
      if (a !== null) {
        schreiben("lok." + id, a);
      } else {
        schreiben("lok." + id, anlegen_text({ werte: belegung.werkseinstellung(tafeln), nur_abweichende: false,
                                               lok: belegung.lok_leer() }));
        bericht.neu_angelegt = true;
      }
      index.loks.push({ id: id, name: "Lok " + id, adresse: null });
      index.zuletzt = id;
      speichern();
    }

    // The index read again: true if another tab changed it.
    function frisch() {
      const text = lies("loks");
      if (text === null || text === roh) {
        return false;
      }
      const neu_index = index_lesen(text);
      if (!neu_index || neu_index.loks.length === 0) {
        return false;
      }
      index = neu_index;
      roh = text;
      if (!index.loks.some((e) => e.id === aktuell)) {
        zeigen(index.loks[0].id);
      }
      return true;
    }

    // This tab shows locomotive id; the tab keeps it over a reload, and a
    // new tab opens with the one used last.
    function zeigen(id) {
      aktuell = id;
      modell = belegung.neu(tafeln, ablage, "lok." + id);
      try {
        sitzung.schreiben("lok", id);
      } catch (e) {
        // the tab forgets it over a reload: it shows the one used last
      }
    }

    function wechseln(id) {
      frisch();
      if (!index.loks.some((e) => e.id === id)) {
        return false;
      }
      zeigen(id);
      if (index.zuletzt !== id) {
        index.zuletzt = id;
        speichern();
      }
      return true;
    }

    function eintrag(id) {
      return index.loks.find((e) => e.id === id);
    }

    // ---- Adding and removing, as steps --------------------------------------------------
    function schritt_machen(s) {
      index.zurueck.push(s);
      index.zurueck = index.zurueck.slice(-schritte_hoechstens);
      aufraeumen(index.vor);
      index.vor = [];
      speichern();
    }

    // Records no step can bring back any more go from the store.
    function aufraeumen(weg) {
      const gebraucht = new Set([...index.loks.map((e) => e.id),
        ...[...index.zurueck, ...index.vor].flatMap((s) => s.eintraege.map((x) => x.eintrag.id))]);
      for (const s of weg) {
        for (const x of s.eintraege) {
          if (!gebraucht.has(x.eintrag.id)) {
            entfernen("lok." + x.eintrag.id);
            entfernen("lok." + x.eintrag.id + ".beiseite");
          }
        }
      }
    }

    function hinein(eintraege) {
      for (const x of [...eintraege].sort((a, b) => a.stelle - b.stelle)) {
        index.loks.splice(Math.min(x.stelle, index.loks.length), 0, x.eintrag);
      }
    }
    function heraus(eintraege) {
      const weg = new Set(eintraege.map((x) => x.eintrag.id));
      index.loks = index.loks.filter((e) => !weg.has(e.id));
    }

    // New locomotives (daten: [{ name, adresse, werte, nur_abweichende,
    // lok }]) after the one shown, as one step named was; the first shown.
    function hinzufuegen(liste, was) {
      frisch();
      const vorher = aktuell;
      let stelle = index.loks.findIndex((e) => e.id === aktuell) + 1;
      const eintraege = liste.map(function (d) {
        const id = neue_id();
        schreiben("lok." + id, anlegen_text(d));
        return { eintrag: { id: id, name: d.name, adresse: d.adresse }, stelle: stelle++ };
      });
      hinein(eintraege);
      schritt_machen({ art: "dazu", eintraege: eintraege, was: was, zeit: belegung.jetzt(), vorher: vorher });
      wechseln(eintraege[0].eintrag.id);
      return eintraege[0].eintrag.id;
    }

    // The one shown removed, as a step; the one after it shown, or before
    // it. The last one removed leaves a new one at the factory setting, so
    // that there is always one.
    function loeschen() {
      frisch();
      const stelle = index.loks.findIndex((e) => e.id === aktuell);
      const e = index.loks[stelle];
      heraus([{ eintrag: e }]);
      const eintraege = [{ eintrag: e, stelle: stelle }];
      nie_leer();
      const naechste = index.loks[Math.min(stelle, index.loks.length - 1)];
      schritt_machen({ art: "weg", eintraege: eintraege, was: "Lok \"" + e.name + "\" gelöscht", zeit: belegung.jetzt(),
                       vorher: e.id });
      wechseln(naechste.id);
      return e.name;
    }

    // A fleet without a locomotive gets a new one at the factory setting.
    function nie_leer() {
      if (index.loks.length === 0) {
        const id = neue_id();
        schreiben("lok." + id, anlegen_text({ werte: belegung.werkseinstellung(tafeln), nur_abweichende: false,
                                               lok: belegung.lok_leer() }));
        index.loks.push({ id: id, name: "Lok " + id, adresse: null });
      }
    }

    // A step of the fleet back or forward: what it named.
    function flotten_schritt(von, nach) {
      const s = index[von].pop();
      const zurueck = von === "zurueck";
      if ((s.art === "dazu") === zurueck) {
        heraus(s.eintraege);
      } else {
        hinein(s.eintraege);
      }
      index[nach].push(Object.assign({}, s, { zeit: belegung.jetzt() }));
      const zeigen_id = s.art === "weg" ? (zurueck ? s.eintraege[0].eintrag.id : null)
        : (zurueck ? s.vorher : s.eintraege[0].eintrag.id);
      nie_leer();
      speichern();
      const ziel = index.loks.some((e) => e.id === zeigen_id) ? zeigen_id
        : index.loks.some((e) => e.id === aktuell) ? aktuell : index.loks[0].id;
      wechseln(ziel);
      return s.was;
    }

    // Undo or redo: of the fleet's step and the shown table's step, the
    // newer one (for redo: the one taken back last).
    function schritt(richtung) {
      frisch();
      modell.frisch();
      const von = richtung === "zurueck" ? "zurueck" : "vor";
      const nach = richtung === "zurueck" ? "vor" : "zurueck";
      const flotte = index[von].length ? index[von][index[von].length - 1].zeit : null;
      const tabelle = richtung === "zurueck" ? modell.zeit_zurueck() : modell.zeit_vor();
      if (flotte !== null && (tabelle === null || flotte >= tabelle)) {
        return { art: "flotte", was: flotten_schritt(von, nach) };
      }
      if (tabelle === null) {
        return null;
      }
      const was = richtung === "zurueck" ? modell.rueckgaengig() : modell.wiederholen();
      return was === null ? null : { art: "tabelle", was: was };
    }

    // ---- The shown locomotive's name and address ----------------------------------------------
    function angabe_setzen(feld, wert) {
      frisch();
      const e = eintrag(aktuell);
      if (e && e[feld] !== wert) {
        e[feld] = wert;
        speichern();
      }
    }

    // All of one locomotive, as the fleet file holds it.
    function daten(e) {
      const m = e.id === aktuell ? modell : belegung.neu(tafeln, ablage, "lok." + e.id);
      return { name: e.name, adresse: e.adresse, werte: m.werte(), nur_abweichende: m.nur_abweichende(), lok: m.lok() };
    }

    anfangen();
    let gemerkt = null;
    try {
      gemerkt = sitzung.lesen("lok");
    } catch (e) {
      gemerkt = null;
    }
    const erste = [gemerkt, index.zuletzt].find((id) => id && index.loks.some((e) => e.id === id)) || index.loks[0].id;
    zeigen(erste);

    return {
      bericht: bericht,
      gespeichert: () => !kaputt && modell.gespeichert(),
      frisch: frisch,
      liste: () => index.loks.map((e) => Object.assign({}, e)),
      aktuell: () => aktuell,
      eintrag: () => Object.assign({}, eintrag(aktuell)),
      modell: () => modell,
      wechseln: wechseln,
      // A new locomotive at the factory setting, named "Lok N".
      neue: function () {
        frisch();
        const name = "Lok " + index.naechste;
        return hinzufuegen([{ name: name, adresse: null, werte: belegung.werkseinstellung(tafeln),
                              nur_abweichende: false, lok: belegung.lok_leer() }], "Neue Lok \"" + name + "\"");
      },
      // A copy of the one shown, without its steps.
      kopie: function () {
        const d = daten(eintrag(aktuell));
        d.name = d.name + " (Kopie)";
        return hinzufuegen([d], "Kopie \"" + d.name + "\"");
      },
      hinzufuegen: hinzufuegen,
      loeschen: loeschen,
      rueckgaengig: () => schritt("zurueck"),
      wiederholen: () => schritt("vor"),
      kann_zurueck: () => index.zurueck.length > 0 || modell.kann_zurueck(),
      kann_vor: () => index.vor.length > 0 || modell.kann_vor(),
      name_setzen: (name) => angabe_setzen("name", name),
      adresse_setzen: function (a) {
        if (gueltige_adresse(a)) {
          angabe_setzen("adresse", a);
          return true;
        }
        return false;
      },
      // The fleet file's text: every locomotive in the order of the choice.
      datei: () => datei_text(index.loks.map(daten)),
    };
  }

  return {
    neu: neu,
    adresse_hoechstens: adresse_hoechstens,
    datei_lesen: datei_lesen,
    link: link,
    link_lesen: link_lesen,
  };
})(Belegung);
