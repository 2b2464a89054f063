# Runs PROGRAM --version (under WINE_RUN when given) and compares its output with EXPECTED.
# -DPROGRAM=path -DEXPECTED="tarnscan 1.2.3" [-DWINE_RUN=cmake/wine-run.sh]
if(WINE_RUN)
  set(command sh ${WINE_RUN} ${PROGRAM})
else()
  set(command ${PROGRAM})
endif()
execute_process(COMMAND ${command} --version RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${err}")
if(result EQUAL 77)
  return()  # the message above says "skipped"
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --version exited with ${result}")
endif()
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT out STREQUAL "${EXPECTED}\n")
  message(FATAL_ERROR "${PROGRAM} --version said '${out}', expected '${EXPECTED}'")
endif()
