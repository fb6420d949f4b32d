// The ship, the landed ship, the ground, the crater and the shooting star.
#pragma once

#include <array>

#include "game/palette.h"
#include "pictures/picture.h"

namespace nova {

namespace picture_data {

using namespace palette;

// Each row is 30 characters after 23 blanks, so the ship stands on columns 24 to 53. These are
// ordinary strings: a backslash is written twice but drawn once. The landed ship takes rows 0 to 7
// from here, so a change to them shows in both.
inline constexpr std::array<PictureRow, 11> ship{{
    {23, {yellow, "       __     __     __       "}},
    {23, {yellow, "    ___)(_____)(_____)(___    "}},
    {23, {yellow, "   /   ^^     ^^     ^^   \\   "}},
    {23, {yellow, "  / __    __      __    __ \\  "}},
    {23, {yellow, " / /  \\  /  \\ __ /  \\  /  \\ \\ "}},
    {23, {yellow, "(  \\__/  \\__/|  |\\__/  \\__/  )"}},
    {23, {yellow, "(  =--=  =--=|  |=--=  =--=  )"}},
    {23, {yellow, " \\    __     |__|     __    / "}},
    {23, {yellow, "  \\__/ /______________\\ \\__/  "}},
    {23, {yellow, "   _/_/                \\_\\_   "}},
    {23, {yellow, "  (___)                (___)  "}},
}};

// clang-format off
inline constexpr std::array<PictureRow, 11> landedShip{{
    ship[0], ship[1], ship[2], ship[3], ship[4], ship[5], ship[6], ship[7],
    {23, {yellow, "  \\__/ /_____(__)_____\\ \\__/  "}},
    {23, {yellow, "   _/_/      (__)      \\_\\_   "}},
    {23, {yellow, "  (___)      (__)      (___)  "}},
}};
// clang-format on

inline constexpr std::array<PictureRow, 1> ground{{
    {18, {brown, "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"}},
}};

// The parts of a row add up to 40 characters, as in the first: 16 + 10 + 14. Resizing one part
// means resizing another. The grey middle shrinks from 10 characters to 4 and is gone in the last
// row, which needs only one segment.
inline constexpr std::array<PictureRow, 5> crater{{
    {18, {lightGrey, "          ..:::."}, {grey, "..::::::.."}, {lightGrey, ".::.          "}},
    {18, {lightGrey, "     ...::::::::"}, {grey, ":::::::::"}, {lightGrey, ":::::::...     "}},
    {18, {lightGrey, ":::::::::::::::::"}, {grey, ":::::::"}, {lightGrey, "::::::::::::::::"}},
    {18, {lightGrey, ":::::::::::::::::::"}, {grey, "::::"}, {lightGrey, ":::::::::::::::::"}},
    {18, {lightGrey, "::::::::::::::::::::::::::::::::::::::::"}},
}};

// These rows have no blanks at the end, so their lengths differ, from 9 characters to 20.
inline constexpr std::array<PictureRow, 11> shootingStar{{
    {28, {yellow, " .  `   ."}},
    {28, {yellow, ".   ` :   ."}},
    {28, {yellow, " : .  .`   ."}},
    {28, {yellow, ".   .  . :   `"}},
    {28, {yellow, "  :  :   . `  ."}},
    {28, {yellow, "    ` . : . ,#$%"}},
    {28, {yellow, "       . `.$%@$##$"}},
    {28, {yellow, "         .%@$##@$$$"}},
    {28, {yellow, "           $$$$$@##$"}},
    {28, {yellow, "             $@##$$@"}},
    {28, {yellow, "               $$$%"}},
}};

}  // namespace picture_data

// The pictures keep the names the tests and tools know them by; a rename is for all at once.
// NOLINTBEGIN(readability-identifier-naming)
inline constexpr Picture ShipPicture{picture_data::ship};
// A Picture is a span and owns no rows; it stays valid because the array behind it lasts as long
// as the program.
inline constexpr Picture LandedShipPicture{picture_data::landedShip};
inline constexpr Picture GroundLine{picture_data::ground};
inline constexpr Picture CraterPicture{picture_data::crater};
inline constexpr Picture ShootingStarPicture{picture_data::shootingStar};
// NOLINTEND(readability-identifier-naming)

}  // namespace nova
