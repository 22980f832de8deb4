# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	tools/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/pemmo

# Unit tests run on the offscreen platform; the whole run sits inside a virtual
# X server and a private session bus for the window and D-Bus tests.
test: build
	cd $(BUILD_DIR) && xvfb-run -a -s "-screen 0 1280x800x24" \
		dbus-run-session -- ctest --output-on-failure -j $(JOBS)

bench: build
	for b in $(BUILD_DIR)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD_DIR)
