# waga_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
#
# One QtTest executable registered with ctest. Every test runs offscreen, from
# build/tests; its data live in scratch folders of its own (ScratchStation,
# QTemporaryDir), so tests never touch the demo data and may run in parallel.
function(waga_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/standalone.cpp)
  target_compile_definitions(${T_NAME} PRIVATE WAGA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               WAGA_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "WAGA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "WAGA_BINARY_DIR=${PROJECT_BINARY_DIR}" "WAGA_MODULE_DIR=${PROJECT_BINARY_DIR}/src"
          "WAGA_STATION_FILE=${PROJECT_SOURCE_DIR}/tests/support/stanowisko-testy.ini")
  if(WAGA_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(T_LABELS)
    # Tests of one peer never run at the same time: the spooler's job list,
    # for one, is shared by every test that prints.
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" RESOURCE_LOCK "${T_LABELS}")
  endif()
endfunction()
