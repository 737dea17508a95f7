# The set-up commands. Each installs what is missing, configures and
# builds. `make` alone lists the targets.
.PHONY: help run test docs bench fuzz package abi-baseline deps clean

help:
	@echo "make run     the reference host: interactive with a display, the demonstration without one"
	@echo "make test    build the dev and asan trees and run every test on both, then check the packages"
	@echo "make docs    the reference of the public headers: build/dev/docs/reference/html/index.html"
	@echo "make bench   build the optimised tree and run the benchmarks"
	@echo "make fuzz    run each fuzz target for FUZZ_SECONDS (default 600) under the sanitizers"
	@echo "make package build the Debian packages build/*.deb (libraries, -dev, tools, -dbgsym)"
	@echo "make abi-baseline  make the packages and regenerate tests/abi/baseline/ from their libraries"
	@echo "make deps    install the Debian packages every target needs (scripts/install-deps SET installs one set)"
	@echo "make clean   remove build/"

deps:
	@scripts/install-deps test bench

# `make run` builds only the host, the module and halmoret-register, so it
# needs neither GoogleTest nor the desktop's tools; a tree `make test` has
# configured keeps its tests.
run:
	@scripts/install-deps run
	@[ -f build/dev/CMakeCache.txt ] || cmake --preset dev -DHALMORET_BUILD_TESTS=OFF
	cmake --build --preset dev --target halmoret-host halmoret-register
	build/dev/refhost/halmoret-host

test:
	@scripts/install-deps test
	cmake --preset dev -DHALMORET_BUILD_TESTS=ON
	cmake --build --preset dev
	ctest --preset dev
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz
	$(MAKE) package
	scripts/check-packages build

docs:
	@scripts/install-deps package
	@[ -f build/dev/CMakeCache.txt ] || cmake --preset dev -DHALMORET_BUILD_TESTS=OFF
	cmake --build --preset dev --target docs
	@echo "make docs: build/dev/docs/reference/html/index.html"

# Each fuzz target for FUZZ_SECONDS (default 600); what they find goes to
# build/fuzz/tests/fuzz/, a crash as <target>-crash-<hash>.
FUZZ_SECONDS ?= 600
fuzz:
	@scripts/install-deps fuzz
	cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  cmake --build --preset fuzz --target fuzz-long

# The package tree is built with the flags Debian builds its packages with
# (dpkg-buildflags: hardening, fortify, bind-now); CMake does not read
# CPPFLAGS, so they join the compiler's flags.
package:
	@scripts/install-deps package
	@rm -f build/*.deb build/*.ddeb
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	cmake --preset package \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build --preset package
	cpack --preset package

# The ABI baseline is of the libraries as packaged (tests/abi/check-packaged-abi);
# on an unchanged tree it changes no byte.
abi-baseline: package
	tests/abi/check-packaged-abi --update build

bench:
	@scripts/install-deps bench
	cmake --preset release
	cmake --build --preset release
	build/release/bench/halmoret-bench
	build/release/bench/halmoret-registry-bench
	build/release/tools/halmoret-simulate
	tests/window/run_under_xvfb.sh build/release/bench/halmoret-bench
	tests/window/run_under_xvfb.sh bench/press_path/compare_press_path.sh build/release/bench/press_path/halmoret-press-path
	tests/window/run_under_xvfb.sh bench/startup/compare_startup.sh build/release/bench/startup/halmoret-map-watch \
	  build/release/refhost/halmoret-host build/release/bench/startup/halmoret-bare-keyboard

clean:
	rm -rf build
