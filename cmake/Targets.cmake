# Helpers shared by the subdirectories: what differs between the linux and the win32 target.
if(WIN32)
  set(TARNWICK_PLATFORM win32)
else()
  set(TARNWICK_PLATFORM posix)
endif()

# A port library (libtessport.so / tessport.dll) built from SOURCES into its own directory,
# so that several port libraries can coexist in one build tree.
function(tarnwick_add_port_library target output_dir)
  add_library(${target} SHARED ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${target} PRIVATE tarnwick_warnings)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME tessport
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    RUNTIME_OUTPUT_DIRECTORY ${output_dir}
    ARCHIVE_OUTPUT_DIRECTORY ${output_dir})
  if(WIN32)
    # tessport.dll with undecorated __stdcall names, as the driver looks them up.
    set_target_properties(${target} PROPERTIES PREFIX "")
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
endfunction()

# A test executable. On win32 each executable is one CTest test run under Wine (Wine starts
# once per executable); on linux too, so both targets report alike.
function(tarnwick_add_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest_main tarnwick_warnings ${ARG_LIBRARIES})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY $<TARGET_FILE_DIR:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77
      ENVIRONMENT "TARNWICK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
  endif()
endfunction()
