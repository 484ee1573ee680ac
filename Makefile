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

bench: deps
	@cmake -S . -B $(BUILD_DIR) -DFRETWISE_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@# Debian builds the benchmark library without NDEBUG, so it warns that it "was built as
	@# DEBUG"; the code measured here is our own optimised build, which that warning is not about.
	@for b in $(BUILD_DIR)/bench/fretwise_bench_*; do \
	  case "$$b" in *_window) ;; *) [ -x "$$b" ] && "$$b" 2>&1 | grep -v 'Library was built as DEBUG';; esac; done
	@# The window program on displays of its own: a desktop's, and a 4K one in full screen.
	@xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/bench/fretwise_bench_window
	@xvfb-run -a -s "-screen 0 3840x2160x24" $(BUILD_DIR)/bench/fretwise_bench_window --full-screen --starts 3

clean:
	@rm -rf $(BUILD_DIR)
