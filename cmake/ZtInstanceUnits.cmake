# Spreads the instances of a kernel template family over translation units
# that compile in parallel. One source (the unit template) is compiled once
# per combination of the given axes; each generated unit defines one macro
# per axis and includes the template, which instantiates its slice of the
# family.
#
#   zt_add_instance_units(<target> <unit template> <unit name>
#                         AXES "ZT_UNIT_CLASS=37,0,36" "ZT_UNIT_BLEND=16,19" ...)
#
# gives one unit per element of the cartesian product of the axes, named
# <unit name>_<value>_<value>... in the build tree. Units are rewritten only
# when their text changes.
#
# ZT_TEMPLATE_UNIT_SANITIZE_OPT: flags added to the units in sanitizer builds
# (after the sanitizer flags, so they win). The default, -O0 -g1, compiles a
# unit in well under half the time of -O1 -g, keeps every unit instrumented
# and keeps functions, file and line numbers in sanitizer reports. Empty
# keeps the build's own -O1. Units built with -O0 bind and run as any other
# (see test_object_kernels.cpp).
set(ZT_TEMPLATE_UNIT_SANITIZE_OPT "-O0 -g1" CACHE STRING
    "Flags of the generated kernel instance units in sanitizer builds")

function(zt_add_instance_units target unit_template unit_name)
  cmake_parse_arguments(ARG "" "" "AXES" ${ARGN})
  get_filename_component(template_path "${unit_template}" ABSOLUTE)
  set(combos "")
  set(first TRUE)
  foreach(axis IN LISTS ARG_AXES)
    string(REGEX MATCH "^([A-Za-z0-9_]+)=(.*)$" _ "${axis}")
    set(macro "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" values "${CMAKE_MATCH_2}")
    set(next "")
    foreach(v IN LISTS values)
      if(first)
        list(APPEND next "${macro}=${v}")
      else()
        foreach(c IN LISTS combos)
          list(APPEND next "${c}|${macro}=${v}")
        endforeach()
      endif()
    endforeach()
    set(combos "${next}")
    set(first FALSE)
  endforeach()

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/instance_units")
  set(units "")
  foreach(c IN LISTS combos)
    string(REPLACE "|" ";" defs "${c}")
    set(text "// Generated: one unit of kernel instances.\n")
    set(suffix "")
    foreach(d IN LISTS defs)
      string(REGEX MATCH "^([A-Za-z0-9_]+)=(.*)$" _ "${d}")
      string(APPEND text "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
      string(APPEND suffix "_${CMAKE_MATCH_2}")
    endforeach()
    string(APPEND text "#include \"${template_path}\"\n")
    set(unit "${dir}/${unit_name}${suffix}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${text}" @ONLY)
    list(APPEND units "${unit}")
  endforeach()
  target_sources(${target} PRIVATE ${units})
  if(ZT_SANITIZE AND ZT_TEMPLATE_UNIT_SANITIZE_OPT)
    separate_arguments(unit_opts UNIX_COMMAND "${ZT_TEMPLATE_UNIT_SANITIZE_OPT}")
    set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS "${unit_opts}")
  endif()
endfunction()
