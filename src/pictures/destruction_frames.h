// The destruction animation's frames over their field of stars. A frame is 17 rows of 60
// characters, its first row drawn on screen row 5 after 8 blanks, so column c of a row
// stands on screen column c + 8. The characters ".", "o", "O" and "x" are stars; every
// other non-blank character is a piece of the ship. A piece covers the stars between its
// first and last character on a row; elsewhere the field shows through.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace nova {

// A frame therefore covers screen rows 5 to 21 (5 + 17 - 1). The count is part of the
// DestructionFrame type, so frames cannot differ in height, and one drawn from the same screen row
// as the last covers the same rows. To change it, change each frame below as well: a row too many
// does not compile, while a row too few compiles as an initializer and is caught only by the check
// at the end. It is a std::size_t because that is what std::array takes as its length.
inline constexpr std::size_t destructionFrameRows = 17;
// Sixty characters after the 8 blanks stand on screen columns 9 to 68. Unlike the row count, this
// width is not part of a type, since a string_view can have any length; only the static_assert at
// the end holds the frames to it. The rows are raw strings, where a backslash is one character, so
// the columns can be counted straight from the source. When editing a row, remember that a closing
// parenthesis directly followed by a quote ends the raw string, so that pair cannot stand inside a
// picture.
inline constexpr std::size_t destructionFrameWidth = 60;
using DestructionFrame = std::array<std::string_view, destructionFrameRows>;

// The answer depends on the character alone, not on its place, so a ship piece must not be drawn
// with one of these four or it would count as a star. A blank also gives false, so false does not
// yet mean a piece: test for the blank separately. Letter case matters, as "X" is no star while
// "x" is. On row 4 of the intact ship, the "O" in column 26 gives true, and the "_" in column 30,
// which covers a "." of the field, gives false.
constexpr bool isStarGlyph(char c) { return c == '.' || c == 'o' || c == 'O' || c == 'x'; }

// clang-format off
// The field of stars behind every frame, and frame 9 on its own.
inline constexpr DestructionFrame starField{{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .     .     )",
    R"(.   o         .      .     .      o         .          x    )",
    R"(        O        .       O   .          x        O        o )",
    R"(  .  .       x     .            .    o        o     .   x   )",
    R"(        o       .     o   x  .           x       x          )",
    R"(o    x       o     x            x   .      .         O   .  )",
    R"(            .        .  O   .                 O    .        )",
    R"(  x   .  O       o            .     O     x      .     x   .)",
    R"(              .      x                .             o       )",
    R"(  .        x     x       o        .     .      . x         .)",
    R"(      O             x           O   x       o       .   O   )",
    R"(x    .      o  .         .   .        .                   x )",
    R"(  .     O       o       x      .           x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x         o        x    )",
}};

namespace destruction_data {

// Frame 1: the intact ship among the stars, rows 8 to 18, columns 24 to 53.
inline constexpr DestructionFrame intactShip{{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .    .      )",
    R"(.   o         .      .            o         .          x    )",
    R"(        O        .    __ O   __     __  x        O        o )",
    R"(  .  .       x     ___)(_____)(_____)(___     o     .   x   )",
    R"(        o       . /   ^^     ^^     ^^   \       x          )",
    R"(o    x       o   / __    __      __    __ \.         O   .  )",
    R"(            .   / /  \  /  \ __ /  \  /  \ \  O    .        )",
    R"(  x   .  O     (  \__/  \__/|  |\__/  \__/  )    .     x   .)",
    R"(              .(  =--=  =--=|  |=--=  =--=  )       o       )",
    R"(  .        x    \    __     |__|     __    /   . x         .)",
    R"(      O          \__/ /______________\ \__/ o       .   O   )",
    R"(x    .      o  .  _/_/   .            \_\_                x )",
    R"(  .     O       o(___)  x      .      (___)x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x     .   o        x    )",
}};

