# Thin wrapper over CMake: make · make play · make test · make bench · make install
PRESET ?= default
# The preset's build tree and where it puts the game (CMakePresets.json): the default preset
# builds in build/cmake and puts the game in build/, every other preset uses build/<preset>.
BUILD  := $(if $(filter default,$(PRESET)),build/cmake,build/$(PRESET))
GAME   := $(if $(filter default,$(PRESET)),build,build/$(PRESET))/novacaduceus
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: recordings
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

# The README's pictures (docs/*.svg) and the desktop icon (data/novacaduceus.svg), made anew by
# the game on the headless console; a test fails while a checked-in one differs from them.
pictures: deps build
	@$(BUILD)/tools/nova_screenshots docs data/novacaduceus.svg

bench: deps build
	@scripts/run-bench $(BUILD)

# Only the long runs of the headless game: 10,000 missions in a row, then a million random keys.
# Then a minute of random play of the real binary under Bombadil (skipped without node and npm),
# and a hundred random games of it recorded and replayed headless to the same screen.
soak: deps build
	@$(BUILD)/bench/nova_soak
	@$(BUILD)/tests/nova_monkey --keys 1000000 $(if $(NOVA_MONKEY_SEED),--seed $(NOVA_MONKEY_SEED))
	@scripts/bombadil-run $(GAME)
	@NOVA_EXACT_GAMES=100 $(BUILD)/tests/nova_e2e_tests --gtest_filter=Recording.RandomGamesReplayExactly

# The golden recordings of tests/recordings, recorded anew: the real game played in the
# pseudo-terminal to each outcome (a couple of minutes; missions are played again until their
# rolls allow the outcome). Each comes with what --check prints for it, which make test compares.
recordings: deps build
	@$(BUILD)/tests/nova_record_goldens tests/recordings

# The libFuzzer targets, built with clang into build/fuzz (run one longer as scripts/fuzz-smoke says).
fuzz:
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for a few seconds from its seed corpus; fails on any crash.
fuzz-smoke:
	@echo "== fuzz targets, a few seconds each"
	@scripts/fuzz-smoke

# Installing builds the game in a tree of its own for the prefix: /usr puts it in /usr/games as
# Debian does, any other prefix in PREFIX/bin. DESTDIR stages the whole install elsewhere.
PREFIX ?= /usr/local
INSTALL_BUILD := build/install

install: deps
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DNOVA_TESTS=OFF -DNOVA_BENCH=OFF -DNOVA_OUTPUT_DIR=$(CURDIR)/$(INSTALL_BUILD) >/dev/null
	@cmake --build $(INSTALL_BUILD) -j $(JOBS)
	@cmake --install $(INSTALL_BUILD)

# Removes exactly what the last install put there, as its manifest lists it.
uninstall:
	@test -f $(INSTALL_BUILD)/install_manifest.txt || { echo "uninstall: nothing installed from this tree"; exit 1; }
	@while read -r f || [ -n "$$f" ]; do rm -fv "$(DESTDIR)$$f"; done < $(INSTALL_BUILD)/install_manifest.txt

# The Debian package novacaduceus_X.Y_<arch>.deb, in build/package.
package: deps
	@scripts/package build

# Builds the package and checks it: its file list, and lintian (no errors); skipped with a
# message where dpkg-deb is missing.
package-check: deps
	@echo "== the Debian package"
	@scripts/package check

# clang-tidy (.clang-tidy) and cppcheck on src/; fails on any finding (scripts/lint).
lint: deps
	@cmake --preset $(PRESET) >/dev/null
	@JOBS=$(JOBS) scripts/lint $(BUILD)

# Formats src/, tests/, bench/ and tools/ with the checked-in .clang-format (scripts/format).
format: deps
	@scripts/format

clean:
	@rm -rf build
