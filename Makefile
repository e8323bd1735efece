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

.PHONY: all deps configure build run test unit-test session-test bench fuzz format clean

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

# libFuzzer with clang, in a folder of its own; not part of `make test`. Each
# target starts from its corpus in tests/fixtures/fuzz and runs FUZZ_SECONDS;
# what it finds lands in build-fuzz/findings.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := json_store:json-store settings:settings engine_reply:engine-reply

fuzz: deps
	@test -f build-fuzz/build.ninja || cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),fuzz_$(firstword $(subst :, ,$(t))))
	@mkdir -p build-fuzz/findings
	@set -e; for t in $(FUZZ_TARGETS); do \
		name=$${t%%:*}; seeds=$${t##*:}; mkdir -p build-fuzz/corpus/$$name; \
		echo "== fuzz_$$name ($(FUZZ_SECONDS) s)"; \
		log=build-fuzz/fuzz_$$name.log; \
		if ! ASAN_OPTIONS=detect_leaks=0 scripts/unit-env.sh build-fuzz/fuzz/fuzz_$$name \
			-max_total_time=$(FUZZ_SECONDS) -max_len=16384 -print_final_stats=1 \
			-artifact_prefix=$(CURDIR)/build-fuzz/findings/$$name- \
			build-fuzz/corpus/$$name tests/fixtures/fuzz/$$seeds > $$log 2>&1; then \
			tail -40 $$log; echo "fuzz_$$name found a fault: see build-fuzz/findings"; exit 1; fi; \
		grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" $$log; \
	done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-fuzz
