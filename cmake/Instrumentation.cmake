# Instrumented builds, each in its own build folder:
#   VELMO_SANITIZE  every target with AddressSanitizer + UndefinedBehaviorSanitizer
#                   (`make sanitize` builds it and runs the suite)
#   VELMO_FUZZ      the targets of tests/fuzz as libFuzzer programs, clang only
#                   (`make fuzz` builds and runs them)
option(VELMO_SANITIZE "Build every target with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMO_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)

set(VELMO_CLANG OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(VELMO_CLANG ON)
  # libsecret's flags put -pthread on some targets only; clang refuses a
  # precompiled header built with other thread options, so all agree.
  add_compile_options(-pthread)
endif()

if(VELMO_FUZZ AND NOT VELMO_CLANG)
  message(FATAL_ERROR "VELMO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()

if(VELMO_SANITIZE OR VELMO_FUZZ)
  set(VELMO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
  if(VELMO_CLANG)
    # QCoro resumes coroutines through function pointers of another type,
    # which clang's function sanitizer reports on every resumption.
    list(APPEND VELMO_SANITIZER_FLAGS -fno-sanitize=function)
  endif()
  add_compile_options(${VELMO_SANITIZER_FLAGS})
  add_link_options(${VELMO_SANITIZER_FLAGS})
endif()
if(VELMO_SANITIZE)
  # Line tables are all a report's stack needs; full debug information made
  # the instrumented tree too large for an ordinary disk.
  add_compile_options(-g1)
endif()
if(NOT VELMO_SANITIZE AND NOT VELMO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Every test program links most of the app's libraries, and with the debug
  # information copied into each one the tree outgrew an ordinary disk (19 GB).
  # Split DWARF keeps it once, in a .dwo beside each object; what stays in the
  # programs (line tables and the name index) is compressed. It is DWARF 4's
  # split form: Debian's valgrind (3.19) refuses a program built with GCC's
  # default DWARF 5 split units, and gdb and perf read both. The tree is about
  # 6 GB.
  add_compile_options(-gsplit-dwarf -gdwarf-4)
  add_link_options(LINKER:--compress-debug-sections=zlib)
endif()
if(VELMO_FUZZ)
  # Coverage feedback for every library a fuzz target links; the fuzz targets
  # themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
