// Writes the page's contract with the game's module as a JavaScript module: what novaKey
// answers for a key, the modifier bits it reads, what the game says it waits for, and the 16
// PC colours as the page is given them, and the cursor's shapes. The page imports it (web/keys.js), and so
// does the browser test that draws against the colours, so that each value has its home in the C++.
//
//   nova_page_contract FILE   (built for node with the page and run by the page's build)
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/palette_rgb.h"
#include "platform/web/page_codes.h"

namespace {

using Names = std::initializer_list<std::pair<const char*, int>>;

// ---- The C++ values the contract is made of ---------------------------------------------
// The verdicts, modifier bits and waits as the module's side names them
// (src/platform/web/page_codes.h), and the PC colours' RGB as its terminal paints them
// (src/platform/palette_rgb.h).

namespace codes = nova::page_codes;

const Names verdicts = {
    {"notOurs", codes::keyNotOurs},
    {"key", codes::keyOfTheGame},
    {"refused", codes::keyRefused},
};

const Names modifiers = {
    {"ctrl", codes::modifierCtrl},
    {"alt", codes::modifierAlt},
    {"shift", codes::modifierShift},
    {"meta", codes::modifierMeta},
};

const Names waits = {
    {"nothing", codes::waitNothing}, {"anyKey", codes::waitAnyKey}, {"space", codes::waitSpace},
    {"choice", codes::waitChoice},   {"entry", codes::waitEntry},
};

const Names cursors = {
    {"hidden", codes::cursorHidden}, {"overwrite", codes::cursorOverwrite}, {"insert", codes::cursorInsert}};

const std::array<std::uint32_t, 16>& paletteRgb() { return nova::terminal_palette::pcRgb; }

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
  table(out, "The cursor's shape in a present.", "CURSORS", cursors);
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
