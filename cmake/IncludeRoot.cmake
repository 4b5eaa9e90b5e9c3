# Each library is included as "NAME/header.h" and exposes only its own root:
# a folder in the build tree that holds one link, NAME, to the library's
# sources. A target sees its own root and those of the libraries it links,
# so a header of a library it does not depend on is not found and the wrong
# include fails to build instead of hiding a dependency.
function(varnick_include_root target name)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
