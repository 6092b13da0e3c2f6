# Set-up and everyday commands. `make run` and `make test` install whatever system
# packages are missing first, so a fresh Debian or Ubuntu machine needs nothing else.
BUILD ?= build
JOBS ?= 2

.PHONY: deps build run test test-sanitize clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	cd examples && ../$(BUILD)/quorvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON >/dev/null
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ctest --output-on-failure -j$(JOBS) -LE 'e2e|soak'

clean:
	rm -rf $(BUILD) build-asan
