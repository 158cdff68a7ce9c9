# vantoro_add_test(<name> SOURCES <files...> LIBS <targets...> [WINDOW] [SOUND] [TIMEOUT <s>])
#
# Registers a QtTest executable with CTest. By default the test runs headless
# (QT_QPA_PLATFORM=offscreen) and sees no sound server, so it behaves as on a
# machine without an audio device. WINDOW tests need a real X display with a
# window manager; SOUND tests need the user-mode PulseAudio that
# scripts/run-tests.sh starts (PULSE_SERVER points at it), whose default sink
# is the null sink "vantoro_null": a test records what the program played from
# its monitor source "vantoro_null.monitor" (tests/audio/monitorrecorder.h).
# Both are labelled so that ctest -L/-LE can pick them,
# and each kind runs one at a time under ctest -j: sound tests record the one
# null sink, window tests share the screen and its focus. Every headless test
# is a dependency of the target vantoro_headless_tests.
function(vantoro_add_test name)
  cmake_parse_arguments(T "WINDOW;SOUND" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "QT_LOGGING_RULES=qt.multimedia*=false")
  set(labels "")
  if(T_WINDOW)
    set(env "QT_QPA_PLATFORM=xcb")
    list(APPEND labels window)
  endif()
  if(T_SOUND)
    list(APPEND labels sound)
  else()
    # No sound server: beeps and speech must stay silent without errors.
    list(APPEND env "PULSE_SERVER=unix:/nonexistent/vantoro-no-sound")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" RESOURCE_LOCK "${labels}")
  else()
    # One target builds every headless test at once (the sanitizer build
    # builds only these; naming them one by one builds them one after another).
    if(NOT TARGET vantoro_headless_tests)
      add_custom_target(vantoro_headless_tests)
    endif()
    add_dependencies(vantoro_headless_tests ${name})
  endif()
endfunction()
