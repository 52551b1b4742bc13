BUILD ?= build
# The tests build in a folder of their own, under the sanitizers; `make run` stays optimised.
TEST_BUILD ?= $(BUILD)-san
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test clean install fuzz

deps:
	@scripts/setup-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/TavelkoVantor

test: export UBSAN_OPTIONS = print_stacktrace=1
test: export LSAN_OPTIONS = suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0
test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DTAVELKO_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD)

# The libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer, in their own
# build folder; never part of `test`. See tests/fuzz/CMakeLists.txt. Each target then runs for a
# minute on its seeds with `ctest --test-dir build-fuzz -L fuzz --output-on-failure`
# (`cmake -DFUZZ_SECONDS=10 build-fuzz` shortens it); failing inputs are kept under
# build-fuzz/tests/fuzz/findings/.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DTAVELKO_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BUILD)-fuzz
