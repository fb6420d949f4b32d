// The title screen's fixed art: the producer's logo, the drip marks over it, the authors'
// aliases and the pieces of the scrolling credits line.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "game/palette.h"

namespace nova::title_art {

// ---- ProducerLogo ------------------------------------------------------------------------
// "Zandra" on a plate that leans right, "velle" below it on one that leans left, hanging
// from the first plate's lower edge; "Productions" follows on the last row.

// Where each row stands: its first character's row and column, its width and colour.
struct LogoPlace {
  int row;
  int column;
  int width;
  int colour;
};

inline constexpr std::array<LogoPlace, 15> logoPlaces{{
    {3, 21, 40, palette::lightCyan},
    {4, 20, 42, palette::lightCyan},
    {5, 19, 43, palette::lightCyan},
    {6, 18, 43, palette::lightCyan},
    {7, 17, 43, palette::lightGreen},
    {8, 16, 43, palette::lightGreen},
    {9, 15, 43, palette::lightGreen},
    {10, 15, 42, palette::lightGreen},
    {11, 26, 31, palette::lightCyan},
    {12, 27, 31, palette::lightCyan},
    {13, 28, 31, palette::lightCyan},
    {14, 29, 31, palette::lightCyan},
    {15, 30, 31, palette::lightGreen},
    {16, 31, 30, palette::lightGreen},
    {17, 32, 28, palette::lightGreen},
}};

// The logo as it stands on screen from column 15 on.
inline constexpr int logoPictureColumn = 15;
inline constexpr std::array<std::string_view, 15> logoPicture{
    R"(      ________________________________________)",
    R"(     / ____                    __             \)",
    R"(    / /_  /                   / /             /)",
    R"(   /   / / ______ ____   ____/ /____ ______  /)",
    R"(  /   / / / __/ // __ \ / __/ // __// __/ / /)",
    R"( /   / /_/ /_/ // / / // /_/ // /  / /_/ / /)",
    R"(/   /___/\__/_//_/ /_/ \__/_//_/   \__/_/ /)",
    R"(\________________________________________/)",
    R"(           \               __  __        \)",
    R"(            \              \ \ \ \        \)",
    R"(             \  __  __  ____\ \ \ \   ____ \)",
    R"(              \ \ \/ / / __ \\ \ \ \ / __ \ \)",
    R"(               \ \  /  \ \___\\ \ \ \\ \___\ \)",
    R"(                \ \/    \____  \_\ \_\\____  /)",
    R"(                 \__________________________/)",
};

struct LogoRow {
  int row;
  int column;
  int colour;
  std::string_view text;
};

// A picture row without its leading blanks, placed where its first character stands.
constexpr LogoRow logoRow(std::size_t index) {
  const std::string_view line = logoPicture[index];
  const std::size_t first = line.find_first_not_of(' ');
  const LogoPlace& place = logoPlaces[index];
  return {place.row, logoPictureColumn + static_cast<int>(first), place.colour, line.substr(first)};
}

inline constexpr std::array<LogoRow, 15> producerLogo{
    logoRow(0), logoRow(1), logoRow(2),  logoRow(3),  logoRow(4),  logoRow(5),  logoRow(6),  logoRow(7),
    logoRow(8), logoRow(9), logoRow(10), logoRow(11), logoRow(12), logoRow(13), logoRow(14),
};

constexpr bool logoFitsItsPlaces() {
  for (std::size_t i = 0; i < producerLogo.size(); ++i) {
    const LogoRow& row = producerLogo[i];
    const LogoPlace& place = logoPlaces[i];
    if (row.column != place.column || static_cast<int>(row.text.size()) != place.width) return false;
    if (row.text.back() == ' ') return false;
    if (row.text.find_first_not_of(R"( _/\|)") != std::string_view::npos) return false;
  }
  return true;
}
static_assert(logoFitsItsPlaces(), "every logo row starts, ends and is drawn as its place says");

// ---- Drip marks ----------------------------------------------------------------------------
// One column each: a "!" with full stops below it and, in one column, a comma.
struct DripColumn {
  int column;
  int bangRow;
  std::array<int, 4> dotRows;  // 0: no mark
  int commaRow;                // 0: none
};

inline constexpr std::array<DripColumn, 15> dripMarks{{
    {9, 17, {18, 19}, 0},
    {13, 17, {18, 20}, 0},
    {15, 11, {13}, 0},
    {18, 17, {18, 20}, 0},
    {20, 7, {10, 12}, 9},
    {21, 16, {17, 18}, 0},
    {24, 11, {12, 14}, 0},
    {25, 7, {8}, 0},
    {28, 14, {16, 18}, 0},
    {30, 5, {}, 0},
    {32, 11, {12, 13}, 0},
    {43, 18, {19, 20}, 0},
    {44, 5, {6}, 0},
    {56, 18, {20}, 0},
    {61, 6, {7, 8, 10, 13}, 0},
}};

constexpr int dripMarkCount() {
  int count = 0;
  for (const DripColumn& drip : dripMarks) {
    count += drip.commaRow != 0 ? 2 : 1;
    // cppcheck-suppress useStlAlgorithm  // a count at compile time reads plainer as a loop
    for (int row : drip.dotRows) count += row != 0 ? 1 : 0;
  }
  return count;
}
static_assert(dripMarkCount() == 42);

// ---- The authors ---------------------------------------------------------------------------
inline constexpr std::string_view firstAlias = "Quillshadow";
inline constexpr std::string_view secondAlias = "Copperkettle";
static_assert(firstAlias.size() == 11 && secondAlias.size() == 12);

// ---- CreditsMarquee --------------------------------------------------------------------------
inline constexpr std::string_view marqueeSeparator = " . . . . . . . . . . ";
inline constexpr std::string_view marqueeBlanks = "                                             ";
static_assert(marqueeSeparator.size() == 21 && marqueeBlanks.size() == 45);

// The 90 leading blanks are two halves, so every later piece stands at its own number.
inline constexpr std::array<std::string_view, 14> marqueePieces{
    marqueeBlanks,
    marqueeBlanks,
    "Zandravelle Productions",
    marqueeSeparator,
    "Software from the warped ",
    "minds of Orrin Pellow (Quillshadow) and of Marta Quenby (Copperkettle)!!",
    marqueeSeparator,
    "Look out for other releases from 'Zandravelle Productions'",
    marqueeSeparator,
    "Ideas for Text Adventure Games, or Questions for Quiz games always",
    " welcome",
    marqueeSeparator,
    "Why not send us an e-mail at 'zandravelle@example.org' ...",
    marqueeSeparator,
};
static_assert(marqueePieces[5].size() == 72 && marqueePieces[12].size() == 58);
// The credits name the authors by the aliases the screen shows.
static_assert(marqueePieces[5].find(firstAlias) != std::string_view::npos &&
              marqueePieces[5].find(secondAlias) != std::string_view::npos);

constexpr std::size_t marqueeTextLength() {
  std::size_t length = 0;
  // cppcheck-suppress useStlAlgorithm  // a sum at compile time reads plainer as a loop
  for (std::string_view piece : marqueePieces) length += piece.size();
  return length;
}
inline constexpr std::size_t marqueeLength = marqueeTextLength();
static_assert(marqueeLength == 505);

}  // namespace nova::title_art
