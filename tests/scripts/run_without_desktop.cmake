# Runs scripts/run with every display variable taken away and checks what it says.
execute_process(
  COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${RUN}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 300)
set(expected "Tamberlo needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set); to look at it anyway, run: xvfb-run -a scripts/run\n")
if(status EQUAL 0)
  message(FATAL_ERROR "scripts/run succeeded without a display:\n${out}${err}")
endif()
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "scripts/run said:\n${err}\nexpected:\n${expected}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "scripts/run printed more than its one line (did it build?):\n${out}")
endif()
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "the advice names xvfb-run, which the install did not bring")
endif()
