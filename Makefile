# Thin wrapper over CMake: make · make play · make test · make bench · make install
PRESET ?= default
# The preset's build tree and where it puts the game (CMakePresets.json): the default preset
# builds in build/cmake and puts the game in build/, every other preset uses build/<preset>.
BUILD  := $(if $(filter default,$(PRESET)),build/cmake,build/$(PRESET))
GAME   := $(if $(filter default,$(PRESET)),build,build/$(PRESET))/novacaduceus
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build play test format-check sanitized web-test bench soak fuzz fuzz-smoke install uninstall package package-check pictures lint format deps web web-play clean

all: build

deps:
	@scripts/install-deps

build:
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: deps build
	@$(GAME)

# Every test: the sources' formatting, the unit and scripted tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, a few seconds of each fuzz target, the Debian package and its
# lintian check, the tests compiled to WebAssembly and the page in Chromium (where
# scripts/install-deps web has installed their tools), then all the tests, the real binary's included.
test: deps build
	@if [ "$(PRESET)" = default ]; then $(MAKE) --no-print-directory format-check sanitized fuzz-smoke package-check web-test; fi
	@ctest --preset $(PRESET) -j $(JOBS)

# One line and a failure when a source does not match .clang-format (make format mends it).
format-check:
	@out=$$(scripts/format --check) || { echo "$$out" | tail -n 1; exit 1; }

# The unit and scripted tests built and run with both sanitizers; any report fails the run.
sanitized:
	@echo "== unit and scripted tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS) --progress

# The unit and scripted tests built with emscripten and run under node, then the browser test;
# one line says they were skipped when the web tools are missing.
web-test:
	@JOBS=$(JOBS) scripts/web-test

# The game in a web browser: the page in build/web, built with emscripten (scripts/install-deps web).
# web-play serves it on 127.0.0.1 (PORT=, 8080 by default) until Ctrl+C.
PORT ?= 8080
web:
	@scripts/install-deps web
	@export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs; \
	  cmake --preset wasm >/dev/null && cmake --build --preset wasm -j $(JOBS) --target novacaduceus nova_page

web-play: web
	@echo "Novacaduceus in the browser: http://127.0.0.1:$(PORT)/  (Ctrl+C stops the server)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web

# The README's pictures (docs/*.svg) and the desktop icon (data/icons: SVG, and PNG at every
# size), made anew by the game on the headless console; a test fails while a checked-in one
# differs from them.
pictures: deps build
	@$(BUILD)/tools/nova_screenshots docs data/icons

bench: deps build
	@scripts/run-bench $(BUILD)

# Only the long runs of the headless game: 10,000 missions in a row, then a million random keys.
# Then a minute of random play of the real binary under Bombadil (skipped without node and npm).
soak: deps build
	@$(BUILD)/bench/nova_soak
	@$(BUILD)/tests/nova_monkey --keys 1000000 $(if $(NOVA_MONKEY_SEED),--seed $(NOVA_MONKEY_SEED))
	@scripts/bombadil-run $(GAME)

# The libFuzzer targets, built with clang into build/fuzz (run one longer as scripts/fuzz-smoke says).
fuzz:
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for a few seconds from its seed corpus; fails on any crash.
fuzz-smoke:
	@echo "== fuzz targets, a few seconds each"
	@scripts/fuzz-smoke

# Installing builds the game in a tree of its own for the prefix, with the release build's
# hardening: /usr puts it in /usr/games as Debian does, any other prefix in PREFIX/bin. DESTDIR
# stages the whole install elsewhere. It installs the same files as the Debian package.
PREFIX ?= /usr/local

install: deps
	@PREFIX=$(PREFIX) DESTDIR=$(DESTDIR) JOBS=$(JOBS) scripts/install install

# Removes exactly what the last install put there, as its manifest lists it, and the folders it
# made when they are left empty.
uninstall:
	@PREFIX=$(PREFIX) DESTDIR=$(DESTDIR) scripts/install uninstall

# The Debian package novacaduceus_X.Y_<arch>.deb, in build/package: hardened, reproducible.
package: deps
	@JOBS=$(JOBS) scripts/package build

# Builds the package twice and checks it: the same SHA-256 from two folders at two times, its
# file list, make install's, hardening-check, appstreamcli, desktop-file-validate and lintian
# -I --pedantic (any tag fails); skipped with a message where dpkg-deb is missing.
package-check: deps
	@echo "== the Debian package"
	@JOBS=$(JOBS) scripts/package check

# clang-tidy (.clang-tidy) and cppcheck on src/; fails on any finding (scripts/lint).
lint: deps
	@cmake --preset $(PRESET) >/dev/null
	@JOBS=$(JOBS) scripts/lint $(BUILD)

# Formats src/, tests/, bench/ and tools/ with the checked-in .clang-format (scripts/format).
format: deps
	@scripts/format

clean:
	@rm -rf build
