# Thin wrapper over CMake: make · make play · make test · make bench · make install
PRESET ?= default
# The preset's build tree and where it puts the game (CMakePresets.json): the default preset
# builds in build/cmake and puts the game in build/, every other preset uses build/<preset>.
BUILD  := $(if $(filter default,$(PRESET)),build/cmake,build/$(PRESET))
GAME   := $(if $(filter default,$(PRESET)),build,build/$(PRESET))/novacaduceus
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# make play builds the game alone (the play preset: no tests, tools or benchmarks), or the
# game of the PRESET named.
PLAY   := $(if $(filter default,$(PRESET)),play,$(PRESET))

.PHONY: all build install-build play test unit e2e format-check sanitized web-test bench soak fuzz fuzz-smoke install uninstall package package-check pictures lint format deps test-deps web web-play clean recordings

# make builds the game, its tests, tools and benchmarks (the preset's tree), and the game to
# install (build/install, for PREFIX: what `sudo make install` then installs).
all: build install-build

# What building and playing need; test-deps adds the tests' and tools' packages. Only these,
# make play and make test install packages (scripts/install-deps); every other target checks
# what it needs and, when something is missing, names it and the command that installs it.
deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps test

NEEDS := scripts/install-deps --check

build:
	@$(NEEDS) test
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: $(if $(filter play,$(PLAY)),deps,test-deps)
	@cmake --preset $(PLAY) >/dev/null
	@cmake --build --preset $(PLAY) -j $(JOBS) --target novacaduceus
	@$(if $(filter default,$(PLAY)),build,build/$(PLAY))/novacaduceus

# Every test, phase by phase, each with a header and a result line; the run goes on past a
# failing phase, shows every failure in full at the end and then a table of the phases
# (scripts/test-report; docs/development.md lists the phases). The single phases run alone
# the same way: make unit, e2e, format-check, sanitized, fuzz-smoke, package-check, web-test.
REPORT := PRESET=$(PRESET) JOBS=$(JOBS) scripts/test-report
test: test-deps
	@$(REPORT)

unit:
	@$(NEEDS) test
	@$(REPORT) build unit
e2e:
	@$(NEEDS) test
	@$(REPORT) build e2e
format-check:
	@$(NEEDS) test
	@$(REPORT) format
sanitized:
	@$(NEEDS) test
	@$(REPORT) sanitize
fuzz-smoke:
	@$(NEEDS) test
	@$(REPORT) fuzz
package-check:
	@$(NEEDS) test
	@$(REPORT) package

# The unit and scripted tests built with emscripten and the page's modules (tests/web), run under
# node, then the browser test; one line says they were skipped when the web tools are missing.
web-test:
	@$(NEEDS) test
	@$(REPORT) wasm browser

# The game in a web browser: the page in build/web, built with emscripten (scripts/install-deps web).
# web-play serves it on 127.0.0.1 (PORT=, 8080 by default) until Ctrl+C.
PORT ?= 8080
web:
	@$(NEEDS) web
	@export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs; \
	  cmake --preset wasm >/dev/null && cmake --build --preset wasm -j $(JOBS) --target novacaduceus nova_page

web-play: web
	@echo "Novacaduceus in the browser: http://127.0.0.1:$(PORT)/  (Ctrl+C stops the server)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web

# The README's pictures (docs/*.svg) and the desktop icon (data/icons: SVG, and PNG at every
# size), made anew by the game on the headless console, and the screens as PNG for software
# centres (docs/*.png, drawn by rsvg-convert); a test fails while a checked-in one differs.
SCREENSHOTS := title menu distribution voyage landing destruction
pictures: build
	@$(BUILD)/tools/nova_screenshots docs data/icons
	@for shot in $(SCREENSHOTS); do rsvg-convert -o docs/$$shot.png docs/$$shot.svg && echo docs/$$shot.png; done

bench: build
	@scripts/run-bench $(BUILD)

# Only the long runs of the headless game: 10,000 missions in a row, then a million random keys.
# Then a minute of random play of the real binary under Bombadil (skipped without node and npm),
# and a hundred random games of it recorded and replayed headless to the same screen.
soak: build
	@$(BUILD)/bench/nova_soak
	@$(BUILD)/tests/nova_monkey --keys 1000000 $(if $(NOVA_MONKEY_SEED),--seed $(NOVA_MONKEY_SEED))
	@scripts/bombadil-run $(GAME)
	@NOVA_EXACT_GAMES=100 $(BUILD)/tests/nova_e2e_tests --gtest_filter=Recording.RandomGamesReplayExactly

# The golden recordings of tests/recordings, recorded anew: the real game played in the
# pseudo-terminal to each outcome (a couple of minutes; missions are played again until their
# rolls allow the outcome). Each comes with what --check prints for it, which make test compares.
recordings: build
	@$(BUILD)/tests/nova_record_goldens tests/recordings

# The libFuzzer targets, built with clang into build/fuzz (run one longer as scripts/fuzz-smoke says).
fuzz:
	@$(NEEDS) test
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# The game to install, built as the Debian package builds it (Debian's flags with every
# hardening, the C++ runtime shared) in build/install for PREFIX: /usr puts it in /usr/games as
# Debian does, any other prefix in PREFIX/bin. `make install` installs it, stripped, with the
# man page, desktop entry, icons, metainfo and documents, and builds nothing: `make` first, as
# yourself, then `sudo make install`. DESTDIR stages the install elsewhere.
PREFIX ?= /usr/local
INSTALL_TREE ?= build/install

install-build:
	@$(NEEDS)
	@PREFIX=$(PREFIX) TREE=$(INSTALL_TREE) JOBS=$(JOBS) scripts/install build

install:
	@PREFIX=$(PREFIX) DESTDIR=$(DESTDIR) TREE=$(INSTALL_TREE) scripts/install install

# Removes what the install under PREFIX (and DESTDIR) put there, as the list it installed
# beside the game names it (PREFIX/share/novacaduceus/installed-files), and the folders it made
# when they are left empty; no build tree needed.
uninstall:
	@PREFIX=$(PREFIX) DESTDIR=$(DESTDIR) scripts/install uninstall

# The Debian packages, built by dpkg-buildpackage from a copy of the tree: the source package
# and novacaduceus_X.Y_<arch>.deb (and its -dbgsym) in build/package, reproducible.
package:
	@$(NEEDS) package
	@JOBS=$(JOBS) scripts/package build

# clang-tidy (.clang-tidy) and cppcheck on src/; fails on any finding (scripts/lint).
lint:
	@$(NEEDS) test
	@cmake --preset $(PRESET) >/dev/null
	@JOBS=$(JOBS) scripts/lint $(BUILD)

# Formats src/, tests/, bench/ and tools/ with the checked-in .clang-format (scripts/format).
format:
	@$(NEEDS) test
	@scripts/format

# Everything the builds and tests made: build/ and the test tools npm installed.
clean:
	@rm -rf build tests/browser/node_modules tests/bombadil/node_modules
