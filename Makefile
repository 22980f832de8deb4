# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build run server test test-sanitized bench fuzz install uninstall package browser-host clean

# Which packages each command installs (see tools/install-deps), and which parts of the
# tree it configures beyond the pet: `make run` needs neither the server's libraries nor
# the tests' tools. A prerequisite (configure, deps) takes the value of the command that
# asked for it.
DEPS = run
PARTS =
server: DEPS = server
server: PARTS = -DPEMMO_SERVER=ON
install package: DEPS = package
install package: PARTS = -DPEMMO_SERVER=ON
build test test-sanitized bench: DEPS = test
build test bench: PARTS = -DPEMMO_SERVER=ON -DPEMMO_TESTS=ON

deps:
	tools/install-deps $(DEPS)

# A new build tree gets line tables for its debug information (-g1): stack traces keep
# their files and lines, and the build takes about a quarter less time. A tree
# configured by hand keeps its own flags.
LEAN_FLAGS = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(PARTS) \
		$(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,$(LEAN_FLAGS))

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds the pet, the widget and the snapshot renderer (not the server nor the tests),
# then starts the pet.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pemmo pemmo-widget pemmo-snapshot
	$(BUILD_DIR)/pemmo

# pemmo-server, in $(BUILD_DIR)/server.
server: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pemmo-server

# Unit tests run on the offscreen platform; the whole run sits inside a virtual
# X server and a private session bus for the window and D-Bus tests.
test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x800x24" \
		dbus-run-session -- ctest --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer in build-san/ (see tools/test-sanitized). It takes several times as
# long as `make test`, so CI leaves it out.
test-sanitized: deps
	JOBS=$(JOBS) tools/test-sanitized

# The decoders of stored and received data under libFuzzer and the sanitizers, a
# few seconds each from the seeds in tests/fuzz/corpus (see tools/run-fuzz).
fuzz: DEPS = fuzz
fuzz: deps
	JOBS=$(JOBS) tools/run-fuzz

# The benchmarks are built only here, not by `make test`.
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench/all
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

# The programs, their library, pictures, sounds, icons, manual pages and launcher
# entries under PREFIX; DESTDIR stages them elsewhere, for packagers. What was installed
# is listed in $(BUILD_DIR)/install_manifest.txt, and the folders the install made beside
# it, which `make uninstall` reads.
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target programs
	tools/install $(BUILD_DIR) $(PREFIX)

# Removes what the last `make install` from this build tree installed (the same DESTDIR),
# and the folders it made, and the folders of ours, that it leaves empty.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "make uninstall: $(BUILD_DIR) installed nothing" >&2; exit 1; }
	tools/uninstall $(BUILD_DIR)/install_manifest.txt

# The Debian packages pemmo, pemmo-server and pemmo-browser-host, in $(BUILD_DIR).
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
