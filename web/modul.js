// Inside the program's module, before it starts (emcc --pre-js). The
// WebAssembly sits in this very file as a data: address (SINGLE_FILE), and
// emscripten would fetch() it from there: a request, which the page makes
// none of. Decoded and instantiated here instead.
Module['instantiateWasm'] = function(importe, fertig) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), importe).then(function(r) {
    fertig(r['instance'], r['module']);
  }, abort);
  return {};
};
