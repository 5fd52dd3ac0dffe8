# make run           - install missing packages, build, start the application (SQLite, build/trfp.db)
# make test          - install missing packages, build, run every test with CTest (both engines and
#                      the print queue where the machine allows: scripts/with-test-services.sh)
# make sanitize-test - the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# make bench         - build and run the benchmarks
# make package       - the Debian package of the programs (build/velmora_VERSION_ARCH.deb)
# make package-test  - the package installed in a fresh Debian root (scripts/package-test.sh)
# make format        - apply .clang-format to every C++ file; make format-check only reports
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
# Let ccache reuse objects across clones of the tree (relative paths, no cwd in the hash).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# Precompiled headers are cacheable only with these.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

CXX_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

.PHONY: all deps configure build run test sanitize-test bench package package-test clean format format-check

all: build

deps:
	@bash scripts/bootstrap.sh

# The configuration is run again when CMAKE_FLAGS differ from the last run's: the stamp
# file is rewritten (and so made newer) only when they differ.
$(shell mkdir -p $(BUILD) && if [ ! -f $(BUILD)/.cmake-flags ] \
  || [ "$$(cat $(BUILD)/.cmake-flags)" != "$(CMAKE_FLAGS)" ]; then echo "$(CMAKE_FLAGS)" > $(BUILD)/.cmake-flags; fi)

$(BUILD)/build.ninja: $(BUILD)/.cmake-flags
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	@touch $@

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/velmora $(ARGS)

# With a throwaway PostgreSQL server and print queue where the machine allows (scripts/with-test-services.sh).
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen bash ../scripts/with-test-services.sh \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# Leaks inside Qt's and the drivers' process-wide caches are not ours: leak checks are off.
# Line tables (-g1) are all a sanitizer report needs; full debug information would triple the build.
sanitize-test: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DVELMORA_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  bash ../scripts/with-test-services.sh ctest --output-on-failure -j $(JOBS) --timeout 1200

# The programs alone (not the tests), installed into CPack's staging folder and packed.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target velmora velmora-admin copy_templates velmora_package_files
	cd $(BUILD) && cpack -G DEB

package-test: deps
	bash scripts/package-test.sh $(BUILD)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	bash bench/run.sh $(BUILD)-bench

format:
	clang-format -i $(CXX_FILES)

format-check:
	@clang-format --dry-run --Werror $(CXX_FILES) && echo "format-check: every file is formatted"

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(SANITIZE_BUILD)
