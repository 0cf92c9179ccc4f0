# Shared helpers for the per-area static libraries and their tests.

# Two precompiled headers, each compiled once and reused: the core one for the
# libraries, the GUI one (Qt Core plus the modules of the views and Qt Test) for
# every test. Libraries stay off the GUI one: it would link Qt Test into the app.
# A target that reuses a header must be compiled with the same Qt module macros
# as the header (GCC drops a mismatched header silently, -Winvalid-pch says so),
# so each header's modules are linked into every target that reuses it.
add_library(velmo_pch_core_modules INTERFACE)
target_link_libraries(velmo_pch_core_modules INTERFACE Qt6::Core QCoro6::Core)
add_library(velmo_pch_gui_modules INTERFACE)
target_link_libraries(velmo_pch_gui_modules INTERFACE velmo_pch_core_modules
  Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Sql Qt6::WebSockets Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Test)
# Qt Test defines its build and source folder per target; a header shared by all
# tests cannot carry those, so they stay undefined (QFINDTESTDATA falls back to
# the folder of the test's source file).
set(VELMO_PCH_GUI_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

add_library(velmo_pch_view_modules INTERFACE)
target_link_libraries(velmo_pch_view_modules INTERFACE velmo_pch_core_modules Qt6::Gui Qt6::Qml Qt6::Quick)

add_library(velmo_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(velmo_pch PUBLIC velmo_pch_core_modules)
target_precompile_headers(velmo_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)

add_library(velmo_pch_gui STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_gui.cpp)
target_link_libraries(velmo_pch_gui PUBLIC velmo_pch_gui_modules)
target_compile_options(velmo_pch_gui PRIVATE ${VELMO_PCH_GUI_OPTIONS})
target_precompile_headers(velmo_pch_gui PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_gui.h)

add_library(velmo_pch_view STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_view.cpp)
target_link_libraries(velmo_pch_view PUBLIC velmo_pch_view_modules)
target_precompile_headers(velmo_pch_view PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_view.h)

# Reuses the core, the view or the GUI (test) header in `target`, linking its modules.
function(velmo_use_pch target kind)
  if(kind STREQUAL "view")
    target_link_libraries(${target} PRIVATE velmo_pch_view_modules)
    target_precompile_headers(${target} REUSE_FROM velmo_pch_view)
  elseif(kind STREQUAL "gui")
    target_link_libraries(${target} PRIVATE velmo_pch_gui_modules)
    target_compile_options(${target} PRIVATE ${VELMO_PCH_GUI_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM velmo_pch_gui)
  else()
    target_link_libraries(${target} PRIVATE velmo_pch_core_modules)
    target_precompile_headers(${target} REUSE_FROM velmo_pch)
  endif()
endfunction()

set(VELMO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# velmo_area(<target> [DIR <dir>] [DEPS <targets...>])
# Builds every .cpp/.h directly inside DIR (not its subfolders) as one static
# library, compiled as a unity build (a few large translation units cost far
# less than many small ones that each compile the same Qt templates).
function(velmo_area target)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${A_DEPS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMO_UNITY_BATCH_SIZE})
  velmo_use_pch(${target} core)
endfunction()
set(VELMO_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity translation unit of a library")

# velmo_qml_area(<target> URI <Velmo.Area> [DEPS <targets...>])
# A view area: the .cpp/.h files of the current folder as a static library and
# its qml/*.qml files as the QML module <URI>, served from qrc:/qt/qml/<URI as
# path>/<File>.qml. C++ types join the module through QML_ELEMENT/QML_SINGLETON.
# The static plugin `<target>plugin` (class <URI with _>Plugin) is linked by the
# app and by Qt Quick tests, which import it with Q_IMPORT_QML_PLUGIN.
function(velmo_qml_area target)
  cmake_parse_arguments(A "" "URI" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB qml_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml)
  foreach(f ${qml_files})
    get_filename_component(name ${f} NAME)
    set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_library(${target} STATIC ${sources})
  qt_add_qml_module(${target} URI ${A_URI} VERSION 1.0 RESOURCE_PREFIX /qt/qml
    QML_FILES ${qml_files})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick ${A_DEPS})
  velmo_use_pch(${target} view)
endfunction()

# velmo_add_test(<name> COMMAND <program> [args...] [LABELS <labels...>] [PLATFORM <qpa>] [TIMEOUT <s>]
#                [ENVIRONMENT <VAR=value...>])
# Every test of the suite is declared here: its name (VELMO_TEST_NAME, by which
# scripts/offline names a test that asked a public name), its ctest timeout and
# the same timeout for its watchdog (VELMO_TEST_TIMEOUT, tests/support/TestWatchdog.h),
# its Qt platform and its labels.
# Labels let a run pick or leave out kinds of tests (`ctest -L x11`, `ctest -LE "realcli|slow"`):
#   x11        needs a window manager: runs on a private Xvfb display with openbox
#   realcli    runs the real claude/codex command-line tools
#   webengine  loads pages in Qt WebEngine
#   slow       starts several processes or waits on real time
#   journey    drives the whole app as a user does (tests/journeys)
# GUI tests run offscreen unless PLATFORM names another Qt platform plugin; x11
# tests run on xcb.
set(VELMO_TEST_LABELS x11 realcli webengine slow journey)
function(velmo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;PLATFORM" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  foreach(label ${T_LABELS})
    if(NOT label IN_LIST VELMO_TEST_LABELS)
      message(FATAL_ERROR "velmo_add_test(${name}): unknown label '${label}' (known: ${VELMO_TEST_LABELS})")
    endif()
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(VELMO_SANITIZE)
    # Instrumented code runs several times slower, the real app it starts too.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  set(runner)
  if("x11" IN_LIST T_LABELS)
    if(T_PLATFORM AND NOT T_PLATFORM STREQUAL "xcb")
      message(FATAL_ERROR "velmo_add_test(${name}): x11 tests run on the xcb platform")
    endif()
    set(T_PLATFORM xcb)
    set(runner ${CMAKE_SOURCE_DIR}/tests/support/run-x11)
  endif()
  if(NOT T_PLATFORM)
    set(T_PLATFORM offscreen)
  endif()
  add_test(NAME ${name} COMMAND ${runner} ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "VELMO_TEST_TIMEOUT=${T_TIMEOUT};VELMO_TEST_NAME=${name};QT_QPA_PLATFORM=${T_PLATFORM};QTWEBENGINE_DISABLE_SANDBOX=1;VELMO_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELMO_BUILD_DIR=${CMAKE_BINARY_DIR};VELMO_RESOURCE_DIR=${CMAKE_BINARY_DIR}/resources")
  if(T_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${T_ENVIRONMENT})
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(VELMO_SANITIZE)
    velmo_sanitizer_environment("${name}" "${T_LABELS}")
  endif()
endfunction()

# The share of a timeout a test keeps for saying why it ran out (as
# reserveFor in tests/support/TestWatchdog.cpp): a quarter, 20 s to 120 s.
function(velmo_test_deadline_ms timeout out)
  math(EXPR reserve "${timeout} / 4")
  if(reserve LESS 20)
    set(reserve 20)
  elseif(reserve GREATER 120)
    set(reserve 120)
  endif()
  math(EXPR deadline "(${timeout} - ${reserve}) * 1000")
  set(${out} ${deadline} PARENT_SCOPE)
endfunction()

# velmo_node_test(<name> FILE <file.test.mjs> [TIMEOUT <s>] [ENVIRONMENT ...])
# A test of node's test runner. Its watchdog is the runner's own: a test still
# running at the deadline fails by its name, before ctest's timeout.
function(velmo_node_test name)
  cmake_parse_arguments(N "" "FILE;TIMEOUT" "ENVIRONMENT" ${ARGN})
  find_program(VELMO_NODE node REQUIRED)
  if(NOT N_TIMEOUT)
    set(N_TIMEOUT 120)
  endif()
  set(timeout ${N_TIMEOUT})
  if(VELMO_SANITIZE)
    math(EXPR timeout "${timeout} * 4")
  endif()
  velmo_test_deadline_ms(${timeout} deadline)
  velmo_add_test(${name} COMMAND ${VELMO_NODE} --test --test-timeout=${deadline} ${N_FILE}
    TIMEOUT ${N_TIMEOUT} ENVIRONMENT ${N_ENVIRONMENT})
endfunction()

# velmo_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [PLATFORM <qpa>] [TIMEOUT <s>]
#            [FUNCTIONS <test functions...>] [SHARDS <table function> <count>])
# A Qt Test executable registered with CTest (velmo_add_test); with FUNCTIONS, each named test
# function is a CTest test of its own (<name>.<function>), run in its own process.
# With SHARDS, the table's rows are split over <count> tests that run side by
# side (tests/support/TestShard.h): <name> runs every function with the first
# share of the rows, <name>.<function>.<i> that function with share i.
function(velmo_test name)
  cmake_parse_arguments(T "" "TIMEOUT;PLATFORM" "SOURCES;LIBS;LABELS;FUNCTIONS;SHARDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${VELMO_WARNINGS})
  target_link_libraries(${name} PRIVATE Qt6::Test velmo_test_host_guard ${T_LIBS})
  velmo_use_pch(${name} gui)
  set(options LABELS ${T_LABELS})
  if(T_TIMEOUT)
    list(APPEND options TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_PLATFORM)
    list(APPEND options PLATFORM ${T_PLATFORM})
  endif()
  if(T_FUNCTIONS)
    foreach(function ${T_FUNCTIONS})
      velmo_add_test(${name}.${function} COMMAND $<TARGET_FILE:${name}> ${function} ${options})
    endforeach()
  elseif(T_SHARDS)
    list(GET T_SHARDS 0 table)
    list(GET T_SHARDS 1 count)
    velmo_add_test(${name} COMMAND $<TARGET_FILE:${name}> ${options} ENVIRONMENT "VELMO_TEST_SHARD=0/${count}")
    math(EXPR last "${count} - 1")
    foreach(shard RANGE 1 ${last})
      velmo_add_test(${name}.${table}.${shard} COMMAND $<TARGET_FILE:${name}> ${table} ${options}
        ENVIRONMENT "VELMO_TEST_SHARD=${shard}/${count}")
    endforeach()
  else()
    velmo_add_test(${name} COMMAND $<TARGET_FILE:${name}> ${options})
  endif()
endfunction()

# velmo_test_timeout(<seconds> <tests...>): another timeout for tests velmo_test made;
# their watchdog reads it too.
function(velmo_test_timeout timeout)
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${timeout})
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "VELMO_TEST_TIMEOUT=${timeout}")
endfunction()

# The sanitizers' options for the tests of one executable in the sanitized build: undefined
# behaviour stops the test, leaks are not checked (Qt's and the graphics
# libraries' process-lifetime allocations drown them), and the reports of
# third-party code named in tests/support/ubsan.supp are left out. Qt
# WebEngine's own library deletes some objects with a size other than the one
# they were allocated with; ASan cannot leave out one library's reports of
# that kind, so only the tests that load WebEngine skip that check.
# Chromium asks the session bus for media controls and power settings; with
# no bus address, libdbus forks to launch one, and under ASan that child can
# deadlock on the allocator's lock (held by another thread at the fork)
# before it runs dbus-launch, leaving the test waiting for it at exit. Those
# tests get an address that cannot connect (and test::isolateHome, which
# drops the user's, keeps it), so the attempt fails at once, as it does
# without a bus.
function(velmo_sanitizer_environment tests labels)
  set(asan "detect_leaks=0:abort_on_error=1")
  set(environment "")
  if("webengine" IN_LIST labels)
    string(APPEND asan ":new_delete_type_mismatch=0")
    set(no_bus "unix:path=${CMAKE_BINARY_DIR}/no-session-bus")
    set(environment "DBUS_SESSION_BUS_ADDRESS=${no_bus}" "VELMO_TEST_SESSION_BUS=${no_bus}")
  endif()
  set(ubsan "print_stacktrace=1:halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/ubsan.supp")
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=${asan};UBSAN_OPTIONS=${ubsan}" ${environment})
endfunction()

# velmo_quick_test(<name> SOURCES <setup.cpp...> QML_DIR <dir> LIBS <targets...> [LABELS ...] [TIMEOUT s])
# A Qt Quick Test: the C++ set-up (QUICK_TEST_MAIN_WITH_SETUP) registers the
# real types and imports the static QML plugins; the tst_*.qml files of QML_DIR
# run offscreen (or on xcb under the x11 label) like any other test.
function(velmo_quick_test name)
  cmake_parse_arguments(Q "" "QML_DIR;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS QuickTest)
  velmo_test(${name} SOURCES ${Q_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/QuickTestCrashTrace.cpp
    LIBS Qt6::QuickTest velmo_core ${Q_LIBS} LABELS ${Q_LABELS} TIMEOUT ${Q_TIMEOUT})
  target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${Q_QML_DIR}")
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt,
# recursing so that nested areas (agents/providers) are found too.
function(velmo_add_subfolders)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS */CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# velmo_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program, built with -DVELMO_BUILD_BENCH=ON (make bench).
function(velmo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # `make bench` builds them all (and the app) and runs each, in the order declared.
  add_dependencies(velmo_benchmarks ${name})
  set_property(GLOBAL APPEND PROPERTY VELMO_BENCHMARKS ${name})
endfunction()
