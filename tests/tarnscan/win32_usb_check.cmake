# tarnscan.exe -d usb under Wine: the WinUSB tessport.dll, loaded by the tarnwick.dll beside it in
# the folder usb, answers (Wine has no USB scanner, so that port says none is configured) and
# tarnscan ends as for a scanner that is not ready.
# -DWINE_RUN=cmake/wine-run.sh -DTARNSCAN=path/tarnscan.exe -DNOT_READY=exit code
unset(ENV{TESSPORT_USB})
execute_process(
  COMMAND sh ${WINE_RUN} ${TARNSCAN} -d usb --info
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${err}")
if(result EQUAL 77)
  return()  # the message above says "skipped"
endif()
if(NOT err MATCHES "tessport \\(usb\\): no USB scanner configured")
  message(FATAL_ERROR "the WinUSB port library did not answer")
endif()
if(NOT result EQUAL NOT_READY)
  message(FATAL_ERROR "tarnscan.exe exited with ${result}, not ${NOT_READY} (scanner not ready)")
endif()
