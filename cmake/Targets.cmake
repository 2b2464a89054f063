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

if(WIN32)
  enable_language(RC)
endif()

# A resource script compiled apart from the C++ targets (the compiler warning flags mean nothing
# to windres), as an object library. The scripts are UTF-8 (Japanese texts). DEPENDS: the files
# the script includes.
function(tarnwick_add_resources target script)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  add_library(${target} OBJECT ${script})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_source_files_properties(${script} PROPERTIES COMPILE_OPTIONS "-c;65001" OBJECT_DEPENDS "${ARG_DEPENDS}")
endfunction()

# A win32 test executable that opens windows, run under Wine: it needs an X display, and runs in
# a Japanese session so that the resources show as in Japan.
function(tarnwick_add_window_test name)
  add_test(NAME ${name}
    COMMAND xvfb-run -a -s "-screen 0 1024x768x24"
      env LANG=ja_JP.UTF-8 sh ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh $<TARGET_FILE:${name}> --gtest_brief=1
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 3000
    ENVIRONMENT "TARNWICK_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;TARNWICK_WINE_WINDOWS=1")
endfunction()

# A win32 program or library that loads the driver from its own folder: tarnwick.dll and, where
# this build has it, the simulator's tessport.dll (which the driver loads from its folder) copied
# beside it.
function(tarnwick_copy_driver_beside target)
  add_dependencies(${target} tarnwick)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tarnwick> $<TARGET_FILE_DIR:${target}>)
  if(TARGET tessport_sim)
    add_dependencies(${target} tessport_sim)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tessport_sim> $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()
