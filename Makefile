# The two set-up commands. Both install what is missing, configure and build.
.PHONY: run test bench deps clean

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

bench: deps
	cmake --preset release
	cmake --build --preset release
	build/release/bench/halmoret-bench

clean:
	rm -rf build
