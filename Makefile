# Thin wrapper over CMake. `make run` and `make test` install what is missing,
# configure and build first. Build directories are reused between runs.
BUILD      ?= build/release
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= 2
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build run test test-core asan bench fuzz soak clean install package

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQEL_WERROR=ON; fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@bash scripts/run.sh $(BUILD) $(ARGS)

asan: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_SANITIZE=ON -DQEL_WERROR=ON; fi
	cmake --build $(ASAN_BUILD) -j$(JOBS)

test: build asan
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS)

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS (FUZZ_TARGETS
# picks some: FUZZ_TARGETS="save script"). Crash inputs are kept, minimised,
# under fuzz/regressions/<target>/; `make test` replays them.
fuzz:
	@bash scripts/install-deps.sh --fuzz
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_FUZZ=ON; fi
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz
	@bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Plays every bundled scenario over SOAK_SEEDS seeds and fights SOAK_OPERATIONS
# single operations under the sanitizers, checking the state's invariants
# after every step (not part of make test; see docs/reliability.md).
SOAK_SEEDS ?= 200
SOAK_OPERATIONS ?= 1000
soak: asan
	@bash scripts/soak.sh $(ASAN_BUILD) $(SOAK_SEEDS) $(SOAK_OPERATIONS)

# Installs the game, its tools, campaign, manual, desktop entry, icons and
# AppStream metadata under PREFIX (default /usr/local); the tree may be moved.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, built by CPack into $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
