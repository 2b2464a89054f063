# Scans one small page with tarnscan.exe under Wine and checks the PNM it wrote.
# -DWINE_RUN=cmake/wine-run.sh -DTARNSCAN=path/tarnscan.exe -DOUTPUT=page.pnm
file(REMOVE ${OUTPUT})
execute_process(
  COMMAND sh ${WINE_RUN} ${TARNSCAN} -d esc-b8 --mode Gray --resolution 50 -x 20 -y 10 -o ${OUTPUT}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${err}")
if(result EQUAL 77)
  return()  # the message above says "skipped"
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tarnscan.exe exited with ${result}")
endif()
# 20 x 10 mm at 50 dpi: 39 x 20 grey pixels.
set(header "P5\n# 50 dpi\n39 20\n255\n")
file(READ ${OUTPUT} start LIMIT 22)
if(NOT start STREQUAL header)
  message(FATAL_ERROR "unexpected PNM header: '${start}'")
endif()
file(SIZE ${OUTPUT} size)
string(LENGTH "${header}" header_length)
math(EXPR expected "${header_length} + 39 * 20")
if(NOT size EQUAL expected)
  message(FATAL_ERROR "the page has ${size} bytes, expected ${expected}")
endif()
