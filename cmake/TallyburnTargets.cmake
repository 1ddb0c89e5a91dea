# Shared compile settings and the two kinds of library the program is made of.
#
# Core libraries (everything outside ui/ folders and src/app) may use Qt Core, Network,
# Sql and DBus only. Besides not linking Qt Widgets or Gui, every core source is compiled
# with core_guard.h forced in front, which poisons the export macros of QtGui and
# QtWidgets: including any of their headers, even by full path, stops the build.

add_library(tallyburn_settings INTERFACE)
target_compile_options(tallyburn_settings INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(tallyburn_settings INTERFACE
  QT_NO_FOREACH
  TALLYBURN_VERSION="${PROJECT_VERSION}"
  TALLYBURN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TALLYBURN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TALLYBURN_VERSION_PATCH=${PROJECT_VERSION_PATCH})
if(TALLYBURN_WERROR)
  target_compile_options(tallyburn_settings INTERFACE -Werror)
endif()
if(TALLYBURN_SANITIZE)
  target_compile_options(tallyburn_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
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
  endforeach()
endfunction()
