// The row shift: a row whose changes move its cells one to the left, as the title's credits
// do, is drawn by copying its pixels one cell along and drawing only the cell that comes in,
// rather than every cell that changed. Each cell from the row's first change to the one
// before its last then takes the old cell to its right. Pure: screen.js does the copying.

import { indexOf, lookOf, rowOf, shownOf } from './cells.js';

// Changes in a row below this are drawn as they are.
export const MOVE_AT_LEAST = 8;

// Where the changes of the row that changes[k] lies in end: `changes` holds two words for
// each changed cell in increasing order of index.
export function rowEnd(changes, k) {
  const row = rowOf(indexOf(changes[k]));
  let end = k;
  while (end < changes.length && rowOf(indexOf(changes[end])) === row) end += 2;
  return end;
}

// Whether the changes changes[k..end) of one row move its cells one to the left: asked
// before they are kept in `cells`. `still(i)` says whether cell i may be copied (one that
// blinks or holds the cursor is always drawn, so that a copy never carries a phase).
export function shiftsLeft(cells, changes, k, end, still) {
  if ((end - k) / 2 < MOVE_AT_LEAST) return false;
  const first = indexOf(changes[k]);
  const last = indexOf(changes[end - 2]);
  let n = k;
  for (let i = first; i < last; ++i) {
    if (!still(i) || !still(i + 1)) return false;
    if (indexOf(changes[n]) !== i) {
      // Unchanged: it must show what its right neighbour shows.
      if (!cells.same(i, i + 1)) return false;
      continue;
    }
    // Changed: to what its right neighbour showed (which does not blink, so neither does it).
    if (changes[n + 1] !== cells.glyphs[i + 1] || shownOf(lookOf(changes[n])) !== shownOf(cells.looks[i + 1])) {
      return false;
    }
    n += 2;
  }
  return true;
}
