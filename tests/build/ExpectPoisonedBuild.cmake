# Builds a target that must not compile, and passes only when the compiler stopped it at a
# poisoned export macro of Qt Gui or Qt Widgets. A build that succeeds, or fails for any
# other reason (a missing header, a typo in the probe), fails: the guard has not been shown
# to work then.
#   cmake -DBUILD_DIR=<build tree> -DTARGET=<probe target> -P ExpectPoisonedBuild.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(poisoned [[attempt to use poisoned .(Q_WIDGETS_EXPORT|Q_GUI_EXPORT).]])
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, so a core file can use widgets:\n${output}")
elseif(NOT output MATCHES "${poisoned}")
  message(FATAL_ERROR "${TARGET} failed to build, but not at a poisoned Gui or Widgets macro:\n${output}")
endif()
message(STATUS "${TARGET} stopped as it should: ${CMAKE_MATCH_0}")
