# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# Packaging: the prefix the programs are built for and the Debian package installs under.
PREFIX ?= /usr

.PHONY: all deps configure build run test package bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRETWISE_WERROR=$(WERROR) \
	       -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/fretwise

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Packaging: build/fretwise_VERSION_ARCH.deb, for `apt install ./build/fretwise_*.deb`.
package: build
	@cmake --build $(BUILD_DIR) --target package

bench: deps
	@cmake -S . -B $(BUILD_DIR) -DFRETWISE_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/fretwise_bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD_DIR)
