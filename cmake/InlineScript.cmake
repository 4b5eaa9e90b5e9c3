# cmake -DPAGE=index.html -DSCRIPT=varnick.js -DOUTPUT=page.html -P InlineScript.cmake
#
# Writes the page with the script it loads (<script src="NAME">, NAME the
# script's file name) put inside it, so that the page is one file that needs
# nothing beside it. A "</script" inside the script is written "<\/script",
# which means the same to JavaScript and does not end the element. The
# served page's script of the WebAssembly (<script src="NAME-wasm.js">, made
# by cmake/wasm_script.py) is left out: the one-file script holds it.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
get_filename_component(name ${SCRIPT} NAME)
string(REPLACE "</script" "<\\/script" script "${script}")
set(tag "<script src=\"${name}\"></script>")
string(FIND "${page}" "${tag}" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no ${tag}")
endif()
get_filename_component(stem ${SCRIPT} NAME_WE)
set(program "<script src=\"${stem}-wasm.js\"></script>\n")
string(FIND "${page}" "${program}" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE} has no ${program}")
endif()
string(REPLACE "${program}" "" page "${page}")
string(REPLACE "${tag}" "<script>\n${script}\n</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
