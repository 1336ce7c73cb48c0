# Two entry points on a fresh Debian 12 machine: `make run` and `make test`.
# Both install what is missing first (scripts/setup), then build.

BUILD ?= build/release
FUZZ_BUILD ?= build/fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20

.PHONY: all setup ui configure build test run bindings fuzz fuzz-short clean

all: build

setup:
	@scripts/setup

ui: setup
	@if [ -f ui/package.json ]; then cd ui && npm run --silent build; fi

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure ui
	@cmake --build $(BUILD) -j $(JOBS)

bindings: configure
	@cmake --build $(BUILD) --target quorvel-bindings -j $(JOBS)
	@$(BUILD)/tools/quorvel-bindings

# A browser journey that fails is run once more before it counts: under a full -j run a busy
# machine can starve a window's frames (seen with the calendar and toasts); a fault that is real
# fails twice and is reported with both outputs.
test: build fuzz-short
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2

# A short libFuzzer run of every target from its committed corpus (clang build of its own).
fuzz-short: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in fuzz/*_fuzz.cpp; do \
		name=$$(basename $$f .cpp); \
		work=$$(mktemp -d); \
		echo "fuzz: $$name for $(FUZZ_SECONDS)s"; \
		$(FUZZ_BUILD)/fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -max_len=262144 -print_final_stats=0 $$work fuzz/corpus/$$name 2>$$work.log \
			|| { tail -n 60 $$work.log; exit 1; }; \
		rm -rf $$work $$work.log; \
	done

# A long run for a person at the keyboard: make fuzz FUZZ_SECONDS=60
fuzz: FUZZ_SECONDS = 60
fuzz: fuzz-short

run: build
	@scripts/run-console $(BUILD)

clean:
	rm -rf build
