# Compiles every file of the class library outside its Qt widget set with
# nothing but the source root on the include path: the rules must build for
# any widget set, so none of them may reach for a Qt header. The sources
# include every header of the library and of the seam between them; vcl.h
# and the widget set's header are compiled once more on their own.
#   cmake -DCOMPILER=... -DSOURCE_DIR=... -P CheckNoQt.cmake
file(GLOB sources ${SOURCE_DIR}/src/vcl/*.cpp)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no class library sources found under ${SOURCE_DIR}/src/vcl")
endif()
set(failed "")
foreach(source IN LISTS sources "headers")
  if(source STREQUAL "headers")
    set(input -include vcl/vcl.h -include vcl/peers/WidgetSet.h -x c++ /dev/null)
  else()
    set(input ${source})
  endif()
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${SOURCE_DIR}/src ${input}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    list(APPEND failed ${source})
    message("${source}:\n${output}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "failed to compile without Qt: ${failed}")
endif()
message("compiled without Qt: ${count} sources and the library's headers")
