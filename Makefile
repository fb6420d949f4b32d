# Thin wrapper over CMake: make · make play · make test · make bench · make install
PRESET ?= default
BUILD  := build/cmake
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build play test bench install deps clean

all: build

deps:
	@scripts/install-deps

build:
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: deps build
	@build/novacaduceus

test: deps build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: deps build
	@scripts/run-bench $(BUILD)

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf build
