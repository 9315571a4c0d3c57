# The two commands of the README do all the set-up on a fresh Debian 12 machine.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
DEBIAN_PACKAGES := cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl1-mesa-dev \
	libsqlite3-dev sqlite3 libharfbuzz-dev libbenchmark-dev xvfb xauth poppler-utils fonts-dejavu-core \
	clang-14 libclang-rt-14-dev desktop-file-utils appstream file dpkg-dev \
	clang-format-14 pkg-config postgresql libpq-dev
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

PREFIX     ?= /usr/local

.PHONY: all setup configure build run test bench test-asan test-crash fuzz clean install package format format-check

all: build

# Installs only what is missing, so a second run costs a dpkg query.
setup:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

# Configures afresh when CMAKE_ARGS differ from those the build folder was configured with,
# so that an option given (or dropped) on the command line is never silently ignored.
configure: setup
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(BUILD)/.cmake-args 2>/dev/null)" != '$(strip $(CMAKE_ARGS))' ]; then \
	  rm -f $(BUILD)/CMakeCache.txt; \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) && \
	  printf '%s\n' '$(strip $(CMAKE_ARGS))' > $(BUILD)/.cmake-args; \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/lineary

test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

# Installs the program, its files, the desktop entry, icons, metadata and manual page under PREFIX.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files under /usr: $(BUILD)/lineary_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Every benchmark program at 10,000 and 100,000 people; BENCH_LARGE=1 adds 1,000,000.
# BENCH_ARGS go to each program (e.g. BENCH_ARGS=--benchmark_filter=Find).
BENCH_LARGE ?=
BENCH_ARGS  ?=
bench: build
	xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'status=0; \
	  for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; \
	    $(if $(filter 1,$(BENCH_LARGE)),LINEARY_BENCH_LARGE=1) "$$b" $(BENCH_ARGS) || status=1; done; exit $$status'

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer; any report
# (a leak too, outside the system libraries of tests/lsan.supp) fails the test.
test-asan:
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DASAN=ON $(CMAKE_ARGS)"

# The crash tests alone with more kills, and the two programs on one shared family with
# more commands each: make test-crash KILLS=1000 COMMANDS=5000
KILLS ?= 1000
COMMANDS ?= 2000
test-crash: build
	cd $(BUILD) && LINEARY_CRASH_KILLS=$(KILLS) LINEARY_SHARE_COMMANDS=$(COMMANDS) ctest --output-on-failure -V -R '^crash\.'

# Every libFuzzer target for FUZZ_SECONDS each (clang 14); the summary is in $(FUZZ_BUILD)/fuzz-summary.txt.
$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON

fuzz: setup $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The C++ sources in the house style of .clang-format: format-check lists what differs and
# fails; format rewrites those files in place.
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h'
format-check: setup
	@bad=$$($(FORMAT_FILES) | xargs -0 clang-format-14 --dry-run 2>&1 | sed -n 's/^\([^ :][^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u); \
	if [ -n "$$bad" ]; then printf 'not formatted: %s\n' $$bad; echo "format-check: run 'make format' to mend them"; exit 1; fi; \
	echo "format-check: every C++ file is formatted"

format: setup
	$(FORMAT_FILES) | xargs -0 clang-format-14 -i

clean:
	rm -rf $(BUILD) build-asan $(FUZZ_BUILD)
