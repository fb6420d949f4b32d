// The keys of every screen in short, as `novacaduceus --help` lists them: a label of 16
// columns (blank on a line that goes on; two blanks at least end it, as help2man wants an
// item's name set off), then what the keys do in clauses parted by "; ".
// tests/flow/key_summary_test.cpp
// plays every clause through the screens, so a change of a screen's keys shows here.
#pragma once

namespace nova {

inline constexpr const char* keySummary =
    "  title         S starts; Esc asks to quit, then Y quits and N goes back\n"
    "  menu          Y the instructions; N a mission; C and S the notices;\n"
    "                Esc the farewell\n"
    "  instructions  any key a mission; Esc the farewell\n"
    "  notice (S)    any key the menu; Esc the farewell\n"
    "  notice (C)    Space the menu; other keys stay; Esc the farewell\n"
    "  entries       digits . - E, then Enter; Left Right Home End Ins Del\n"
    "                Backspace edit; Esc clears; Ctrl+C ends the game\n"
    "  mission end   any key the menu; Esc the farewell\n"
    "  farewell      any key ends the game\n";

}  // namespace nova
