# The code blocks of README.md, compiled and run: the README's code is the
# code the test build checks.
#
# Every block fenced as ```cpp is extracted when CMake configures (again
# whenever README.md changes). A block whose opening line names a file
# (```cpp example_util.h) is written under that name beside the others and
# serves as a header they include; every other block is a program of its
# own, readme_snippet_<n>.cpp (n counting the programs from 1), built
# against the library and run as the test readme_snippet_<n> (label
# "readme"). Each program starts with a #line directive, so that compiler
# messages name README.md and its line.

set(ZT_README ${PROJECT_SOURCE_DIR}/README.md)
set(ZT_README_DIR ${CMAKE_CURRENT_BINARY_DIR}/readme)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZT_README})

# Writes `content` to `path` only when it differs, so that an unchanged block
# is not rebuilt after a README edit elsewhere.
function(zt_readme_write path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

file(READ ${ZT_README} rest)
file(MAKE_DIRECTORY ${ZT_README_DIR})
set(fence "```")
set(line 1)  # README line of the first character of `rest`
set(programs 0)
while(TRUE)
  string(FIND "${rest}" "\n${fence}cpp" open)
  if(open EQUAL -1)
    break()
  endif()
  # Skip to the opening line; count the lines passed.
  math(EXPR skip "${open} + 1")
  string(SUBSTRING "${rest}" 0 ${skip} passed)
  string(REGEX MATCHALL "\n" newlines "${passed}")
  list(LENGTH newlines n)
  math(EXPR line "${line} + ${n}")
  string(SUBSTRING "${rest}" ${skip} -1 rest)
  # The opening line: ```cpp, optionally followed by a file name.
  string(FIND "${rest}" "\n" eol)
  string(SUBSTRING "${rest}" 0 ${eol} opening)
  string(REGEX REPLACE "^${fence}cpp[ \t]*" "" name "${opening}")
  math(EXPR body "${eol} + 1")
  string(SUBSTRING "${rest}" ${body} -1 rest)
  math(EXPR line "${line} + 1")
  # The block runs to the closing fence at the start of a line.
  string(FIND "${rest}" "\n${fence}" close)
  if(close EQUAL -1)
    message(FATAL_ERROR "README.md: the code block opened at line ${line} is not closed")
  endif()
  math(EXPR codeLength "${close} + 1")
  string(SUBSTRING "${rest}" 0 ${codeLength} code)
  if(NOT name STREQUAL "")
    zt_readme_write(${ZT_README_DIR}/${name} "${code}")
  else()
    math(EXPR programs "${programs} + 1")
    set(target readme_snippet_${programs})
    zt_readme_write(${ZT_README_DIR}/${target}.cpp "#line ${line} \"${ZT_README}\"\n${code}")
    add_executable(${target} ${ZT_README_DIR}/${target}.cpp)
    target_include_directories(${target} PRIVATE ${ZT_README_DIR})
    target_link_libraries(${target} PRIVATE ztpix)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "readme")
  endif()
  string(REGEX MATCHALL "\n" newlines "${code}")
  list(LENGTH newlines n)
  math(EXPR line "${line} + ${n}")
  math(EXPR skip "${codeLength}")
  string(SUBSTRING "${rest}" ${skip} -1 rest)
endwhile()
if(programs EQUAL 0)
  message(FATAL_ERROR "README.md: no cpp code blocks found")
endif()
