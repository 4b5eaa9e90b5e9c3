// Put before the served page's varnick.js (its --pre-js). The page loads
// varnick.js and varnick-wasm.js, which holds the WebAssembly, as scripts
// that hold the page's drawing back until they have run (index.html) but
// not its reading: the browser finishes reading the page, and does what it
// does once a page is read, while they arrive, and they run in whichever
// order they come. The second to run compiles the program, sets it up and
// builds the window, all before the page is first drawn.
Module.instantiateWasm = function(imports, receiveInstance) {
  function instantiate() {
    const module = new WebAssembly.Module(Module.wasmBinary);
    receiveInstance(new WebAssembly.Instance(module, imports), module);
  }
  function start() {
    // varnick-wasm.js calls this again once it has run.
    if (!Module.wasmBinary) {
      Module.varnickProgramArrived = start;
      return;
    }
    Module.varnickProgramArrived = null;
    // The window goes into the page's body: where the scripts come before
    // the page has been read that far, the program starts once it has.
    if (document.body) {
      instantiate();
    } else {
      document.addEventListener("DOMContentLoaded", instantiate, {once: true});
    }
  }
  start();
  return {};
};
