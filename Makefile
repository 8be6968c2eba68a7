# Wrappers around CMake so that each common task is one command.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: example test test-release test-asan test-tsan digest fuzz bench install consumer-check device-check device-check-all clean

# The example (needs libpng-dev, not GoogleTest or Google Benchmark): writes
# $(BUILD)/release/examples/frame.png and prints statistics of its tensor.
example:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=OFF -DZT_BUILD_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS) --target ztpix_example
	cd $(BUILD)/release/examples && ./ztpix_example

# Release tests, then the whole suite under AddressSanitizer + UBSan, then the
# platform's and the library's tests under ThreadSanitizer.
test: test-release test-asan test-tsan

# The Release test tree; consumer-check installs from it too (its library is
# configured as make install's, only the tests are added).
TEST_RELEASE_CONFIGURE = cmake -S . -B $(BUILD)/test-release -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=OFF

test-release:
	$(TEST_RELEASE_CONFIGURE)
	cmake --build $(BUILD)/test-release -j $(JOBS)
	cd $(BUILD)/test-release && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(BUILD)/test-asan -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=address -DZT_BUILD_BENCH=OFF -DZT_BUILD_EXAMPLES=OFF
	cmake --build $(BUILD)/test-asan -j $(JOBS)
	cd $(BUILD)/test-asan && ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(BUILD)/test-tsan -DCMAKE_BUILD_TYPE=Debug -DZT_SANITIZE=thread -DZT_BUILD_BENCH=OFF -DZT_BUILD_EXAMPLES=OFF
	cmake --build $(BUILD)/test-tsan -j $(JOBS) --target platform_tests ztpix_tests ztpix_fuzz_regressions
	cd $(BUILD)/test-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L 'platform|library'

# Digests of what every exported function returns and writes over a seeded
# set of DIGEST_INPUTS random inputs (tests/fuzz/ztpix_output_digest.cpp),
# from the Release test tree. Two versions of the sources that print the
# same digests behave the same on those inputs, byte for byte.
DIGEST_INPUTS ?= 50000
DIGEST_SEED ?= 1
digest:
	$(TEST_RELEASE_CONFIGURE)
	cmake --build $(BUILD)/test-release -j $(JOBS) --target ztpix_output_digest
	$(BUILD)/test-release/tests/fuzz/ztpix_output_digest --inputs $(DIGEST_INPUTS) --seed $(DIGEST_SEED) $(DIGEST_ARGS)

# The fuzz target (clang, libFuzzer, AddressSanitizer + UBSan) over the
# exported functions, run for FUZZ_SECONDS seconds or FUZZ_RUNS inputs with
# FUZZ_WORKERS processes. New inputs go to $(BUILD)/fuzz/corpus, inputs that
# fail to $(BUILD)/fuzz/artifacts (add them to tests/fuzz/regressions).
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= -1
FUZZ_WORKERS ?= 1
FUZZ_CXX ?= clang++
fuzz:
	cmake -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DZT_SANITIZE=fuzzer -DZT_BUILD_BENCH=OFF -DZT_BUILD_EXAMPLES=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target ztpix_fuzz
	mkdir -p $(BUILD)/fuzz/corpus $(BUILD)/fuzz/artifacts
	cd $(BUILD)/fuzz && ZT_NUM_THREADS=1 ./tests/fuzz/ztpix_fuzz -max_total_time=$(FUZZ_SECONDS) -runs=$(FUZZ_RUNS) \
	  -max_len=512 $(if $(filter-out 1,$(FUZZ_WORKERS)),-jobs=$(FUZZ_WORKERS) -workers=$(FUZZ_WORKERS)) \
	  -print_final_stats=1 -artifact_prefix=artifacts/ \
	  corpus $(CURDIR)/tests/fuzz/corpus

# The benchmarks; BENCH_ARGS are ztpix_bench's arguments, separated by
# spaces. Each is handed over single-quoted, as it is: a benchmark name
# copied from --benchmark_list_tests (`->` in it) works as a filter.
shell_quote = '$(subst ','\'',$(1))'
bench:
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_TESTS=OFF -DZT_BUILD_EXAMPLES=OFF
	cmake --build $(BUILD)/bench -j $(JOBS) --target ztpix_bench
	$(BUILD)/bench/bench/ztpix_bench $(foreach a,$(BENCH_ARGS),$(call shell_quote,$(a)))

# Builds only what is installed (the library and the platform libraries).
install:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DZT_BUILD_BENCH=OFF -DZT_BUILD_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS) --target ztpix
	cmake --install $(BUILD)/release $(if $(PREFIX),--prefix $(PREFIX))

# Installs into a temporary prefix, builds a small application against it
# with find_package and with pkg-config, and runs both without LD_LIBRARY_PATH.
# The library comes from the Release test tree (built there only if make test
# has not built it already), so CI does not compile it once more.
consumer-check:
	$(TEST_RELEASE_CONFIGURE)
	cmake --build $(BUILD)/test-release -j $(JOBS) --target ztpix
	BUILD=$(BUILD) JOBS=$(JOBS) ZT_INSTALL_TREE=$(BUILD)/test-release tests/consumer/check.sh

# Compiles the kernel sources for a GPU target with the HIP compiler (hipcc),
# device side only, and links the device objects: a check that the kernels
# are device code. Nothing runs on a GPU. device-check-all also compiles the
# sources left out of device-check to keep CI within its time budget.
DEVICE_CHECK_CONFIGURE = cmake -S . -B $(BUILD)/device-check -DZT_DEVICE_CHECK=ON -DZT_BUILD_TESTS=OFF -DZT_BUILD_BENCH=OFF -DZT_BUILD_EXAMPLES=OFF

device-check:
	$(DEVICE_CHECK_CONFIGURE)
	cmake --build $(BUILD)/device-check -j $(JOBS) --target device-check

device-check-all:
	$(DEVICE_CHECK_CONFIGURE)
	cmake --build $(BUILD)/device-check -j $(JOBS) --target device-check-all

clean:
	rm -rf $(BUILD)
