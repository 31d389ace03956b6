// Inside the program's module, before it starts (emcc --pre-js). The
// WebAssembly sits in this very file as a data: address (SINGLE_FILE), and
// emscripten would fetch() it from there: a request, which the page makes
// none of. Decoded and compiled here instead, once for the page: every run
// is a fresh instance of the same compiled module (Module.ablage, an object
// the page keeps, holds the compilation).
// Once the module is compiled, an instance is made at once: the program then
// runs in the same task as the click that asked for it, up to its first
// wait, and a run that only computes the table's values is done before the
// browser draws its next frame.
Module['instantiateWasm'] = function(importe, fertig) {
  var ablage = Module['ablage'] || {};
  if (ablage['fertig']) {
    try {
      var sofort = new WebAssembly.Instance(ablage['fertig'], importe);
      fertig(sofort, ablage['fertig']);
      return sofort.exports;
    } catch (e) {
      // a browser that makes instances only the asynchronous way: as below
    }
  }
  if (!ablage['modul']) {
    // The browser's own base64 decoder where it has one: emscripten's
    // goes byte by byte in script, milliseconds before the compile starts.
    var bytes = Uint8Array.fromBase64 && isDataURI(wasmBinaryFile)
      ? Uint8Array.fromBase64(wasmBinaryFile.slice(dataURIPrefix.length))
      : tryParseAsDataURI(wasmBinaryFile);
    ablage['modul'] = WebAssembly.compile(bytes);
  }
  ablage['modul'].then(function(modul) {
    ablage['fertig'] = modul;
    return WebAssembly.instantiate(modul, importe).then(function(instanz) {
      fertig(instanz, modul);
    });
  }).catch(function(e) {
    ablage['fehler'] = true;
    abort(e);
  });
  return {};
};
