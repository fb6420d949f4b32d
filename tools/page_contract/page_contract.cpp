// Writes the page's contract with the game's module as a JavaScript module: what novaKey
// answers for a key, the modifier bits it reads, what the game says it waits for, and the 16
// PC colours as the page is given them. The page imports it (web/keys.js), and so does the
// browser test that draws against the colours, so that each value has its home in the C++.
//
//   nova_page_contract FILE   (built for node with the page and run by the page's build)
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "console/devices.h"
#include "platform/terminal_palette.h"
#include "platform/web/browser_keys.h"

namespace {

using Names = std::initializer_list<std::pair<const char*, int>>;

// ---- The C++ values the contract is made of ---------------------------------------------
// Every name this reads from the game is in this section: the verdicts (browser_keys.h), the
// waits (devices.h), and the modifier bits and the palette's RGB as the module uses them.

constexpr int code(nova::BrowserKeyText::Kind kind) { return static_cast<int>(kind); }
constexpr int code(nova::KeyWait wait) { return static_cast<int>(wait); }

const Names verdicts = {
    {"notOurs", code(nova::BrowserKeyText::Kind::NotOurs)},
    {"key", code(nova::BrowserKeyText::Kind::Key)},
    {"refused", code(nova::BrowserKeyText::Kind::Refused)},
};

// The bits novaKey reads its modifiers from, as it reads them (src/platform/web/web_terminal.cpp).
const Names modifiers = {{"ctrl", 1}, {"alt", 2}, {"shift", 4}, {"meta", 8}};

const Names waits = {
    {"nothing", code(nova::KeyWait::Nothing)}, {"anyKey", code(nova::KeyWait::AnyKey)},
    {"space", code(nova::KeyWait::Space)},     {"choice", code(nova::KeyWait::Choice)},
    {"entry", code(nova::KeyWait::Entry)},
};

// The RGB of each PC colour: its xterm-256 colour as xterm shows it, as WebTerminal gives it
// to the page (src/platform/web/web_terminal.cpp).
std::array<std::uint32_t, 16> paletteRgb() {
  std::array<std::uint32_t, 16> rgb{};
  static constexpr std::array<std::uint32_t, 6> levels = {0, 95, 135, 175, 215, 255};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const int index = nova::terminal_palette::xterm256[i];
    if (index >= 232) {
      const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
      rgb[i] = grey << 16 | grey << 8 | grey;
      continue;
    }
    const int cube = index - 16;
    rgb[i] = levels[static_cast<std::size_t>(cube / 36)] << 16 |
             levels[static_cast<std::size_t>(cube / 6 % 6)] << 8 | levels[static_cast<std::size_t>(cube % 6)];
  }
  return rgb;
}

// ---- The module -------------------------------------------------------------------------

void table(std::ostream& out, const char* comment, const char* name, Names entries) {
  out << "\n// " << comment << "\nexport const " << name << " = Object.freeze({";
  const char* separator = " ";
  for (const auto& [key, value] : entries) {
    out << separator << key << ": " << value;
    separator = ", ";
  }
  out << " });\n";
}

std::string contract() {
  std::ostringstream out;
  out << "// The page's contract with the game's module, written by the build from the game's C++\n"
         "// (tools/page_contract): edit the C++, not this file.\n";
  table(out, "What novaKey answers: not a key of the game (the browser keeps it), a key, a key refused.",
        "VERDICTS", verdicts);
  table(out, "The modifiers held, as the bits novaKey reads.", "MODIFIERS", modifiers);
  table(out, "What the game says it waits for (novaJsExpect).", "WAITS", waits);
  out << "\n// The 16 PC colours as [r, g, b], as the terminal game shows them and the module gives them\n"
         "// to the page.\nexport const PALETTE = Object.freeze([";
  const char* separator = "\n  ";
  for (const std::uint32_t c : paletteRgb()) {
    out << separator << "[" << (c >> 16 & 255) << ", " << (c >> 8 & 255) << ", " << (c & 255) << "]";
    separator = ",\n  ";
  }
  out << ",\n]);\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: nova_page_contract FILE\n", stderr);
    return 2;
  }
  std::ofstream file(argv[1]);
  file << contract();
  if (!file.flush()) {
    std::fprintf(stderr, "nova_page_contract: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
