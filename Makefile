# The two commands of the README: `make play` and `make test`.
BUILD     ?= build
BENCH     ?= build-bench
JOBS      ?= $(shell nproc)
CMAKE_ARGS ?=
DOORDIR   ?=

.PHONY: all build play test test-sanitize bench install clean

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
# runs every test.
test:
	scripts/install-test-deps.sh $(BUILD)
	cmake -S . -B $(BUILD) -DTAV_TESTS=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DTAV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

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
	scripts/install-door.sh $(BUILD) "$(DOORDIR)"

clean:
	rm -rf $(BUILD) $(BENCH)
