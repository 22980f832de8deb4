# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build run test bench fuzz install package browser-host clean

deps:
	tools/install-deps

# A new build tree gets line tables for its debug information (-g1): stack traces keep
# their files and lines, and the build takes about a quarter less time. A tree
# configured by hand keeps its own flags.
LEAN_FLAGS = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		$(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,$(LEAN_FLAGS))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds only the pet and what it reads, then starts it.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pemmo
	$(BUILD_DIR)/pemmo

# Unit tests run on the offscreen platform; the whole run sits inside a virtual
# X server and a private session bus for the window and D-Bus tests.
test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x800x24" \
		dbus-run-session -- ctest --output-on-failure -j $(JOBS)

# The decoders of stored and received data under libFuzzer and the sanitizers, a
# few seconds each from the seeds in tests/fuzz/corpus (see tools/run-fuzz).
fuzz:
	tools/install-deps fuzz
	JOBS=$(JOBS) tools/run-fuzz

# The benchmarks are built only here, not by `make test`.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench/all
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

# The programs, their library, pictures, sounds, icon and launcher entries under
# PREFIX; DESTDIR stages them elsewhere, for packagers.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package of the same, in $(BUILD_DIR).
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	cd $(BUILD_DIR) && cpack

# Lets the pet's browser extension start its relay program: builds it and writes the
# browsers' native-messaging manifests into your home folder.
browser-host: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pemmo-browser-host
	tools/install-browser-host $(abspath $(BUILD_DIR))/pemmo-browser-host

clean:
	rm -rf $(BUILD_DIR)
