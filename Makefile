# The set-up commands. Each installs what is missing, configures and
# builds. `make` alone lists the targets.
.PHONY: help run test docs bench fuzz package deps clean

help:
	@echo "make run     the reference host: interactive with a display, the demonstration without one"
	@echo "make test    build the dev and asan trees and run every test on both"
	@echo "make docs    the reference of the public headers: build/dev/docs/reference/html/index.html"
	@echo "make bench   build the optimised tree and run the benchmarks"
	@echo "make fuzz    run each fuzz target for FUZZ_SECONDS (default 600) under the sanitizers"
	@echo "make package build the Debian package build/halmoret_<version>_<arch>.deb"
	@echo "make deps    install the Debian packages the build, tests and demonstration need"
	@echo "make clean   remove build/"

deps:
	@scripts/install-deps

build/dev/build.ninja: | deps
	cmake --preset dev

run: deps build/dev/build.ninja
	cmake --build --preset dev
	build/dev/refhost/halmoret-host

test: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	@if command -v clang++ >/dev/null; then \
	  cmake --preset fuzz && cmake --build --preset fuzz && ctest --preset fuzz; \
	else echo "make test: fuzz targets SKIPPED: clang++ not found (scripts/install-deps installs clang)"; fi

docs: deps
	cmake --preset dev
	cmake --build --preset dev --target docs
	@echo "make docs: build/dev/docs/reference/html/index.html"

# Each fuzz target for FUZZ_SECONDS (default 600); what they find goes to
# build/fuzz/tests/fuzz/, a crash as <target>-crash-<hash>.
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  cmake --build --preset fuzz --target fuzz-long

package: deps
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

bench: deps
	cmake --preset release
	cmake --build --preset release
	build/release/bench/halmoret-bench
	tests/window/run_under_xvfb.sh build/release/bench/halmoret-bench
	tests/window/run_under_xvfb.sh bench/startup/compare_startup.sh build/release/bench/startup/halmoret-map-watch \
	  build/release/refhost/halmoret-host build/release/bench/startup/halmoret-bare-keyboard

clean:
	rm -rf build
