# Quick start: `make run` and `make test`. SANITIZE=1 builds and tests with
# AddressSanitizer and UBSan in a folder of its own.
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
BUILD := build-asan
CMAKE_FLAGS := -DORVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
TEST_ENV := ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
TEST_ENV :=
endif
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test unit-test session-test bench format clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/orvo

# The session tests run on both desktops: Xvfb with openbox, and mutter with XWayland.
SESSION_TESTS = for desktop in openbox mutter; do \
	echo "== session tests on $$desktop"; \
	ORVO_DESKTOP=$$desktop $(TEST_ENV) scripts/headless-session.sh \
		ctest --test-dir $(BUILD) -L session -j 4 --output-on-failure || exit 1; \
	done

test: build
	$(TEST_ENV) ctest --test-dir $(BUILD) -L unit -j $(JOBS) --output-on-failure
	@$(SESSION_TESTS)

unit-test: build
	$(TEST_ENV) ctest --test-dir $(BUILD) -L unit -j $(JOBS) --output-on-failure

session-test: build
	@$(SESSION_TESTS)

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; scripts/unit-env.sh $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan
