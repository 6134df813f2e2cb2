# korvel_library(name SOURCES ... LIBS ...): one static library per source folder.
function(korvel_library name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
endfunction()

# korvel_plugin(name OUTDIR dir SOURCES ... LIBS ...): a shared library loaded by name at run time,
# placed in the runnable tree, finding the libraries of its own folder.
function(korvel_plugin name)
  cmake_parse_arguments(K "" "OUTDIR;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${K_LIBS})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${K_OUTDIR}
    BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
  # Static libraries bring their whole link interface; keep only the shared libraries really used.
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  if(K_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${K_OUTPUT_NAME})
  endif()
endfunction()

# korvel_test(name SOURCES ... LIBS ... [LABELS ...]): one Qt Test executable, run headless by ctest.
function(korvel_test name)
  cmake_parse_arguments(K "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # Every test carries the thread sanitizer's settings for Qt's uninstrumented locking.
  add_executable(${name} ${K_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/TsanSuppressions.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt5::Test ${K_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVEL_TREE="${KORVEL_TREE}" KORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVEL_TEST_BIN="${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT K_TIMEOUT)
    set(K_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${K_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(K_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${K_LABELS}")
  endif()
endfunction()

# korvel_bench(name SOURCES ... LIBS ...): a benchmark program in <build>/bench.
function(korvel_bench name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${K_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE KORVEL_TREE="${KORVEL_TREE}" KORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
