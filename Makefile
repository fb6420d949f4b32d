# Thin wrapper over CMake: make · make play · make test · make bench · make install
PRESET ?= default
BUILD  := build/cmake
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build play test sanitized bench install deps clean

all: build

deps:
	@scripts/install-deps

build:
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: deps build
	@build/novacaduceus

# Every test: the unit and scripted tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, then all of them, the real binary's included.
test: deps build
	@if [ "$(PRESET)" = default ]; then $(MAKE) --no-print-directory sanitized; fi
	@ctest --preset $(PRESET) -j $(JOBS)

# The unit and scripted tests built and run with both sanitizers; any report fails the run.
sanitized:
	@echo "== unit and scripted tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS) --progress

bench: deps build
	@scripts/run-bench $(BUILD)

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf build
