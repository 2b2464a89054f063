# tarnscan.exe -d usb under Wine: the WinUSB tessport.dll in the folder usb beside tarnscan.exe
# answers, loaded for the tarnwick.dll beside it. Wine has no USB scanner: that port says none is
# configured, and tarnwick.dll, which on Windows refuses to load without a ready port, is not
# loaded (tarnscan's "cannot load the driver" code).
# -DWINE_RUN=cmake/wine-run.sh -DTARNSCAN=path/tarnscan.exe -DDRIVER_MISSING=exit code
unset(ENV{TESSPORT_USB})
# That refusal is the program's answer, not a run that Wine cut short: no second run.
set(ENV{TARNWICK_WINE_EXPECTED_STATUS} ${DRIVER_MISSING})
execute_process(
  COMMAND sh ${WINE_RUN} ${TARNSCAN} -d usb --info
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(err "${out}${err}")
message("${err}")
if(result EQUAL 77)
  return()  # the message above says "skipped"
endif()
if(NOT err MATCHES "tessport \\(usb\\): no USB scanner configured: [^\n]*\\\\usb\\\\tessport\\.conf")
  message(FATAL_ERROR "the WinUSB port library in the folder usb did not answer")
endif()
if(NOT result EQUAL DRIVER_MISSING)
  message(FATAL_ERROR "tarnscan.exe exited with ${result}, not ${DRIVER_MISSING}")
endif()
