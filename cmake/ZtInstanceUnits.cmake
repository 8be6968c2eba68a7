# Spreads the instances of a kernel template family over translation units
# that compile in parallel. One source (the unit template) is compiled once
# per combination of the given axes; each generated unit defines one macro
# per axis and includes the template, which instantiates its slice of the
# family.
#
# The axes are the X-macro lists of inc/internal/common/zt_z2i_axes.h, read here by
# name, so that a value is added to the C++ tables, the units and the
# device-check subset in that one place:
#
#   zt_add_instance_units(<target> <unit template> <unit name>
#                         AXES CLASS=ZT_AXIS_CLASS_FORMATS BLEND=ZT_AXIS_BLENDS ...)
#
# gives one unit per element of the cartesian product of the lists, named
# <unit name>_<entry>_<entry>... in the build tree (e.g.
# zt_z2i_overlay_instances_NV12_SrcOver.cpp), defining ZT_UNIT_CLASS,
# ZT_UNIT_BLEND, ... to the entry's name. Every unit also gets the
# destination axis, -1 then every format 0 to ztg2dFormatMax - 1:
# ZT_UNIT_DST_COUNT and the list ZT_UNIT_EACH_DST(X). Units are rewritten
# only when their text changes.
#
# Each call adds to the global property ZT_DEVICE_CHECK_UNITS the units
# `make device-check` compiles (cmake/DeviceCheck.cmake): a cover of the
# axes, unit i taking entry i modulo the length of each list, for i below the
# longest list's length, so that every entry of every axis is compiled once
# or more.
#
# ZT_TEMPLATE_UNIT_SANITIZE_OPT: flags added to the units in sanitizer builds
# (after the sanitizer flags, so they win). The default, -O0 -g1, compiles a
# unit in well under half the time of -O1 -g, keeps every unit instrumented
# and keeps functions, file and line numbers in sanitizer reports. Empty
# keeps the build's own -O1. Units built with -O0 bind and run as any other
# (see test_object_kernels.cpp).
set(ZT_TEMPLATE_UNIT_SANITIZE_OPT "-O0 -g1" CACHE STRING
    "Flags of the generated kernel instance units in sanitizer builds")

set(ZT_AXES_HEADER "${CMAKE_CURRENT_LIST_DIR}/../inc/internal/common/zt_z2i_axes.h")
set(ZT_FORMATS_HEADER "${CMAKE_CURRENT_LIST_DIR}/../inc/export/zt_z2i_types.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZT_AXES_HEADER}" "${ZT_FORMATS_HEADER}")

