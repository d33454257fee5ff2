# The two commands of the README. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GEN := -G Ninja
# Line tables only: enough for backtraces and sanitizer reports, and much quicker to build on the
# two-core machines CI may get.
LINES_ONLY := -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

.PHONY: run test build deps bench perf clean sanitize fuzz soak tsan killtest test-arm64
FUZZ_SECONDS ?= 60
# FUZZ_RUNS=N stops each target after N executions instead (FUZZ_MAX_SECONDS=S: or after S seconds);
# FUZZ_JOBS targets run at a time; FUZZ_WORKERS="Target=N ..." gives a target N processes.
# FUZZ_TARGETS="FuzzPieces FuzzScript" runs only those.
FUZZ_RUNS ?=
FUZZ_MAX_SECONDS ?=
FUZZ_WORKERS ?=
FUZZ_TIMEOUT ?= 10
FUZZ_JOBS ?= 8
FUZZ_MERGE ?= 0

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR)/release $(GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)/release -j $(JOBS)

run: build
	@bash scripts/run-game.sh $(BUILD_DIR)/release/railwild $(ARGS)

test: deps
	@cmake -S . -B $(BUILD_DIR)/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINES_ONLY) >/dev/null
	@cmake --build $(BUILD_DIR)/test -j $(JOBS)
	@bash scripts/smoke.sh $(BUILD_DIR)/test
	@cd $(BUILD_DIR)/test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@$(BUILD_DIR)/release/bench/railwild_bench

# The budgets of docs/performance.md in one table (release build, headless and offscreen runs).
perf: build
	@bash scripts/perf.sh $(BUILD_DIR)/release

# Frame-pointer unwinding on malloc: the slow unwinder deadlocks inside libgcc when the software GL
# driver registers its JIT code's unwind tables, and the driver stays loaded (engine/platform/Window)
# so its own frames are named without it.
sanitize: deps
	@cmake -S . -B $(BUILD_DIR)/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DRAILWILD_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD_DIR)/asan -j $(JOBS)
	@cd $(BUILD_DIR)/asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Headless autopilot runs under the sanitizer build with leak checking: make soak RUNS=N.
# Optimised, with asserts on: a run is mostly start-up, and a 10,000-run soak is a matter of CPU
# hours; the sanitizers and asserts check the same code paths as in a Debug build.
RUNS ?= 20
SOAK_SECONDS ?= 60
soak: deps
	@cmake -S . -B $(BUILD_DIR)/asan-soak $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" -DRAILWILD_SANITIZE=ON \
		-DRAILWILD_TESTS=OFF -DRAILWILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR)/asan-soak -j $(JOBS) --target railwild
	@bash scripts/soak.sh $(BUILD_DIR)/asan-soak/railwild $(RUNS) $(SOAK_SECONDS) $(JOBS)

# ThreadSanitizer over everything that runs threads: headless and offscreen starts, the service
# under load and the tests (scripts/tsan.sh): make tsan TSAN_SEEDS=N. -O1 keeps the reports' stacks
# whole; the benchmarks are left out.
TSAN_SEEDS ?= 6
TSAN_SECONDS ?= 20
TSAN_FLAGS := -O1 -g -fsanitize=thread
tsan: deps
	@cmake -S . -B $(BUILD_DIR)/tsan $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(TSAN_FLAGS)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(TSAN_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DRAILWILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR)/tsan -j $(JOBS)
	@bash scripts/tsan.sh $(BUILD_DIR)/tsan $(TSAN_SEEDS) $(TSAN_SECONDS) $(JOBS)

# FUZZ_OPT=-O0 (CI's five-second pass) compiles the targets in half the time and runs them at about
# half the speed; long passes keep -O2.
FUZZ_OPT ?= -O2
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)/fuzz $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(FUZZ_OPT) -g1 -DNDEBUG" \
		-DRAILWILD_FUZZ=ON -DRAILWILD_TESTS=OFF -DRAILWILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR)/fuzz -j $(JOBS) --target railwild_fuzz
	@FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_MAX_SECONDS=$(FUZZ_MAX_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_WORKERS="$(FUZZ_WORKERS)" FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) \
		FUZZ_MERGE=$(FUZZ_MERGE) FUZZ_TARGETS="$(FUZZ_TARGETS)" bash scripts/fuzz.sh $(BUILD_DIR)/fuzz $(FUZZ_SECONDS)

# The whole game killed at random moments of runs, game overs and payouts: make killtest KILLS=N.
KILLS ?= 200
KILL_JOBS ?= 4
killtest: deps
	@cmake -S . -B $(BUILD_DIR)/test $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINES_ONLY) >/dev/null
	@cmake --build $(BUILD_DIR)/test -j $(JOBS) --target railwild
	@python3 scripts/killtest.py $(BUILD_DIR)/test/railwild $(KILLS) --jobs $(KILL_JOBS)

# The phone's CPU: cross-builds everything for 64-bit ARM, runs the tests under qemu-user and a
# headless bot run of ARM64_BOT_SECONDS of game time, and prints its emulated frames per second.
# Not part of CI (docs/android.md has its time). Tests labelled ARM64_SKIP_LABEL are left out; none
# carries the label today.
ARM64_DIR ?= $(BUILD_DIR)/arm64
ARM64_BOT_SECONDS ?= 60
ARM64_SKIP_LABEL ?= slow-emulated
ARM64_TOOLCHAIN := $(CURDIR)/cmake/toolchain-aarch64-linux-gnu.cmake
test-arm64:
	@bash scripts/install-arm64-deps.sh
	@cmake -S . -B $(ARM64_DIR) $(GEN) -DCMAKE_TOOLCHAIN_FILE=$(ARM64_TOOLCHAIN) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINES_ONLY) >/dev/null
	@cmake --build $(ARM64_DIR) -j $(JOBS)
	@cd $(ARM64_DIR) && ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen \
		ctest --output-on-failure -j $(JOBS) --timeout 1800 -LE '^$(ARM64_SKIP_LABEL)$$'
	@bash scripts/arm64-bot-run.sh $(ARM64_DIR) $(ARM64_BOT_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
