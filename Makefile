# The two commands of the README: `make play` and `make test`.
BUILD     ?= build
BENCH     ?= build-bench
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=
DOORDIR   ?=
MANDIR    ?= /usr/local/share/man
DEB_BUILD ?= build-deb

.PHONY: all build play test test-odd-date test-web test-terminal deb deb-check test-package screenshots test-sanitize check-warnings tidy format format-check fuzz bench install clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds the game and starts local play at this terminal, in play/.
play:
	cmake -S . -B $(BUILD) -DTAV_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tavrel tavibbs
	scripts/play.sh $(BUILD)

# Installs what the tests need when it is missing (and says so), builds,
# runs every test. TEST_DATE runs the whole suite with the clock starting at
# that local time and running on (libfaketime):
#   make test TEST_DATE='2028-02-29 12:00:00'
TEST_DATE ?=
AT_TEST_DATE = $(if $(TEST_DATE),env ASAN_OPTIONS=verify_asan_link_order=0 faketime -f "@$(TEST_DATE)")
test:
	scripts/install-test-deps.sh $(BUILD)
	cmake -S . -B $(BUILD) -DTAV_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(AT_TEST_DATE) ctest --output-on-failure -j $(JOBS) --timeout 600

# The end-to-end tests (built by make test) once more at a date that breaks
# date assumptions: a month's last minute, a leap day, the year's last
# seconds, an ordinary morning, one a day in turn (TEST_DATE= picks one).
test-odd-date:
	scripts/test-odd-date.sh $(BUILD) "$(TEST_DATE)"

# The door inside real boards: ENiGMA½ and WWIV from their source
# archives beside the repository (../shared/bbs, or TAV_BBS_ARCHIVE= and
# TAV_WWIV_ARCHIVE=<archive>), ENiGMA½ installed into the build directory
# once, WWIV built into the cache once, both boards at once, called by
# scripted telnet callers; TAV_BBS_BOARDS=enigma (or wwiv) runs one. WWIV
# runs in a network namespace of its own: as root, or through an
# unprivileged user namespace. Needs Node.js 20 or later, which it installs
# when missing; not part of `make test`.
test-bbs:
	scripts/install-test-deps.sh $(BUILD)
	cmake -S . -B $(BUILD) -DTAV_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tavrel tavibbs bbs_enigma_board_test bbs_wwiv_board_test
	JOBS=$(JOBS) scripts/test-bbs.sh $(BUILD)

# The door in its callers' own terminal programs: SyncTERM (built once from
# its source archive beside the repository, ../shared/term, or
# TAV_TERM_ARCHIVE=<archive>, into the tests' cache) and Debian's telnet in a
# UTF-8 terminal, each in a private tmux; not part of `make test`.
test-terminal:
	scripts/install-test-deps.sh $(BUILD)
	cmake -S . -B $(BUILD) -DTAV_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tavrel terminal_callers_test
	scripts/test-terminal.sh $(BUILD)

# The web pages opened in Debian's headless Chromium (installed when missing,
# about 200 MB): rows, escaping, nothing fetched, no script, no sideways
# scrolling at a phone's width and a desktop's. Not part of `make test`.
test-web:
	scripts/install-test-deps.sh $(BUILD)
	cmake -S . -B $(BUILD) -DTAV_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target web_write_pages
	scripts/test-web.sh $(BUILD)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# WERROR=ON makes its warnings errors too (CI does).
WERROR ?= OFF
test-sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DTAV_SANITIZE=ON -DTAV_WERROR=$(WERROR) -DCMAKE_BUILD_TYPE=Debug"

# Every source built with warnings as errors.
check-warnings:
	cmake -S . -B build-werror -DTAV_TESTS=ON -DTAV_WERROR=ON $(CMAKE_ARGS)
	cmake --build build-werror -j $(JOBS)

# clang-tidy with the project's .clang-tidy over every source of src/.
tidy:
	scripts/install-ci-tools.sh
	cmake -S . -B build-tidy -DTAV_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	run-clang-tidy -p build-tidy -quiet -j $(JOBS) "$(CURDIR)/src/"

FORMATTED = git ls-files -- '*.cpp' '*.h'

format:
	$(FORMATTED) | xargs clang-format -i

format-check:
	scripts/install-ci-tools.sh
	$(FORMATTED) | xargs clang-format --dry-run -Werror

# Every fuzz target built with libFuzzer, each run FUZZ_SECONDS from its corpus.
FUZZ_SECONDS ?= 30
fuzz:
	scripts/install-ci-tools.sh
	scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

bench:
	scripts/install-test-deps.sh --bench $(BENCH)
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=ON -DTAV_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH) -j $(JOBS)
	scripts/run-benchmarks.sh $(BENCH)

# make install DOORDIR=/bbs/doors/tavrel
install:
	@test -n "$(DOORDIR)" || { echo "usage: make install DOORDIR=<door directory>"; exit 2; }
	cmake -S . -B $(BUILD) -DTAV_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target tavrel tavibbs
	scripts/install-door.sh $(BUILD) data "$(DOORDIR)"
	scripts/install-man.sh $(BUILD)/man "$(MANDIR)" "$(DOORDIR)"

# A Debian package (build-deb/tavrel_<version>-1_<arch>.deb), built with
# Debian's hardening flags (dpkg-buildflags: fortify, stack protector,
# relro, bindnow, PIE) and checked by lintian at warning level when it is
# installed. DEB_RELEASE=2 builds the same release as revision 2.
DEB_RELEASE ?= 1
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb:
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DTAV_TESTS=OFF -DTAV_DEB_RELEASE=$(DEB_RELEASE) \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" $(CMAKE_ARGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/tavrel_*.deb
	cd $(DEB_BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then lintian --fail-on error,warning $(DEB_BUILD)/tavrel_*.deb; \
	else echo "lintian is not installed: the package was not checked"; fi

# The package unpacked into a temporary root: a door directory prepared by
# its helper, and local play started there.
deb-check: deb
	scripts/check-deb.sh $(DEB_BUILD)

# The package route of a board that runs as its own user, in a fresh Debian
# 12 root made by debootstrap (cached outside the checkout): install, a door
# owned by bbs, callers over stdio and a DOOR32.SYS socket, the league as
# bbs, an upgrade, remove and purge. Needs root; not part of `make test`.
test-package:
	scripts/test-package.sh $(DEB_BUILD)

# The README's pictures, from the game's own screens as the end-to-end
# harness captures them, drawn with a CP437 font by ansilove.
screenshots:
	scripts/make-screenshots.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BENCH) $(DEB_BUILD) build-asan build-werror build-tidy build-fuzz