// Frame 2: the hull cracks where it stands; its lower half spreads, the feet stay put.
inline constexpr DestructionFrame hullCracking{{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .     .     )",
    R"(.   o         .      .     .      o         .          x    )",
    R"(        O        .    __ O   __     __  x        O        o )",
    R"(  .  .       x     ___)(__/\_)(_/\__)(___     o     .   x   )",
    R"(        o       ./  \\^^//   ^^   \\^^// \       x          )",
    R"(o    x       o  /  __   /__      __\   __ \.         O   .  )",
    R"(            .  / /  \  /\/ \ __ /  \ \/  \ \  O    .        )",
    R"(  x   .  O    ((__\__/  \__/|  |\__/  \__/\ )    .     x   .)",
    R"(              (   =--=  =--=\  /=--=  =--=  ))      o       )",
    R"(  .        x  \      __     |__|     __     /  . x         .)",
    R"(      O        \__/  /______/\_______\  \__/o       .   O   )",
    R"(x    .      o  .  _/_/   .   .        \_\_                x )",
    R"(  .     O       o(___)  x      .      (___)x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x         o        x    )",
}};

// Frame 3: the hull comes apart. Bits of the left side split off, the middle hatch
// lifts by a row, the outer hatches move apart and the feet sink by a row.
inline constexpr DestructionFrame hullComingApart{{
    R"( x    .        o      x    .       x        .     x      x  )",
    R"(          x        o          x      .   o      .     .     )",
    R"(.   o         .      .     . __   o         .          x    )",
    R"(        O        . __    O  _)(_       __        O        o )",
    R"(  .  .       x  ___)(__ ___ \^^/.___ __)(___  o     .   x   )",
    R"(        o      /.\\^^// __x  .    __ \\^^// \    x          )",
    R"(o    x       o/  __x   /  \  __ x/  \    __. \       O   .  )",
    R"(            /\  /  \ . \__/ .    \__/   /  \  \    .        )",
    R"(  x   .  O(  \  \__/   =--=|  . |=--=   \__/    ).     x   .)",
    R"(          (  =/ =--= x     |    |     . =--=    )   o       )",
    R"(  .        \_/   x __    o        .    __      / x         .)",
    R"(      O             x       |__|O   x       o       .   O   )",
    R"(x    .     \__/.     /______ . _______\    \__/           x )",
    R"(  .     O       o_/_/   x      .       \_\_x     .  x   o   )",
    R"(         .      (___)        x       o (___)    O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .   o     x         o        x    )",
}};

// Frame 4: separate pieces of the outline (hatches, rings, sides, legs, feet), all moved
// away from the middle. From here on each piece keeps its shape as it drifts.
inline constexpr DestructionFrame separatePieces{{
    R"( x    .        o      x    . __    x        .     x      x  )",
    R"(          x        o        _)(_     .   o      .     .     )",
    R"(.   o      __ .      .     \_^^ ) o     __  .  _       x    )",
    R"(        O /  \  __     __O   \_/       _)(__  / \O        o )",
    R"(  .  .   / __/ _)(_.  /  \_     . ___o \^^ / (__ \  .   x   )",
    R"(        o\/    \^^/   \__ < <\_/\ )  \  \ (     \/          )",
    R"(o    x       o / / x/\   \/ /___/ \__/  \\/.         O   .  )",
    R"(         /\ .  \/  / /  O   .          \ \    O   /\        )",
    R"(  x   . (  \_    o \ \    __/|. |\  __/\\/x /\_  .\ )  x   .)",
    R"(        (  =/ .     \/   /--=|  |/ /--=/   / =/    \)       )",
    R"(  .      \_/     x   _/\ \__/     .\   \.  \__>. x         .)",
    R"(      O         __  /-= \       O   \___\   o _/\   .   O   )",
    R"(x    .      o  / /  \___/.  /|__|\    __     /-=/         x )",
    R"(  .     O_/\_ /_/       x   \_____\   \ \  x > <_. /\   o   )",
    R"(         \__/  ___ O/\__     x       o \_\_  \__/ <_/       )",
    R"(   .   x     x(___)/____\O       .    .(___)        .     . )",
    R"( x  O      .          x   .   o     x         o        x    )",
}};

