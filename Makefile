# Convenience targets wrapping CMake and CTest. `make test` builds everything and runs every test;
# `make sample` builds and runs the suite's main job on the sample under examples/; `make package`
# builds the Debian package. Each target first installs the Debian packages it needs.
JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
ASAN_BUILD ?= build-sanitize
PACKAGE_BUILD ?= build-package
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# libFuzzer's seed: fixed, so that a run fails only on the change; 0 draws one each run. With
# FUZZ_RUNS set, each target fuzzes that many inputs instead of FUZZ_SECONDS seconds.
FUZZ_SEED ?= 1
FUZZ_RUNS ?=
# Warnings are errors here and in CI; a build by hand or by a packager keeps them warnings.
WERROR ?= ON

.PHONY: all packages build test test-sanitize sample bench package fuzz format-check clean

all: build

packages:
	@bash scripts/ensure-packages.sh build test

build: packages
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVD_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

test-sanitize: packages
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVD_SANITIZE=ON -DVD_BENCHMARKS=OFF -DVD_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

sample: build
	sh examples/run-sample.sh $(BUILD)/bin

bench: build
	for b in $(BUILD)/bin/bench_*; do $$b; done

# The programs alone, built with Debian's hardening flags, installed under /usr in the package.
package:
	@bash scripts/ensure-packages.sh build package
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CFLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DVD_WERROR=$(WERROR)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	@ls $(PACKAGE_BUILD)/package/*.deb

# The fuzz targets, built with clang in their own directory: every committed corpus input run
# once, then each target fuzzed for FUZZ_SECONDS seconds (or FUZZ_RUNS inputs) from seed FUZZ_SEED.
fuzz:
	@bash scripts/ensure-packages.sh build clang
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVD_FUZZ=ON -DBUILD_TESTING=OFF -DVD_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	FUZZ_SEED=$(FUZZ_SEED) FUZZ_RUNS=$(FUZZ_RUNS) bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Every C++ source, tests, benchmarks and fuzz targets included, laid out as .clang-format says.
format-check:
	@bash scripts/ensure-packages.sh format
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(PACKAGE_BUILD) $(FUZZ_BUILD)
