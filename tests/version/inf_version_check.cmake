# The INF's DriverVer carries the release: its date (MM/DD/YYYY) and the four version numbers.
# -DINF=path -DDATE=MM/DD/YYYY -DNUMBERS=a.b.c.d
file(STRINGS "${INF}" lines REGEX "^DriverVer")
if(NOT lines MATCHES "^DriverVer *= *([^,]*),([0-9.]*)\r?$")
  message(FATAL_ERROR "${INF} has no DriverVer line of a date and a version: '${lines}'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL DATE OR NOT CMAKE_MATCH_2 STREQUAL NUMBERS)
  message(FATAL_ERROR "${INF}: DriverVer ${CMAKE_MATCH_1},${CMAKE_MATCH_2}, expected ${DATE},${NUMBERS}")
endif()
