# Shared compile settings and the two kinds of library the program is made of.
#
# Core libraries (everything outside ui/ folders and src/app) may use Qt Core, Network,
# Sql and DBus only. Besides not linking Qt Widgets or Gui, every core source is compiled
# with core_guard.h forced in front, which poisons the export macros of QtGui and
# QtWidgets: including any of their headers, even by full path, stops the build.

add_library(tallyburn_settings INTERFACE)
target_compile_options(tallyburn_settings INTERFACE -Wall -Wextra -Wpedantic -Woverloaded-virtual -Wnon-virtual-dtor)
# Qt's strict string rules: no silent narrowing in a connect, one allocation for a chain of
# "+", and no guessing of an encoding when text and bytes meet. The program's own code takes
# no implicit QString from a char string at all; test and benchmark code (folders that set
# TALLYBURN_TEST_CODE) may still write a literal where a QString is wanted, which keeps the
# tables of test cases readable, but not a char pointer or a QByteArray.
define_property(TARGET PROPERTY TALLYBURN_TEST_CODE INHERITED
  BRIEF_DOCS "Test or benchmark code: string literals convert to QString"
  FULL_DOCS "Set on the tests and bench directories; read by tallyburn_settings.")
target_compile_definitions(tallyburn_settings INTERFACE
  QT_NO_FOREACH
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  $<IF:$<BOOL:$<TARGET_PROPERTY:TALLYBURN_TEST_CODE>>,QT_RESTRICTED_CAST_FROM_ASCII,QT_NO_CAST_FROM_ASCII>
  TALLYBURN_VERSION="${PROJECT_VERSION}"
  TALLYBURN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TALLYBURN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TALLYBURN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
# Qt 6.7 can refuse a connect to a lambda without a context object, which would outlive
# the receiver it captures.
if(Qt6_VERSION VERSION_GREATER_EQUAL 6.7)
  target_compile_definitions(tallyburn_settings INTERFACE QT_NO_CONTEXTLESS_CONNECT)
endif()
if(TALLYBURN_WERROR)
  target_compile_options(tallyburn_settings INTERFACE -Werror)
endif()
if(TALLYBURN_SANITIZE)
  target_compile_options(tallyburn_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tallyburn_settings INTERFACE -fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for libFuzzer's coverage and for the sanitizers;
# only the fuzz targets themselves link the fuzzer's main (fuzz/CMakeLists.txt).
if(TALLYBURN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TALLYBURN_FUZZ needs clang (CXX=clang++); scripts/fuzz.sh sets it up")
  endif()
  target_compile_options(tallyburn_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tallyburn_settings INTERFACE -fsanitize=address,undefined)
endif()

set(TALLYBURN_CORE_GUARD "${CMAKE_SOURCE_DIR}/cmake/core_guard.h")

# tallyburn_core_library(<name> SOURCES ... [LIBS ...])
function(tallyburn_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "Widgets|Gui")
      message(FATAL_ERROR "core library ${name} must not link ${lib}")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TALLYBURN_CORE_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY TALLYBURN_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -include ${TALLYBURN_CORE_GUARD})
  target_link_libraries(${name} PUBLIC tallyburn_settings ${ARG_LIBS})
endfunction()

# tallyburn_ui_library(<name> SOURCES ... [LIBS ...]) -- windows of one subsystem
function(tallyburn_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TALLYBURN_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC tallyburn_settings Qt6::Widgets ${ARG_LIBS})
endfunction()

# Called once everything is defined: walks the link libraries of every core library,
# transitively, and stops the configuration if Qt Widgets or Qt Gui turns up anywhere.
function(_tallyburn_collect_links target out)
  set(seen ${${out}})
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(NOT lib OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        list(APPEND seen ${aliased})
        _tallyburn_collect_links(${aliased} seen)
      else()
        _tallyburn_collect_links(${lib} seen)
      endif()
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tallyburn_check_core_layering)
  get_property(core GLOBAL PROPERTY TALLYBURN_CORE_LIBRARIES)
  foreach(target IN LISTS core)
    set(links "")
    _tallyburn_collect_links(${target} links)
    foreach(lib IN LISTS links)
      if(lib MATCHES "Widgets|Qt6::Gui|Qt6Gui|^Qt::Gui")
        message(FATAL_ERROR "core library ${target} reaches ${lib}; only ui/ libraries and the app may use widgets")
      endif()
    endforeach()
  endforeach()
endfunction()

# The order of the layers is written once, in docs/architecture.md, between the markers
# "layers:begin" and "layers:end": one layer a line, its library's name without
# "tallyburn_" first, the highest layer on top. Every library must have its place there, and
# may link only libraries of layers below its own, so no subsystem reaches one above it.
function(_tallyburn_layer_order out)
  file(READ "${CMAKE_SOURCE_DIR}/docs/architecture.md" doc)
  string(FIND "${doc}" "layers:begin" begin)
  string(FIND "${doc}" "layers:end" end)
  if(begin LESS 0 OR end LESS begin)
    message(FATAL_ERROR "docs/architecture.md has no layers:begin ... layers:end block")
  endif()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${doc}" ${begin} ${length} block)
  string(REPLACE "\n" ";" lines "${block}")
  set(order "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z_]+)( |$)")
      list(PREPEND order ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${order} PARENT_SCOPE)
endfunction()

function(tallyburn_check_layers)
  _tallyburn_layer_order(order)
  get_property(libraries GLOBAL PROPERTY TALLYBURN_LIBRARIES)
  # The folder of each library, for the includes below.
  foreach(target IN LISTS libraries)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/src" "${dir}")
    set(_library_of_${folder} ${target})
  endforeach()
  foreach(target IN LISTS libraries)
    string(REGEX REPLACE "^tallyburn_" "" layer ${target})
    list(FIND order ${layer} rank)
    if(rank LESS 0)
      message(FATAL_ERROR "library ${target} has no layer in docs/architecture.md")
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(lib IN LISTS links)
      if(lib IN_LIST libraries)
        string(REGEX REPLACE "^tallyburn_" "" other ${lib})
        list(FIND order ${other} otherRank)
        if(NOT otherRank LESS rank)
          message(FATAL_ERROR "${target} (layer ${layer}) links ${lib}, which is not below it in docs/architecture.md")
        endif()
      endif()
    endforeach()
    # A header of a higher layer is as much a dependency as a link to it.
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      file(STRINGS "${source}" includes REGEX "^#include \"[a-z_/]+/[A-Za-z0-9_]+\\.h\"")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"(.+)/[A-Za-z0-9_]+\\.h\".*" "\\1" folder "${line}")
        set(lib "${_library_of_${folder}}")
        if(NOT lib OR lib STREQUAL target)
          continue()
        endif()
        string(REGEX REPLACE "^tallyburn_" "" other ${lib})
        list(FIND order ${other} otherRank)
        if(NOT otherRank LESS rank)
          message(FATAL_ERROR "${source} (layer ${layer}) includes a header of ${lib}, which is not below it in docs/architecture.md")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