# The entry names of the X-macro list <macro> (one #define line) of the axes
# header.
function(zt_axis_names out macro)
  file(STRINGS "${ZT_AXES_HEADER}" lines REGEX "^#define ${macro}\\(X\\) ")
  list(LENGTH lines found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "zt_axis_names: no one-line list ${macro}(X) in ${ZT_AXES_HEADER}")
  endif()
  string(REGEX REPLACE "^#define ${macro}\\(X\\) " "" body "${lines}")
  string(REGEX MATCHALL "X\\([A-Za-z0-9_]+\\)" entries "${body}")
  set(names "")
  foreach(e IN LISTS entries)
    string(REGEX REPLACE "^X\\((.*)\\)$" "\\1" n "${e}")
    list(APPEND names "${n}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "zt_axis_names: ${macro} lists no X(name)")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The number of pixel formats, ztg2dFormatMax of the public header.
function(zt_format_count out)
  file(STRINGS "${ZT_FORMATS_HEADER}" line REGEX "^ *ztg2dFormatMax *= *[0-9]+")
  string(REGEX REPLACE "^.*= *([0-9]+).*$" "\\1" count "${line}")
  if(NOT count)
    message(FATAL_ERROR "zt_format_count: no ztg2dFormatMax in ${ZT_FORMATS_HEADER}")
  endif()
  set(${out} "${count}" PARENT_SCOPE)
endfunction()

function(zt_add_instance_units target unit_template unit_name)
  cmake_parse_arguments(ARG "" "" "AXES" ${ARGN})
  get_filename_component(template_path "${unit_template}" ABSOLUTE)

  # The destination axis, common to every unit.
  zt_format_count(formats)
  math(EXPR last "${formats} - 1")
  set(each_dst "X(-1)")
  foreach(f RANGE 0 ${last})
    string(APPEND each_dst " X(${f})")
  endforeach()
  math(EXPR dst_count "${formats} + 1")

  # Each axis: its macro and its entries; combos are lists of entry indices.
  set(macros "")
  set(axis_count 0)
  set(longest 0)
  set(combos "")
  foreach(axis IN LISTS ARG_AXES)
    if(NOT axis MATCHES "^([A-Z0-9_]+)=([A-Z0-9_]+)$")
      message(FATAL_ERROR "zt_add_instance_units: axis '${axis}' is not NAME=LIST")
    endif()
    set(macro "ZT_UNIT_${CMAKE_MATCH_1}")
    zt_axis_names(names ${CMAKE_MATCH_2})
    set(names_${axis_count} "${names}")
    list(LENGTH names n)
    if(n GREATER longest)
      set(longest ${n})
    endif()
    list(APPEND macros "${macro}")
    math(EXPR top "${n} - 1")
    set(next "")
    foreach(v RANGE 0 ${top})
      if(axis_count EQUAL 0)
        list(APPEND next "${v}")
      else()
        foreach(c IN LISTS combos)
          list(APPEND next "${c}|${v}")
        endforeach()
      endif()
    endforeach()
    set(combos "${next}")
    math(EXPR axis_count "${axis_count} + 1")
  endforeach()
  math(EXPR last_axis "${axis_count} - 1")

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/instance_units")
  set(units "")
  set(checked "")
  foreach(c IN LISTS combos)
    string(REPLACE "|" ";" picks "${c}")
    set(text "// Generated: one unit of kernel instances.\n")
    set(suffix "")
    foreach(k RANGE 0 ${last_axis})
      list(GET picks ${k} v)
      list(GET names_${k} ${v} name)
      list(GET macros ${k} macro)
      string(APPEND text "#define ${macro} ${name}\n")
      string(APPEND suffix "_${name}")
    endforeach()
    # In the device-check cover: unit i (i below the longest list's length)
    # takes entry i modulo each list's length.
    set(in_cover FALSE)
    math(EXPR top_i "${longest} - 1")
    foreach(i RANGE 0 ${top_i})
      set(match TRUE)
      foreach(k RANGE 0 ${last_axis})
        list(GET picks ${k} v)
        list(LENGTH names_${k} n)
        math(EXPR want "${i} % ${n}")
        if(NOT v EQUAL want)
          set(match FALSE)
        endif()
      endforeach()
      if(match)
        set(in_cover TRUE)
        break()
      endif()
    endforeach()
    string(APPEND text "#define ZT_UNIT_DST_COUNT ${dst_count}\n")
    string(APPEND text "#define ZT_UNIT_EACH_DST(X) ${each_dst}\n")
    string(APPEND text "#include \"${template_path}\"\n")
    set(unit "${dir}/${unit_name}${suffix}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${text}" @ONLY)
    list(APPEND units "${unit}")
    if(in_cover)
      list(APPEND checked "${unit}")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${units})
  set_property(GLOBAL APPEND PROPERTY ZT_DEVICE_CHECK_UNITS ${checked})
  if(ZT_SANITIZE AND ZT_TEMPLATE_UNIT_SANITIZE_OPT)
    separate_arguments(unit_opts UNIX_COMMAND "${ZT_TEMPLATE_UNIT_SANITIZE_OPT}")
    set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS "${unit_opts}")
  endif()
endfunction()
