# Where an install puts the driver and the port libraries that tarnscan and the SANE backend load:
# <libdir>/tarnwick holds the driver and the simulator, <libdir>/tarnwick/usb the USB port library
# (both port libraries are libtessport.so).
include(GNUInstallDirs)
set(TARNWICK_LIBRARY_DIR "" CACHE PATH "Where the driver and the simulator go (default <libdir>/tarnwick)")
set(tarnwick_library_dir "${TARNWICK_LIBRARY_DIR}")
if(NOT tarnwick_library_dir)
  set(tarnwick_library_dir "${CMAKE_INSTALL_LIBDIR}/tarnwick")
endif()
set(tarnwick_usb_library_dir "${tarnwick_library_dir}/usb")
cmake_path(ABSOLUTE_PATH tarnwick_library_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE tarnwick_library_full_dir)
cmake_path(ABSOLUTE_PATH tarnwick_usb_library_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE tarnwick_usb_library_full_dir)
# Off: programs load the libraries of their build tree (tests, running from the build). On (packages):
# tarnscan loads the installed ones.
option(TARNWICK_INSTALLED_DEFAULTS "tarnscan loads the installed driver and port libraries" OFF)
