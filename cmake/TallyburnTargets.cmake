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
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -include ${TALLYBURN_CORE_GUARD})
  target_link_libraries(${name} PUBLIC tallyburn_settings ${ARG_LIBS})
endfunction()

# tallyburn_ui_library(<name> SOURCES ... [LIBS ...]) -- windows of one subsystem
function(tallyburn_ui_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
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
