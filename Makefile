# Velmo: `make run` builds and starts the app, `make test` builds and runs the tests.
# `make sanitize` and `make fuzz` build instrumented copies in their own folders.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: setup configure build run test bench sanitize fuzz clean

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The app alone (and the resources it reads beside itself), not the tests.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmo
	$(BUILD_DIR)/velmo

# The suite runs without a network but loopback where the machine allows it, and fails
# when it asked a public name (scripts/offline; the names asked: $(BUILD_DIR)/offline-names.txt).
test: build
	cd $(BUILD_DIR) && $(CURDIR)/scripts/offline ctest --output-on-failure -j $(JOBS) --timeout 600

# The benchmarks and the app they start, not the tests; every benchmark runs (those that
# need a display on a private one of their own), and one that fails fails the run.
bench: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target velmo velmo_benchmarks
	@grep -qs . $(BUILD_DIR)/bench/benchmarks.txt || { echo "make bench: the tree declares no benchmark to run" >&2; exit 1; }
	@failed=; for b in $$(cat $(BUILD_DIR)/bench/benchmarks.txt); do \
	  echo "== $$(basename $$b)"; "$$b" || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "make bench: these benchmarks failed:$$failed" >&2; exit 1; fi

# The whole suite on an AddressSanitizer + UndefinedBehaviorSanitizer build,
# through scripts/offline as `make test` runs it; the options below hold for
# every test, and velmo_sanitizer_environment in cmake/VelmoTargets.cmake sets
# them per test where a test needs its own.
SANITIZE_DIR ?= build-sanitize
sanitize: setup
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMO_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/support/ubsan.supp \
	  $(CURDIR)/scripts/offline ctest --output-on-failure -j $(JOBS) --timeout 1800

# Every libFuzzer target for FUZZ_SECONDS each (FUZZ=<name> picks one), with clang.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ ?=
fuzz: setup
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DVELMO_FUZZ=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target velmo_fuzzers
	@tests/fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
