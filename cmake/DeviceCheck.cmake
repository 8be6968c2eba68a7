# Compile check of the kernels for a real GPU target (ZT_DEVICE_CHECK=ON).
#
# Every C++ source of the ztpix target, generated instance sources included,
# is compiled by the HIP compiler (hipcc) for ZT_DEVICE_ARCH, device side
# only, with relocatable device code (a device variable is shared between
# translation units). Each resulting bitcode, already optimised, is compiled
# on to a device object (-O1: the instruction selection and register
# allocation of every kernel run, for half the time of -O3), and the objects
# are linked together, so that every device symbol used across translation
# units must resolve. Nothing runs on a GPU: the library built and tested
# here runs on the CPU stand-in of platform/.
#
# Targets:
#   device-check      every source but those ZT_DEVICE_CHECK_SKIP leaves out
#   device-check-all  every source
#
# ZT_DEVICE_CHECK_SKIP and ZT_DEVICE_CHECK_KEEP are lists of regular
# expressions on source paths (relative to the source or build directory);
# sources that match a SKIP expression, no KEEP expression and are not in the
# instance-unit subset below are left out of
# device-check only. They keep the CI step within its time budget: of the
# generated instance units (each holds one slice of a kernel template for
# every destination value, so every destination layout) device-check
# compiles the subset zt_add_instance_units picks from the axis lists
# (global property ZT_DEVICE_CHECK_UNITS, cmake/ZtInstanceUnits.cmake):
# every blend, class format and sampler once or more, e.g. blit units
# <class>_<sampler>_<blend> and overlay units <class>_<blend>. Every other
# source, all kernel source files included, is compiled by both targets;
# device-check-all compiles every unit.

find_program(ZT_HIPCC hipcc REQUIRED)
find_program(ZT_DEVICE_CLANG NAMES clang-15 clang HINTS /usr/lib/llvm-15/bin REQUIRED)
set(ZT_DEVICE_ARCH "gfx90a" CACHE STRING "GPU target of the device compile check")
set(ZT_DEVICE_CHECK_SKIP
  "^instance_units/"
  CACHE STRING "Regular expressions of sources left out of device-check (not device-check-all)")
set(ZT_DEVICE_CHECK_KEEP ""
  CACHE STRING "Regular expressions of sources device-check compiles although a SKIP expression matches")
get_property(_zt_dc_cover GLOBAL PROPERTY ZT_DEVICE_CHECK_UNITS)

set(_zt_dc_dir ${CMAKE_BINARY_DIR}/device-objects)
file(MAKE_DIRECTORY ${_zt_dc_dir})
# The same floating-point rules as the host build, so that device code
# computes what the stand-in computes.
set(_zt_dc_flags -x hip --offload-arch=${ZT_DEVICE_ARCH} --cuda-device-only -fgpu-rdc -std=c++17 -O3
  -ffp-contract=off -fno-fast-math -Wno-unused-command-line-argument
  # The instance tables are declared in headers and defined by the units.
  -Wno-undefined-var-template)
set(_zt_dc_includes
  "-I$<JOIN:$<TARGET_PROPERTY:ztpix,INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
  "-I$<JOIN:$<TARGET_PROPERTY:ztruntime,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
set(_zt_dc_defines "$<$<BOOL:$<TARGET_PROPERTY:ztpix,COMPILE_DEFINITIONS>>:-D$<JOIN:$<TARGET_PROPERTY:ztpix,COMPILE_DEFINITIONS>,$<SEMICOLON>-D>>")

get_target_property(_zt_dc_sources ztpix SOURCES)
get_target_property(_zt_dc_source_dir ztpix SOURCE_DIR)
get_target_property(_zt_dc_binary_dir ztpix BINARY_DIR)

set(_zt_dc_all_objects)
set(_zt_dc_subset_objects)
foreach(src IN LISTS _zt_dc_sources)
  if(NOT src MATCHES "\\.(cpp|cc|cxx|cu)$")
    continue()
  endif()
  get_source_file_property(_generated ${src} TARGET_DIRECTORY ztpix GENERATED)
  if(IS_ABSOLUTE ${src})
    set(path ${src})
  elseif(_generated)
    set(path ${_zt_dc_binary_dir}/${src})
  else()
    set(path ${_zt_dc_source_dir}/${src})
  endif()
  if(path MATCHES "^${CMAKE_BINARY_DIR}/")
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${path})
  else()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
  endif()
  string(MAKE_C_IDENTIFIER ${rel} name)
  set(bc ${_zt_dc_dir}/${name}.bc)
  set(obj ${_zt_dc_dir}/${name}.o)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${ZT_HIPCC} ${_zt_dc_flags} ${_zt_dc_defines} ${_zt_dc_includes} -MD -MF ${bc}.d -MT ${obj} -c ${path} -o ${bc}
    COMMAND ${ZT_DEVICE_CLANG} --target=amdgcn-amd-amdhsa -mcpu=${ZT_DEVICE_ARCH} -nogpulib -O1 -x ir -c ${bc} -o ${obj}
    BYPRODUCTS ${bc}
    DEPENDS ${path}
    DEPFILE ${bc}.d
    COMMENT "Device compile (${ZT_DEVICE_ARCH}) ${rel}"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  list(APPEND _zt_dc_all_objects ${obj})
  set(_skip FALSE)
  foreach(re IN LISTS ZT_DEVICE_CHECK_SKIP)
    if(rel MATCHES "${re}")
      set(_skip TRUE)
    endif()
  endforeach()
  foreach(re IN LISTS ZT_DEVICE_CHECK_KEEP)
    if(rel MATCHES "${re}")
      set(_skip FALSE)
    endif()
  endforeach()
  if(path IN_LIST _zt_dc_cover)
    set(_skip FALSE)
  endif()
  if(NOT _skip)
    list(APPEND _zt_dc_subset_objects ${obj})
  endif()
endforeach()

# Links a list of device objects; undefined device symbols fail the link.
function(_zt_device_link target image)
  add_custom_command(OUTPUT ${image}
    COMMAND ${ZT_DEVICE_CLANG} --target=amdgcn-amd-amdhsa -mcpu=${ZT_DEVICE_ARCH} -nostdlib -fuse-ld=lld
      -Wl,--no-undefined ${ARGN} -o ${image}
    DEPENDS ${ARGN}
    COMMENT "Device link (${ZT_DEVICE_ARCH}) ${target}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${image})
endfunction()

_zt_device_link(device-check-all ${_zt_dc_dir}/ztpix-all.${ZT_DEVICE_ARCH}.out ${_zt_dc_all_objects})
_zt_device_link(device-check ${_zt_dc_dir}/ztpix.${ZT_DEVICE_ARCH}.out ${_zt_dc_subset_objects})
