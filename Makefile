# The two set-up commands, run and test. Both install what is missing,
# configure and build. `make` alone lists the targets.
.PHONY: help run test bench package deps clean

help:
	@echo "make run     the reference host: interactive with a display, the demonstration without one"
	@echo "make test    build the dev and asan trees and run every test on both"
	@echo "make bench   build the optimised tree and run the benchmarks"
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

package: deps
	cmake --preset package
	cmake --build --preset package
	cpack --preset package

bench: deps
	cmake --preset release
	cmake --build --preset release
	build/release/bench/halmoret-bench

clean:
	rm -rf build
