// The two-line heading of the mission screens.
#pragma once

namespace nova {

class Console;

// "Novacaduceus" over its tildes on rows 2 and 3; leaves the cursor at row 4, colour 11.
void drawMissionHeader(Console& console);

}  // namespace nova
