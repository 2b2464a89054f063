# One version for the whole project: the latest tag (v-prefix stripped) of the checkout, else the
# project version. Commits after the tag count in: "1.2.0+3.gabc1234" (a valid Debian version that
# sorts after 1.2.0). The four numbers for Windows' VERSIONINFO are major, minor, patch and the
# commits after the tag.
set(TARNWICK_VERSION "${PROJECT_VERSION}")
set(TARNWICK_VERSION_NUMBERS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --match "v[0-9]*"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE describe_result ERROR_QUIET)
  if(describe_result EQUAL 0)
    if(described MATCHES "^v([0-9]+)\\.([0-9]+)(\\.([0-9]+))?(-([0-9]+)-g([0-9a-f]+))?$")
      set(patch "${CMAKE_MATCH_4}")
      if(patch STREQUAL "")
        set(patch 0)
      endif()
      set(after "${CMAKE_MATCH_6}")
      if(after STREQUAL "")
        set(after 0)
      endif()
      set(TARNWICK_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${patch}")
      if(NOT after EQUAL 0)
        string(APPEND TARNWICK_VERSION "+${after}.g${CMAKE_MATCH_7}")
      endif()
      set(TARNWICK_VERSION_NUMBERS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${patch} ${after})
    else()
      message(FATAL_ERROR "The tag '${described}' is not a version (vMAJOR.MINOR[.PATCH])")
    endif()
  endif()
  # A new tag or commit configures again, so the version never goes stale.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir --git-common-dir
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" git_dirs "${git_dirs}")
  foreach(git_dir IN LISTS git_dirs)
    cmake_path(ABSOLUTE_PATH git_dir BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    foreach(ref_file HEAD packed-refs)
      if(EXISTS "${git_dir}/${ref_file}")
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/${ref_file}")
      endif()
    endforeach()
    if(IS_DIRECTORY "${git_dir}/refs/tags")
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/refs/tags")
    endif()
  endforeach()
endif()
list(GET TARNWICK_VERSION_NUMBERS 0 TARNWICK_VERSION_MAJOR)
list(GET TARNWICK_VERSION_NUMBERS 1 TARNWICK_VERSION_MINOR)
list(GET TARNWICK_VERSION_NUMBERS 2 TARNWICK_VERSION_PATCH)
list(GET TARNWICK_VERSION_NUMBERS 3 TARNWICK_VERSION_TWEAK)
foreach(number IN LISTS TARNWICK_VERSION_NUMBERS)
  if(number GREATER 65535)
    message(FATAL_ERROR "Version ${TARNWICK_VERSION}: each number must fit in 16 bits for Windows")
  endif()
endforeach()
# SANE's version code has one 16-bit build number for the backend: major, minor and patch as
# decimal digits (1.4.2 = 10402), so that `scanimage -V' shows "backend version 1.0.10402".
math(EXPR TARNWICK_SANE_BUILD "${TARNWICK_VERSION_MAJOR} * 10000 + ${TARNWICK_VERSION_MINOR} * 100 + ${TARNWICK_VERSION_PATCH}")
if(TARNWICK_VERSION_MINOR GREATER 99 OR TARNWICK_VERSION_PATCH GREATER 99 OR TARNWICK_SANE_BUILD GREATER 65535)
  message(FATAL_ERROR "Version ${TARNWICK_VERSION} does not fit SANE's build number (minor and patch below 100, major below 6)")
endif()
message(STATUS "Tarnwick version ${TARNWICK_VERSION}")
# The release's date (MM/DD/YYYY, as a Windows INF's DriverVer writes it): the last commit's,
# else today's (or SOURCE_DATE_EPOCH's), so that one checkout always builds the same files.
set(TARNWICK_RELEASE_DATE "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd --date=format:%m/%d/%Y
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE TARNWICK_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT TARNWICK_RELEASE_DATE MATCHES "^[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]$")
  string(TIMESTAMP TARNWICK_RELEASE_DATE "%m/%d/%Y" UTC)
endif()

# A Windows version resource for TARGET (file and product version, DESCRIPTION, product name
# Tarnwick). Nothing on other systems.
function(tarnwick_version_resource target description)
  set_target_properties(${target} PROPERTIES TARNWICK_FILE_DESCRIPTION "${description}")
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(TARNWICK_FILE_TYPE VFT_APP)
  else()
    set(TARNWICK_FILE_TYPE VFT_DLL)
  endif()
  set(TARNWICK_FILE_DESCRIPTION "${description}")
  set(TARNWICK_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in @ONLY)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc
    INPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in)
  # Apart from the C++ target: its compiler warning flags mean nothing to windres.
  add_library(${target}_version OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version>)
endfunction()

# For scripts that name release files (scripts/release.sh).
file(WRITE ${CMAKE_BINARY_DIR}/tarnwick-version.txt "${TARNWICK_VERSION}\n")
