# cmake -DPAGE=index.html -DSCRIPT=varnick.js -DOUTPUT=page.html -P InlineScript.cmake
#
# Writes the page with the script it loads put inside it, so that the page
# is one file that needs nothing beside it. The served page loads the
# script from its head (<script async blocking="render" src="NAME">, NAME
# the script's file name) with the script of its WebAssembly (NAME-wasm.js,
# made by cmake/wasm_script.py), which the one-file script holds: both tags
# go, and the script runs where the page has been read up to the marker
# (<span id="varnick-started" hidden>), whose reading the page's drawing
# waits for. A "</script" inside the script is written "<\/script", which
# means the same to JavaScript and does not end the element.
file(READ ${PAGE} page)
file(READ ${SCRIPT} script)
get_filename_component(name ${SCRIPT} NAME)
get_filename_component(stem ${SCRIPT} NAME_WE)
string(REPLACE "</script" "<\\/script" script "${script}")

# Replaces `text`, which the page must have, with `replacement`.
function(replace_in_page text replacement)
  string(FIND "${page}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PAGE} has no ${text}")
  endif()
  string(REPLACE "${text}" "${replacement}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

foreach(loaded ${stem}-wasm.js ${name})
  replace_in_page("<script async blocking=\"render\" src=\"${loaded}\"></script>\n" "")
endforeach()
set(marker "<span id=\"varnick-started\" hidden></span>")
replace_in_page("${marker}" "<script>\n${script}\n</script>\n${marker}")
file(WRITE ${OUTPUT} "${page}")
