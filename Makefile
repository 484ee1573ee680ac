# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# Packaging: the prefix the programs are built for and the Debian package installs under.
PREFIX ?= /usr
# The build's own makes would announce every directory they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test package bench clean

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

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Packaging: build/fretwise_VERSION_ARCH.deb, for `apt install ./build/fretwise_*.deb`.
package: build
	@cmake --build $(BUILD_DIR) --target package

# Every measurement in one table, each figure beside the reference it must beat: about eleven
# minutes; FRETWISE_BENCH_QUICK=1 for a shorter run of about one. The build's progress goes to a log,
# so that what is printed is the table.
bench: deps
	@cmake -S . -B $(BUILD_DIR) -DFRETWISE_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) >$(BUILD_DIR)/bench-build.txt 2>&1 || { cat $(BUILD_DIR)/bench-build.txt; exit 1; }
	@BUILD_DIR=$(BUILD_DIR) bench/run_table.py

clean:
	@rm -rf $(BUILD_DIR)
