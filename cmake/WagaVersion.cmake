# WAGA_VERSION: the project version, followed by where the sources stand in
# git when they come from a checkout ("0.1+g15a5cdd", "0.1+4.g15a5cdd" four
# commits after the tag v0.1, ".dirty" with uncommitted changes). It is also
# the Debian package version, so it keeps to the characters Debian allows and
# sorts after the plain project version.
set(WAGA_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} describe --tags --long --always --dirty=.dirty --match "v[0-9]*"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE describe OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0 AND NOT describe STREQUAL "")
    if(describe MATCHES "^v[^-]+-([0-9]+)-g([0-9a-f]+)(\\.dirty)?$")
      if(NOT CMAKE_MATCH_1 STREQUAL "0" OR CMAKE_MATCH_3)
        set(WAGA_VERSION "${PROJECT_VERSION}+${CMAKE_MATCH_1}.g${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
      endif()
    elseif(describe MATCHES "^([0-9a-f]+)(\\.dirty)?$")
      set(WAGA_VERSION "${PROJECT_VERSION}+g${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    endif()
  endif()
endif()
message(STATUS "Waga version ${WAGA_VERSION}")
