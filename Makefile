# Thin front end over CMake. Every target that a person runs from a fresh clone
# installs what is missing first (scripts/install-deps is quick when nothing is).

BUILD    ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
CLANG_BUILD ?= build-clang
FUZZ_SECONDS ?= 60
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The web page: its own CMake build with emscripten, assembled in $(BUILD)/web.
WEB_BUILD ?= $(BUILD)-web-cmake
WEB_DIR  := $(BUILD)/web
WEB_PORT ?= 8070
# Debian's emscripten runs its optimizer with node and needs Debian's node modules.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

# The builds below are make's children: no "Entering directory" lines from them. The steps of a
# target run in their order; the builds run in parallel themselves.
MAKEFLAGS += --no-print-directory
.NOTPARALLEL:

.PHONY: all deps configure configure-show configure-tests play video check check-clang bench \
        sanitize fuzz package install format clean web serve-web

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps: deps-check

# deps-play, deps-video, deps-check: the packages of one set (see scripts/install-deps).
deps-%:
	scripts/install-deps $*

# A build folder made for the show alone leaves the tests out (they need GoogleTest and Google
# Benchmark); a target that runs tests turns them on in the same folder.
configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure-show:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=OFF

configure-tests: configure
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON

# Only what watching needs: the packages for building and running the show, its four programs
# and its data.
play: deps-play configure-show
	cmake --build $(BUILD) -j $(JOBS) --target show
	cd $(BUILD)/show && ./setup

video: deps-video configure-show
	cmake --build $(BUILD) -j $(JOBS) --target show
	cd $(BUILD)/show && ./morkanth-record --video morkanth.mp4

check: deps configure-tests web
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same build and tests with clang++, in a folder of their own.
check-clang: deps
	@test -f $(CLANG_BUILD)/CMakeCache.txt || cmake -S . -B $(CLANG_BUILD) $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps configure-tests web
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench $(BUILD)

# The page's npm packages, as the lockfile pins them.
node_modules/.package-lock.json: package.json package-lock.json
	scripts/npm-install

# The web page: the data files from the main build's forge, the page's npm packages, then the
# page's own build with emscripten.
web: deps-web configure-show node_modules/.package-lock.json
	cmake --build $(BUILD) -j $(JOBS) --target show
	@test -f $(WEB_BUILD)/CMakeCache.txt || $(EMSCRIPTEN_ENV) emcmake cmake -S web -B $(WEB_BUILD) \
		-DCMAKE_BUILD_TYPE=Release -DWEB_DIR=$(abspath $(WEB_DIR)) -DSHOW_DATA_DIR=$(abspath $(BUILD)/show)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	node scripts/serve-web.mjs $(WEB_DIR) --port $(WEB_PORT)

sanitize: deps
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -LE nosanitize

# libFuzzer targets, built with clang apart from the main build, FUZZ_SECONDS each.
fuzz: deps
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

# A .deb of the installation in $(BUILD)/package/.
package: deps-play configure-show
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack

# The programs, the show's data, the manual pages, the icon and the desktop entry under PREFIX.
PREFIX ?= /usr/local
install: deps-play configure-show
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	find common demo fuzz launcher player tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) $(WEB_BUILD)