// Frame 5: the pieces spread over the whole frame.
inline constexpr DestructionFrame piecesSpread{{
    R"( x    .        o      x    \_^^ )  x        .     x   _  x  )",
    R"(    __    x        o         \_/     .   o  __  .    / \    )",
    R"(.  /  \      __    __.     .      o        _)(__    (__ \   )",
    R"(  / __/ O   _)(_ ./  \_  O  <\_/\     ___  \^^ / O     \/ o )",
    R"(  \/ .      \^^/  \__ <     /___/    o)  \  \ (     .   x   )",
    R"(        o   / / .    \/   x  .        \__/\  \/  x          )",
    R"(o    x      \/     x            x   .    \ \         O   .  )",
    R"(            .   /\   .  O   .             \/  O    .     /\ )",
    R"(  /\  .  O     / /            .     O |\  x      ./\_  x \ ))",
    R"( (  \_        .\ \   x    __/|        |/ __/\    / =/     \))",
    R"( (  =/     x    \/       /--=|    .     /--=/  . \__>      .)",
    R"(  \_/ O            _/\   \__/   O   x   \   \       .   O   )",
    R"(x    .      __ .  /-= \  .   .        .  \___\      _/\   x )",
    R"(  .     O  / /  o \___/ x      .        __ x     . /-=/ o   )",
    R"(     _/\_./_/      O        /|__|\   o  \ \     O  > <_   /\)",
    R"(   . \__/  ___   /\__    O  \_____\   .  \_\_      \__/  <_/)",
    R"( x  O     (___) /____\x   .   o     x    (___)o        x    )",
}};

// Frame 6: the pieces move on outward; row 12 is clear.
inline constexpr DestructionFrame piecesOutward{{
    R"( x    .        __     x    .       x        .   __x      x ()",
    R"(          __  /  \_o        <\_/\    .   o___  _)(__  .     )",
    R"(.   o    _)(_ \__ <  .     ./___/ o       )  \ \^^ /   x    )",
    R"(        O\^^/    \/      O   .          x \__/  \ (       o )",
    R"(  .  .   / / x     .            .    o        o\ \/ .   x   )",
    R"(        o\/     .     o   x  .           x    \ \x          )",
    R"(o    x       o     x            x   .      .   \/    O   .  )",
    R"(            .        .  O   .                 O    .        )",
    R"(  x   .  /\      o            .     O     x |\   .     x/\_.)",
    R"(        / /   .      x                .     |/      o  / =/ )",
    R"(  .     \ \x     x       o        .     .      . x     \__>.)",
    R"(      O  \/         x      __/| O   x       o   __/\.   O   )",
    R"(x    .      o  .         ./--=|       .        /--=/      x )",
    R"(  .     O      _/\      x \__/ .           x   \   \x   o _/)",
    R"(        __    /-= \O         x       o          \___\    /-=)",
    R"(/\_.   / /   x\___/      O       .    .  x  __      .    > <)",
    R"(__/ O /_/  .          x   . /|__|\  x       \ \        x \__)",
}};

// Frame 7: the last pieces along the edges, the top and the bottom rows.
inline constexpr DestructionFrame lastPieces{{
    R"( x    .__ \__ <o      x    ./___/  x        . )  \x_)(__ x  )",
    R"(      _)(_x  \/    o          x      .   o    \__/ \^^ /    )",
    R"(.   o \^^/    .      .     .      o         .       \ (x    )",
    R"(      / /        .       O   .          x        O   \/   o )",
    R"(  .  .\/     x     .            .    o        o     \   x   )",
    R"(        o       .     o   x  .           x       x \ \      )",
    R"(o    x       o     x            x   .      .        \/   .  )",
    R"(            .        .  O   .                 O    .        )",
    R"(  x   .  O       o            .     O     x      .|\   x   .)",
    R"(  /\          .      x                .           |/o       )",
    R"( / /       x     x       o        .     .      . x         .)",
    R"( \ \  O             x           O   x       o       .   O   )",
    R"(x \/ .      o  .         .   .        .                   x )",
    R"(  .     O       o       x   __/|           x     .  x  __/\ )",
    R"(         .         O       /--=|     o          O     /--=/ )",
    R"(   .   x  _/\x    .      O \__/  .    .  x          . \   \ )",
    R"( x __    /-= \        x   .   o     x         o        \___\)",
}};

