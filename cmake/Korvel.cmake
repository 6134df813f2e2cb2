# korvel_library(name SOURCES ... LIBS ...): one static library per source folder.
function(korvel_library name)
  cmake_parse_arguments(K "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${K_LIBS})
  if(KORVEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVEL_UNITY_BATCH})
  endif()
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
  # A plug-in keeps its own copy of the libraries it links: its references bind to its own definitions
  # even where the host exports the same names (the test programs' shared library of the program's).
  target_link_options(${name} PRIVATE -Wl,--as-needed -Wl,-Bsymbolic)
  if(K_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${K_OUTPUT_NAME})
  endif()
endfunction()

# korvel_test(name SOURCES ... LIBS ... [LABELS ...] [WAITS]): one Qt Test executable, run headless by
# ctest. WAITS marks a test that spends most of its time waiting (for its peers' timeouts, or for
# pictures the simulator sends in real time): measured alone, under a third of a core.
function(korvel_test name)
  cmake_parse_arguments(K "WAITS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # Every test carries the thread sanitizer's settings for Qt's uninstrumented locking.
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE korvel_tsan_settings Qt5::Test ${K_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KORVEL_TREE="${KORVEL_TREE}" KORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVEL_TEST_BIN="${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name})
  korvel_test_program(${name})
  if(K_WAITS)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "cores:1")
  else()
    korvel_test_takes_a_core(${name})
  endif()
  if(NOT K_TIMEOUT)
    set(K_TIMEOUT 300)
  else()
    # A test given more time runs for minutes: started first, it does not run alone at the end while
    # the other cores wait (a fresh machine has no durations of the last run to order by).
    set_tests_properties(${name} PROPERTIES COST ${K_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${K_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  # Every test carries a label (unit, sim or gui) so that ctest -L unit runs the quick ones.
  if(K_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${K_LABELS}")
  else()
    # (deferred arguments are read when the call runs, so the name is written into it now)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _korvel_label_test [[${name}]])")
  endif()
endfunction()

# A test that keeps a core busy: four slots of the resource "cores", which has four a core. Run with
# a resource file of the machine's cores (scripts/test.sh), ctest starts a test only while its slots
# are free, so a test that waits (one slot) runs beside the busy ones; without the file, every test
# counts alike against -j.
function(korvel_test_takes_a_core name)
  set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS "cores:4")
endfunction()

# A test program (korvel_test's, or the fuzz replays'): it links the test bundle and gets its moc
# outputs straight from moc, once its folder has listed all its sources.
function(korvel_test_program name)
  set_property(GLOBAL APPEND PROPERTY KORVEL_TEST_PROGRAMS ${name})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _korvel_plain_moc [[${name}]])")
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

# --- Applied once every folder is added (korvel_finish() at the end of the top CMakeLists.txt) ---

# Every target a target reaches through the libraries it links (itself included): what it links, then
# what those pass on (a shared library keeps its private links to itself).
function(_korvel_link_closure target out)
  get_target_property(todo ${target} LINK_LIBRARIES)
  set(seen ${target})
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    if(ilinks)
      list(APPEND todo ${ilinks})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The targets of a folder and of every folder below it.
function(_korvel_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _korvel_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The label of a test program that was given none: "sim" when it starts the device simulator or loads
# plug-ins (processes and sockets, seconds each), "gui" when it builds the program's widgets, else "unit".
function(_korvel_test_label target out)
  get_target_property(deps ${target} MANUALLY_ADDED_DEPENDENCIES)
  foreach(dep IN LISTS deps)
    if(TARGET ${dep})
      get_target_property(type ${dep} TYPE)
      if(dep STREQUAL "devsim" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        set(${out} sim PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  _korvel_link_closure(${target} reached)
  set(label unit)
  foreach(t IN LISTS reached)
    if(t MATCHES "^devsim_(client|core)$")
      set(${out} sim PARENT_SCOPE)
      return()
    elseif(t MATCHES "^(widgets|videownd|mainwindow|users|liveview|devices|playback|events|settings)$")
      set(label gui)
    endif()
  endforeach()
  set(${out} ${label} PARENT_SCOPE)
endfunction()

function(korvel_finish)
  # One precompiled header of the Qt headers, built once and reused by every library, plug-in, test and
  # program that uses Qt. Reuse needs the same code-generation flags, so executables are built as
  # position-independent code like the libraries (-fPIC objects link into a PIE program as they are).
  add_library(korvel_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/KorvelPch.cpp)
  # Qt's headers without Qt's QT_*_LIB definitions: a header built with a definition is refused by
  # every file compiled without it, and each target defines only the modules it links.
  foreach(module Core Gui Widgets Network)
    target_include_directories(korvel_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt5::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # Qt defines QT_NO_DEBUG for every target outside Debug: the header is built with it too, or GCC
  # refuses the header in a Release build and clang hands Qt's debug-only checks to its files.
  target_compile_definitions(korvel_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  set_target_properties(korvel_pch PROPERTIES AUTOMOC OFF)
  target_precompile_headers(korvel_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/KorvelPch.h)

  _korvel_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" OR target STREQUAL "korvel_pch")
      continue()
    endif()
    if(target MATCHES "_shots$" AND NOT KORVEL_BENCH)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    _korvel_link_closure(${target} reached)
    # GStreamer's flags (-pthread defines _REENTRANT) would make the header unusable, and GLib's
    # headers name members "signals", which Qt's keywords turn into "public": the simulator goes without.
    if(NOT reached MATCHES "(^|;)Qt5::" OR reached MATCHES "(^|;)PkgConfig::GSTRTSP(;|$)")
      continue()
    endif()
    # clang refuses a header precompiled with another symbol visibility (the fuzz build's play library).
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM korvel_pch)
    if(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endforeach()
  if(KORVEL_TEST_BUNDLE)
    _korvel_test_bundle()
  endif()
  _korvel_tree_target("${targets}")
endfunction()

# korvel_tree: the runnable tree alone (scripts/demo.sh), without the tests and benchmarks that a
# plain build adds (four times as many steps): every program and plug-in whose output lands in the
# tree, and its resources.
function(_korvel_tree_target targets)
  set(parts korvel_resources)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$")
      get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    string(FIND "${dir}/" "${KORVEL_TREE}/" at)
    if(at EQUAL 0)
      list(APPEND parts ${target})
    endif()
  endforeach()
  add_custom_target(korvel_tree)
  add_dependencies(korvel_tree ${parts})
endfunction()

# The program's libraries linked once into one shared library that every test program links first:
# the linker then takes nothing from their archives, and a test program's link reads only its own
# objects. Linking each test program against the whole static stack was a sixth of a fresh tree's CPU.
# The program itself and the plug-ins still link the archives.
function(_korvel_test_bundle)
  _korvel_link_closure(korvel_vms reached)
  set(bundled "")
  foreach(t IN LISTS reached)
    if(TARGET ${t})
      get_target_property(type ${t} TYPE)
      get_target_property(imported ${t} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported AND NOT t STREQUAL "korvel_pch")
        list(APPEND bundled ${t})
      endif()
    endif()
  endforeach()
  set(archives "")
  set(outside "")
  foreach(t IN LISTS bundled)
    list(APPEND archives $<TARGET_FILE:${t}>)
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(l AND NOT l IN_LIST bundled AND NOT l IN_LIST outside)
        list(APPEND outside ${l})
      endif()
    endforeach()
  endforeach()
  add_library(korvel_test_bundle SHARED ${PROJECT_SOURCE_DIR}/cmake/KorvelTestBundle.cpp)
  set_target_properties(korvel_test_bundle PROPERTIES AUTOMOC OFF LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(korvel_test_bundle PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${outside})
  add_dependencies(korvel_test_bundle ${bundled})
  get_property(tests GLOBAL PROPERTY KORVEL_TEST_PROGRAMS)
  foreach(t IN LISTS tests)
    get_target_property(links ${t} LINK_LIBRARIES)
    set_property(TARGET ${t} PROPERTY LINK_LIBRARIES korvel_test_bundle ${links})
  endforeach()
endfunction()

# moc run straight on the few files of a test program that need it. The automatic moc step costs a
# program of one file several times the moc itself (its own start, the compiler's macros, a scan of
# every header, and a file of moc outputs compiled apart), and there are about 250 such
# programs. As the automatic step does: a source with Q_OBJECT includes its "<name>.moc"; a header
# with Q_OBJECT that the program lists, or that stands beside one of its sources under the same name,
# is compiled in as moc_<name>.cpp.
function(_korvel_plain_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/korvel_moc/${target})
  set(headers "")
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(ext ${path} LAST_EXT)
    get_filename_component(base ${path} NAME_WLE)
    get_filename_component(where ${path} DIRECTORY)
    if(ext STREQUAL ".h")
      list(APPEND headers ${path})
    elseif(ext STREQUAL ".cpp")
      file(STRINGS ${path} objects REGEX "Q_OBJECT|Q_GADGET")
      if(objects)
        qt5_generate_moc(${path} ${out}/${base}.moc TARGET ${target})
        set_source_files_properties(${out}/${base}.moc PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${target} PRIVATE ${out}/${base}.moc)
        target_include_directories(${target} PRIVATE ${out})
      endif()
      if(EXISTS ${where}/${base}.h)
        list(APPEND headers ${where}/${base}.h)
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} objects REGEX "Q_OBJECT|Q_GADGET")
    if(objects)
      get_filename_component(base ${header} NAME_WLE)
      qt5_generate_moc(${header} ${out}/moc_${base}.cpp TARGET ${target})
      target_sources(${target} PRIVATE ${out}/moc_${base}.cpp)
    endif()
  endforeach()
endfunction()

# Labels a test program given none, once its folder has added all its links and dependencies.
function(_korvel_label_test name)
  _korvel_test_label(${name} label)
  set_tests_properties(${name} PROPERTIES LABELS ${label})
  if(label STREQUAL "gui" AND KORVEL_THREAD_TESTS_ONLY)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    set_tests_properties(${name} PROPERTIES DISABLED ON)
  endif()
endfunction()
