# Drives the CMake build. `make` builds the programs, `make test` builds
# and runs every test, `make demo` builds and runs the program on the
# bundled example. Each target that installs runs scripts/install-deps
# with its own list (build, test, fuzz, bench or package).
BUILD_DIR ?= build
CMAKE_FLAGS ?=
# The programs, with warnings as errors.
PROJECT_FLAGS = -DGLYPHKILN_WERROR=ON -DGLYPHKILN_INSPECTOR=ON
# The tests and benchmarks, turned on in the same build directory by the
# targets that use them (and staying on there for later builds).
TEST_FLAGS = -DGLYPHKILN_TESTS=ON -DGLYPHKILN_BENCH=ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build configure configure-tests deps test test-sanitize test-tsan fault-sweep fuzz bench demo clean windows-deps windows test-windows

all: build

# Everything the tests use (scripts/install-deps test).
deps:
	@scripts/install-deps test

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PROJECT_FLAGS) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/build.ninja

configure-tests: configure
	cmake -S . -B $(BUILD_DIR) $(PROJECT_FLAGS) $(TEST_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: deps
	$(MAKE) configure-tests
	$(MAKE) build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer,
# stopping at the first report.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer

# The flags travel in CXXFLAGS and LDFLAGS, so that projects the tests
# configure themselves (the reader's install test) link the sanitizers too.
test-sanitize: deps
	CXXFLAGS="$(SANITIZE_FLAGS)" LDFLAGS="$(SANITIZE_FLAGS)" \
		cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(PROJECT_FLAGS) $(TEST_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && CXXFLAGS="$(SANITIZE_FLAGS)" LDFLAGS="$(SANITIZE_FLAGS)" \
		ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The library's tests, which build and save atlases on several threads at
# once, and the platform layer's (the temporary files' list, their names)
# under ThreadSanitizer, stopping at the first report. Only the test
# executable is built, with what it runs (the program and the inspector).
TSAN_DIR ?= build-tsan
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
TSAN_TESTS = Library|TemporaryRegistry|TemporaryNames

test-tsan: deps
	CXXFLAGS="$(TSAN_FLAGS)" LDFLAGS="$(TSAN_FLAGS)" \
		cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PROJECT_FLAGS) \
		-DGLYPHKILN_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target glyphkiln_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The full fault sweep (tests/fault_sweep/): each program run once per
# injected failure, every system call with every error listed for it and
# every allocation; `make test` runs a smaller one.
fault-sweep: deps
	$(MAKE) configure-tests
	$(MAKE) build
	cmake --build $(BUILD_DIR) --target fault-sweep

# libFuzzer harnesses (clang), each run for FUZZ_SECONDS.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@scripts/install-deps fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DGLYPHKILN_WERROR=ON -DGLYPHKILN_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	fuzz/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

# glyphkiln against the FreeType floor on generated workloads, and the
# placement microbenchmarks; BENCH_RUNS timed runs of each (default 7).
bench:
	@scripts/install-deps bench
	$(MAKE) configure
	cmake -S . -B $(BUILD_DIR) -DGLYPHKILN_BENCH=ON
	$(MAKE) build
	bench/run-bench $(BUILD_DIR)

# Windows (64-bit, MinGW-w64) cross-build. `make windows-deps` installs the
# cross compiler, Wine, MinGW zlib and Meson, and builds static FreeType,
# libpng, HarfBuzz and GoogleTest from Debian's sources into WINDOWS_PREFIX
# (once; later runs only check the stamp). A Windows build then configures with
#   cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) \
#       -DCMAKE_PREFIX_PATH=$(WINDOWS_PREFIX)
# and CTest runs the .exe files under Wine through scripts/wine-run (the
# toolchain file makes it the cross-compiling emulator; its Wine prefix is
# $(WINDOWS_DIR)/wineprefix).
WINDOWS_DIR ?= build-windows
WINDOWS_TOOLCHAIN = $(CURDIR)/cmake/mingw-w64-x86_64.cmake
WINDOWS_PREFIX = $(CURDIR)/$(WINDOWS_DIR)/deps/prefix

windows-deps:
	@scripts/install-windows-deps
	@JOBS=$(JOBS) scripts/build-windows-deps $(WINDOWS_DIR)

# glyphkiln.exe, glyphkiln-inspect.exe and the tests, static, in WINDOWS_DIR;
# the benchmarks and fuzzers stay Linux-only.
WINDOWS_FLAGS = -DGLYPHKILN_WERROR=ON -DGLYPHKILN_INSPECTOR=ON -DGLYPHKILN_TESTS=ON \
	-DGLYPHKILN_BENCH=OFF -DGLYPHKILN_FUZZ=OFF

windows: windows-deps
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_TOOLCHAIN_FILE=$(WINDOWS_TOOLCHAIN) -DCMAKE_PREFIX_PATH=$(WINDOWS_PREFIX) \
		-DGLYPHKILN_LINUX_PROGRAM=$(CURDIR)/$(BUILD_DIR)/glyphkiln \
		-DGLYPHKILN_LINUX_INSPECTOR=$(CURDIR)/$(BUILD_DIR)/tools/glyphkiln-inspect $(WINDOWS_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

# The whole suite under Wine, and the Linux and Windows programs compared
# byte for byte (which needs the Linux build too).
# One Wine server stays up for the whole run (started anew, after the Wine
# prefix is made), and the tests run one at a time: a server that ended
# between two tests while the next one connected, and Wine programs started
# side by side, made tests fail or hang now and then. So each takes a fraction
# of a second instead of seconds. The server and the tests run under Xvfb, so
# that a test can make a console window and read its attributes back.
WINE_ENV = WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wineprefix
test-windows: deps windows
	$(MAKE) build
	scripts/wine-run $(WINDOWS_DIR)/glyphkiln.exe --version >/dev/null
	-$(WINE_ENV) wineserver -k
	$(WINE_ENV) xvfb-run -a sh -c 'wineserver -p && \
		timeout 120 scripts/wine-run $(WINDOWS_DIR)/glyphkiln.exe --version >/dev/null && \
		cd $(WINDOWS_DIR) && ctest --output-on-failure --timeout 120; status=$$?; \
		wineserver -k; exit $$status'

# Builds only what it runs: the program and the inspector.
demo:
	@scripts/install-deps build
	$(MAKE) configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target glyphkiln glyphkiln-inspect
	cd example && ../$(BUILD_DIR)/glyphkiln fonts.txt 2
	@echo
	$(BUILD_DIR)/tools/glyphkiln-inspect example/fonts.ovx --png example/fontsAtlas.png
	$(BUILD_DIR)/tools/glyphkiln-inspect example/fonts.ovx --config example/fonts.txt \
		--render "Glyphkiln atlas" --set "DejaVu SerifBook32" --png example/fontsSample.png \
		--html example/fontsViewer.html >/dev/null
	@echo
	@echo "demo: wrote example/fontsAtlas.ovx (atlas image) and example/fonts.ovx (glyph descriptor)"
	@echo "demo: wrote example/fontsAtlas.png (the atlas as a picture) and example/fontsSample.png"
	@echo "      (\"Glyphkiln atlas\" laid out from the atlas, kerned and on the font's own baseline)"
	@echo "demo: wrote example/fontsViewer.html, the atlas to look at in a browser"

# The Debian package, from a release build of its own installed under /usr:
# $(PACKAGE_DIR)/glyphkiln_<version>_<arch>.deb.
PACKAGE_DIR ?= build-package
.PHONY: package

package:
	@scripts/install-deps package
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DGLYPHKILN_WERROR=ON -DGLYPHKILN_INSPECTOR=ON $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	@echo "package: wrote $$(ls $(PACKAGE_DIR)/glyphkiln_*.deb)"

clean:
	rm -rf $(BUILD_DIR)