// Frame 8: five remnants at the edges; "__/|" sinks out of the bottom row.
inline constexpr DestructionFrame remnants{{
    R"( x\^^/.        o      x    .       x        .     x    \^^ /)",
    R"(  / /     x        o          x      .   o      .     . \ ( )",
    R"(. \/o         .      .     .      o         .          x \/ )",
    R"(        O        .       O   .          x        O        o )",
    R"(  .  .       x     .            .    o        o     .   x \ )",
    R"(        o       .     o   x  .           x       x       \ \)",
    R"(o    x       o     x            x   .      .         O   .\/)",
    R"(            .        .  O   .                 O    .        )",
    R"(  x   .  O       o            .     O     x      .     x |\.)",
    R"(              .      x                .             o    |/ )",
    R"(  .        x     x       o        .     .      . x         .)",
    R"(      O             x           O   x       o       .   O   )",
    R"(x    .      o  .         .   .        .                   x )",
    R"(  .     O       o       x      .           x     .  x   o   )",
    R"(         .         O         x       o          O           )",
    R"(   .   x     x    .      O       .    .  x          .     . )",
    R"( x  O      .          x   .  __/|   x         o        x    )",
}};

}  // namespace destruction_data
// clang-format on

// Shown in this order; the intact ship stays longest, the bare stars come last.
inline constexpr std::array<DestructionFrame, 9> destructionFrames{{
    destruction_data::intactShip,
    destruction_data::hullCracking,
    destruction_data::hullComingApart,
    destruction_data::separatePieces,
    destruction_data::piecesSpread,
    destruction_data::piecesOutward,
    destruction_data::lastPieces,
    destruction_data::remnants,
    starField,
}};

// The lambda is called on the spot and runs in the compiler, which it can do because the frames
// are constexpr and its body uses nothing that needs run time. It needs no capture, as the frames
// and the width are constants at namespace scope. It goes through 9 frames of 17 rows, 153 rows
// together, and a single wrong one stops the build with the message below. Only lengths are looked
// at: a row with the right number of characters passes whatever it shows, so compare an edited row
// with its neighbours by eye.
static_assert(
    [] {
      // Going through the list of shown frames, and not through destruction_data, means that a
      // frame added to the list is checked without a change here, the bare star field included. A
      // frame that is defined above but left out of the list is not looked at. The list holds
      // copies of the frames, but what is copied are the string views; their characters stay in
      // the string literals, which last as long as the program. The reference avoids one more copy
      // of 17 views for each frame.
      for (const DestructionFrame& frame : destructionFrames) {
        // The loop visits the full 17 places of the array, also those that an initializer did not
        // fill. Such a place holds a default string_view of length 0, so a frame written with only
        // 16 rows gets an empty seventeenth row and fails here, although the array itself
        // compiled. A view is only a pointer and a length, so taking it by value costs no copy of
        // the text.
        for (std::string_view row : frame) {
          // The comparison is exact, so a row that is too long fails just like one that is too
          // short. Blanks at the end count: the first row of the star field has its last star in
          // column 58 and two blanks after it, and without them its length would be 58 and the
          // build would stop. The blanks are needed because a printed blank is what wipes a piece
          // that stood there in the frame before. The length is in bytes, so a character outside
          // ASCII, which takes several bytes in UTF-8, would upset the count.
          if (row.size() != destructionFrameWidth) return false;
        }
      }
      // Reached only when no row was turned down; the first bad row has already ended the lambda
      // with false, so the message does not tell which row it was. To find it, look at the row
      // edited last. If the length of destructionFrames is raised to 10 without a tenth frame,
      // that place is filled with 17 empty rows and the result is false as well, so the number and
      // the list have to change together. With true the assertion leaves nothing behind in the
      // program.
      return true;
    }(),
    "every frame row fills 60 columns");

}  // namespace nova
