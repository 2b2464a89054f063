# Where an install puts the driver and the port libraries that tarnscan and the SANE backend load:
# <libdir>/tarnwick holds the driver and the simulator, <libdir>/tarnwick/usb the USB port library
# (both port libraries are libtessport.so).
include(GNUInstallDirs)

# RESULT: the folder the cache variable NAME gives, else DEFAULT. The cache holds it empty, so
# that a default follows an install prefix given later.
function(tarnwick_install_dir result name default doc)
  set(${name} "" CACHE PATH "${doc}")
  if(${name})
    set(${result} "${${name}}" PARENT_SCOPE)
  else()
    set(${result} "${default}" PARENT_SCOPE)
  endif()
endfunction()

tarnwick_install_dir(tarnwick_library_dir TARNWICK_LIBRARY_DIR "${CMAKE_INSTALL_LIBDIR}/tarnwick"
  "Where the driver and the simulator go (default <libdir>/tarnwick)")
set(tarnwick_usb_library_dir "${tarnwick_library_dir}/usb")
cmake_path(ABSOLUTE_PATH tarnwick_library_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE tarnwick_library_full_dir)
cmake_path(ABSOLUTE_PATH tarnwick_usb_library_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE tarnwick_usb_library_full_dir)
# Off: programs load the libraries of their build tree (tests, running from the build). On (packages):
# tarnscan loads the installed ones.
option(TARNWICK_INSTALLED_DEFAULTS "tarnscan loads the installed driver and port libraries" OFF)
