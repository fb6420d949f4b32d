// The glyph cache: each glyph the font draws, in its colours, is drawn once into an image of
// one cell, which the canvases copy; cheaper than drawing it from the font each time, as a
// step of the credits draws only the few cells that come in. The owner forgets the images
// when the cells' size or the palette changes; when too many are kept, all go at once.

// Images kept at most; a screen shows far fewer different ones.
export const GLYPHS_KEPT = 1024;

export class GlyphCache {
  // `draw(code, fg, bg)` makes the image of a glyph in its colours (one with close()).
  constructor(draw) {
    this.draw = draw;
    this.images = new Map();
  }

  image(code, fg, bg) {
    const key = code * 128 + fg * 8 + bg;
    let image = this.images.get(key);
    if (image) return image;
    if (this.images.size >= GLYPHS_KEPT) this.forget();
    image = this.draw(code, fg, bg);
    this.images.set(key, image);
    return image;
  }

  forget() {
    for (const image of this.images.values()) image.close();
    this.images.clear();
  }
}
