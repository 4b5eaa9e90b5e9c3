#!/usr/bin/env python3
"""wasm_script.py PROGRAM.wasm SCRIPT.js

Writes the served page's WebAssembly program as a script, SCRIPT.js, that
hands its bytes to the program's script (as Module.wasmBinary), and starts
the program where that script ran first (resources/web/start.js). The page
loads both as scripts that hold its drawing back until they have run, so
the program is compiled, set up and its window built before the browser's
first picture of the page, which already shows the window; a program
fetched beside the page arrives after that first picture, and the window
waits for the display's next one.
"""
import base64
import sys
from pathlib import Path


def main():
    program, script = Path(sys.argv[1]), Path(sys.argv[2])
    encoded = base64.b64encode(program.read_bytes()).decode('ascii')
    text = ('// The WebAssembly program of varnick.js, made by the build from varnick.wasm.\n'
            'var Module = typeof Module === "object" ? Module : {};\n'
            '// An ArrayBuffer, which varnick.js views without copying it.\n'
            'Module.wasmBinary = (function (text) {\n'
            '  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text).buffer;\n'
            '  const bytes = atob(text);\n'
            '  const program = new Uint8Array(bytes.length);\n'
            '  for (let i = 0; i < bytes.length; ++i) program[i] = bytes.charCodeAt(i);\n'
            '  return program.buffer;\n'
            '})("%s");\n'
            '// Where varnick.js ran first, its program starts now (resources/web/start.js).\n'
            'if (Module.varnickProgramArrived) Module.varnickProgramArrived();\n' % encoded)
    temporary = script.with_name(script.name + '.new')
    temporary.write_text(text)
    temporary.replace(script)


if __name__ == '__main__':
    main()
