/*
 * Writes a picture to the console row by row, starting wherever the caller has left the cursor.
 */
#include "pictures/picture.h"

#include "console/console.h"

namespace nova {

void drawPicture(Console& console, Picture picture) {
  for (const PictureRow& row : picture) {
    console.spaces(row.indent);
    for (const PictureSegment& segment : row.segments()) {
      console.setColor(segment.colour);
      console.print(segment.text);
    }
    console.printLine();
  }
}

}  // namespace nova
