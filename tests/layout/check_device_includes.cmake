# Fails when a kernel-side header includes host code: every header under
# inc/internal/device/ and inc/internal/common/ is read, with the library
# headers it includes, transitively; an include of a header under
# inc/internal/host/, or of one of the platform's host-only headers, fails
# the check naming the offender and the chain that led to it.
#
#   cmake -DINTERNAL_DIR=<source>/inc/internal -P check_device_includes.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT INTERNAL_DIR OR NOT IS_DIRECTORY "${INTERNAL_DIR}")
  message(FATAL_ERROR "INTERNAL_DIR must name inc/internal")
endif()

# Platform headers that only host code may include.
set(host_platform_headers ztlog.h zt_math_host.h)

set(failures "")

# Walks the includes of `header` (relative to INTERNAL_DIR); `chain` is how
# the walk got there.
function(walk header chain)
  get_property(seen GLOBAL PROPERTY zt_seen_${root_id})
  if(header IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY zt_seen_${root_id} "${header}")
  file(STRINGS "${INTERNAL_DIR}/${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    if(inc MATCHES "^host/" OR inc IN_LIST host_platform_headers)
      set_property(GLOBAL APPEND PROPERTY zt_failures "${chain} -> ${inc}")
    elseif(EXISTS "${INTERNAL_DIR}/${inc}")
      walk("${inc}" "${chain} -> ${inc}")
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE roots RELATIVE "${INTERNAL_DIR}" "${INTERNAL_DIR}/device/*.h" "${INTERNAL_DIR}/common/*.h")
list(SORT roots)
if(NOT roots)
  message(FATAL_ERROR "no device or common headers under ${INTERNAL_DIR}")
endif()
set(root_id 0)
foreach(root IN LISTS roots)
  math(EXPR root_id "${root_id} + 1")
  walk("${root}" "${root}")
endforeach()

get_property(failures GLOBAL PROPERTY zt_failures)
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "device headers include host headers:\n  ${text}")
endif()
list(LENGTH roots n)
message(STATUS "${n} device and common headers include no host header")
