# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# Packaging: the prefix the programs are built for and the Debian package installs under.
PREFIX ?= /usr
# The build's own makes would announce every directory they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test test-sanitizers fuzz package bench clean web web-run

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRETWISE_WERROR=$(WERROR) \
	       -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target fretwise
	@# A folder of its own, given the bundled files on first use; what the user changes there stays.
	@$(BUILD_DIR)/fretwise --dir $(BUILD_DIR)/run --seed

test: build web web/node_modules/.package-lock.json
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The page: the program as WebAssembly in one static folder, build-web/ (index.html, index.js,
# index.wasm), built with Debian's emscripten from the same CMake project (emcmake) in a build folder
# of its own, build-web-cmake/. Any static web server can serve the page's folder.
WEB_DIR ?= build-web
WEB_BUILD_DIR ?= $(WEB_DIR)-cmake
WEB_PORT ?= 8026
web: deps
	@emcmake cmake -S . -B $(WEB_BUILD_DIR) -DFRETWISE_WERROR=$(WERROR) -DFRETWISE_PAGE_DIR=$(abspath $(WEB_DIR)) >/dev/null
	@cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# Serves the page on the loopback until interrupted.
web-run: web
	@echo "Fretwise in the browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR) >/dev/null

# What the browser tests and the page's benchmark drive Chromium with (web/package-lock.json).
web/node_modules/.package-lock.json: web/package.json web/package-lock.json | deps
	@cd web && npm ci --no-audit --no-fund --loglevel=error

# Packaging: build/fretwise_VERSION_ARCH.deb, for `apt install ./build/fretwise_*.deb`.
package: build
	@cmake --build $(BUILD_DIR) --target package

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of its own (the preset "asan" in CMakePresets.json, which also sets the sanitizers' options).
test-sanitizers: deps
	@cmake --preset asan -DFRETWISE_WERROR=$(WERROR) >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS (or FUZZ_RUNS inputs) from the seeds the tests give, in a clang
# build of its own, then the long monkey run of MONKEY_KEYS keys. Findings land in
# build-fuzz/findings/TARGET/; each becomes a file under tests/data/fuzz-regressions/TARGET/, which
# the suite replays. An input that takes longer than FUZZ_INPUT_SECONDS is a finding too. The file
# readers' targets write every input to a file, in memory where the machine has a folder for that.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_INPUT_SECONDS ?= 10
FUZZ_TARGETS ?= music_macro leading_number edit_line headless_script field_reader setup_file song_file \
                import_midi import_musicxml import_mxl pitch_tracker input_sound onset_detector chord_check
FUZZ_TMPDIR ?= $(if $(wildcard /dev/shm),/dev/shm,/tmp)
MONKEY_KEYS ?= 1000000
fuzz: build
	@scripts/install-deps --fuzz
	@cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DFRETWISE_BUILD_FUZZ=ON -DFRETWISE_BUILD_TESTS=OFF -DFRETWISE_BUILD_APP=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	@$(FUZZ_BUILD_DIR)/tests/fuzz/fretwise_fuzz_seeds $(FUZZ_BUILD_DIR)/corpus
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD_DIR)/findings/$$t; \
	  echo "fuzz: $$t"; \
	  dict=tests/fuzz/$$t.dict; [ -f $$dict ] && dict="-dict=$$dict" || dict=; \
	  TMPDIR=$(FUZZ_TMPDIR) $(FUZZ_BUILD_DIR)/tests/fuzz/fretwise_fuzz_$$t $$dict -max_total_time=$(FUZZ_SECONDS) \
	    -runs=$(FUZZ_RUNS) -timeout=$(FUZZ_INPUT_SECONDS) \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/findings/$$t/ $(FUZZ_BUILD_DIR)/corpus/$$t \
	    > $(FUZZ_BUILD_DIR)/findings/$$t.log 2>&1 || { tail -n 40 $(FUZZ_BUILD_DIR)/findings/$$t.log; exit 1; }; \
	  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss)|cov: .* (DONE|INITED)" \
	    $(FUZZ_BUILD_DIR)/findings/$$t.log; \
	done
	@FRETWISE_MONKEY_KEYS=$(MONKEY_KEYS) $(BUILD_DIR)/tests/fretwise_tests --gtest_filter='Monkey.*'

# Every measurement in one table, each figure beside the reference it must beat: about fourteen
# minutes; FRETWISE_BENCH_QUICK=1 for a shorter run of about three. The build's progress goes to a log,
# so that what is printed is the table. Besides the test suite's packages it needs a load for the
# machine and a metronome to measure beside ours (install-deps --bench).
# The build's settings are those of `make build` (configure), so that a fresh clone measures the
# optimised programs too.
bench: configure web/node_modules/.package-lock.json
	@scripts/install-deps --bench
	@$(MAKE) web >$(BUILD_DIR)/bench-web-build.txt 2>&1 || { cat $(BUILD_DIR)/bench-web-build.txt; exit 1; }
	@cmake -S . -B $(BUILD_DIR) -DFRETWISE_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) >$(BUILD_DIR)/bench-build.txt 2>&1 || { cat $(BUILD_DIR)/bench-build.txt; exit 1; }
	@BUILD_DIR=$(BUILD_DIR) bench/run_table.py

clean:
	@rm -rf $(BUILD_DIR) build-asan $(FUZZ_BUILD_DIR) $(WEB_DIR) $(WEB_BUILD_DIR)
