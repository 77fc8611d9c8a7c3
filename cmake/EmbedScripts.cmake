# The builtin scripts (runtime/bind/scripts/*.xylo), compiled at build time by a
# host tool made from our own runtime and compiler, and linked into every
# user of pitvane_runtime as a small library of data.
#
# The tool itself links the runtime, so it must not get that library: a
# target that sets PITVANE_WITHOUT_BUILTIN_SCRIPTS is left without it (and
# defines the table itself). Only linked programs get it; static libraries
# built on the runtime (the compiler among them) would otherwise depend on
# the tool that depends on them.
file(GLOB PITVANE_BUILTIN_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/runtime/bind/scripts/*.xylo)
list(SORT PITVANE_BUILTIN_SCRIPTS)

add_executable(embed_scripts ${CMAKE_SOURCE_DIR}/tools/embed_scripts.cpp)
target_link_libraries(embed_scripts PRIVATE pitvane_compiler)
set_target_properties(embed_scripts PROPERTIES PITVANE_WITHOUT_BUILTIN_SCRIPTS ON)

set(PITVANE_SCRIPT_TABLE ${CMAKE_CURRENT_BINARY_DIR}/builtin_script_table.cpp)
add_custom_command(
  OUTPUT ${PITVANE_SCRIPT_TABLE}
  COMMAND embed_scripts ${PITVANE_SCRIPT_TABLE} ${PITVANE_BUILTIN_SCRIPTS}
  DEPENDS embed_scripts ${PITVANE_BUILTIN_SCRIPTS}
  COMMENT "Compiling the builtin scripts"
  VERBATIM)

add_library(pitvane_builtin_scripts STATIC ${PITVANE_SCRIPT_TABLE})
target_include_directories(pitvane_builtin_scripts PRIVATE ${CMAKE_SOURCE_DIR})
set(PITVANE_GETS_SCRIPTS
  "$<AND:$<NOT:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>>,$<NOT:$<BOOL:$<TARGET_PROPERTY:PITVANE_WITHOUT_BUILTIN_SCRIPTS>>>>")
target_link_libraries(pitvane_runtime INTERFACE "$<${PITVANE_GETS_SCRIPTS}:pitvane_builtin_scripts>")
