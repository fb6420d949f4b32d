// Random play of the real game in a pseudo-terminal, for Bombadil's terminal runner (run by
// scripts/bombadil-run). The keys sent follow the screen on show; every state the terminal
// renders is checked: the game is never killed by a signal and ends only with the statuses of
// its own ends (0, or 1 after an error), within 2 s of a resize the screen stands whole and
// centred (or asks for a larger window), the cursor shows only at an entry, shaped by its
// overwrite or insert mode, and no character is shown as the replacement character.
//
// The runner gives the game a terminal description without back-colour erase: Bombadil's
// state keeps no colour for erased cells, whereas a cell the game writes keeps its colours,
// so an uncoloured cell is one the game has not drawn.
import { always, eventually, extract, type JSON } from "@antithesishq/bombadil";
import { actions, type ActionTemplate, type State } from "@antithesishq/bombadil/terminal";

// ---- Where the 80x25 screen stands ---------------------------------------------------------

const screenCols = 80;
const screenRows = 25;
const viewportRows = 24; // an 80x24 terminal shows rows 1-24
const sizeRequest = "Please make the window at least 80x24";

// The screen's place in a terminal (0-based), or null when the terminal is too small for it.
interface Frame {
  top: number;
  left: number;
  rows: number;
}

function frameOf(cols: number, rows: number): Frame | null {
  if (cols < screenCols || rows < viewportRows) return null;
  const whole = rows >= screenRows;
  return {
    top: whole ? Math.floor((rows - screenRows) / 2) : 0,
    left: Math.floor((cols - screenCols) / 2),
    rows: whole ? screenRows : viewportRows,
  };
}

// Row `row` (1-based) of the game's screen.
function screenText(s: State, frame: Frame, row: number): string {
  return s.grid.rowText(frame.top + row - 1).slice(frame.left, frame.left + screenCols);
}

function anyRowHas(s: State, text: string): boolean {
  for (let r = 0; r < s.grid.size.rows; r++) if (s.grid.rowText(r).includes(text)) return true;
  return false;
}

// Landmarks: texts that stand at fixed places of their screens (1-based). Row 0: the row
// depends on what came before (entries that scroll the screen, the end of a mission, an error),
// so only the column is known.
const landmarks: { text: string; row: number; col: number }[] = [
  { text: "Another release from", row: 2, col: 17 },
  { text: "Press 'S' to", row: 19, col: 31 },
  { text: " Really Quit? (Y/N) ", row: 22, col: 30 },
  { text: "Novacaduceus v1.2", row: 2, col: 31 },
  { text: "Instructions (Y/N) ?", row: 5, col: 30 },
  { text: "Press <ESC> to Quit", row: 19, col: 30 },
  { text: "Press any key to play", row: 18, col: 29 },
  { text: "--==>> Novacaduceus <<==--", row: 5, col: 28 },
  { text: "Press any key   ", row: 23, col: 34 },
  { text: "Press <Space> to start", row: 23, col: 29 },
  { text: "Thanks for playing,", row: 12, col: 32 },
  { text: "In-flight problems", row: 5, col: 31 },
  { text: "Engines are non-functional", row: 5, col: 11 },
  { text: "Landed successfully !!!", row: 3, col: 28 },
  { text: "You made a new crater on the planet.", row: 3, col: 16 },
  { text: "You made a wonderful shooting star", row: 3, col: 16 },
  { text: "Novacaduceus   ", row: 0, col: 34 },
  { text: "ENERGY DISTRIBUTION", row: 0, col: 27 },
  { text: "You are now orbiting the planet", row: 0, col: 11 },
  { text: "Arrived in", row: 0, col: 11 },
  { text: "To Engines ", row: 0, col: 11 },
  { text: "To Life Support ", row: 0, col: 11 },
  { text: "To Sheilds ", row: 0, col: 11 },
  { text: "How much energy to ", row: 0, col: 11 },
  { text: "Redo from start", row: 0, col: 1 },
  { text: "Press any key for another game", row: 0, col: 24 },
  { text: "Hit any key to return to system", row: 0, col: 1 },
];

const colourKey = (c: unknown) => JSON.stringify(c);

function sizeRequestProblem(s: State): string | null {
  const { columns, rows } = s.grid.size;
  const text = sizeRequest.slice(0, columns);
  const y = Math.floor(rows / 2);
  const line = " ".repeat(Math.floor((columns - text.length) / 2)) + text;
  for (let r = 0; r < rows; r++) {
    const got = s.grid.rowText(r).trimEnd();
    if (got !== (r === y ? line : "")) return `${columns}x${rows}: row ${r} reads "${got.trim()}"`;
  }
  return null;
}

// What keeps the state from showing the whole screen centred (or the size request), if anything.
// Reads every cell: called only until the screen has been seen whole after a resize. A screen
// that has not been drawn again since the resize can look whole when the terminal only cut it
// down, so a cursor shown must also stand in the screen, with a landmark in sight.
function layoutProblem(s: State): string | null {
  const { columns, rows } = s.grid.size;
  const size = `${columns}x${rows}`;
  const frame = frameOf(columns, rows);
  let margin: string | null = null;
  for (let r = 0; r < rows; r++) {
    const cells = s.grid.row(r);
    const screenRow = frame !== null && r >= frame.top && r < frame.top + frame.rows;
    for (let c = 0; c < columns; c++) {
      const cell = cells[c];
      if (cell.style.backgroundColor === "None") return `${size}: row ${r} column ${c} not drawn`;
      if (frame === null || (screenRow && c >= frame.left && c < frame.left + screenCols)) continue;
      const colour = colourKey(cell.style.backgroundColor);
      margin ??= colour;
      if (cell.contents !== " ") return `${size}: "${cell.contents}" in the margin at row ${r} column ${c}`;
      if (colour !== margin) return `${size}: margin colour changes at row ${r} column ${c}`;
    }
  }
  if (frame === null) return sizeRequestProblem(s);

  let landmarkSeen = false;
  for (let r = 0; r < rows; r++) {
    const text = s.grid.rowText(r);
    for (const m of landmarks) {
      for (let at = text.indexOf(m.text); at >= 0; at = text.indexOf(m.text, at + 1)) {
        const rowOk = m.row > 0 ? r === frame.top + m.row - 1 : r >= frame.top && r < frame.top + frame.rows;
        if (!rowOk || at !== frame.left + m.col - 1)
          return `${size}: "${m.text.trim()}" at row ${r} column ${at}`;
        landmarkSeen = true;
      }
    }
  }
  if (s.cursor.visible) {
    const { row, column } = s.cursor.position;
    const inScreen = row >= frame.top && row < frame.top + frame.rows && column >= frame.left &&
      column < frame.left + screenCols;
    if (!inScreen)
      return `${size}: cursor at row ${row} column ${column}, outside the screen`;
    if (!landmarkSeen) return `${size}: cursor shown, no landmark in sight`;
  }
  return null;
}

// ---- Entries ---------------------------------------------------------------------------------

const prompts = ["To Engines ", "To Life Support ", "To Sheilds ", "How much energy to boosters",
  "How much energy to heat sheild"];
const promptPattern = new RegExp(`^ {10}(${prompts.join("|")})\\? `);
const maxEntry = 255;

// Whether the cursor stands in a typed entry: after an amount's prompt and "? ", or after the
// "? " that follows "Redo from start", at most the longest entry further on.
function cursorAtEntry(s: State, frame: Frame): boolean {
  const row = s.cursor.position.row - frame.top + 1;
  const col = s.cursor.position.column - frame.left + 1;
  if (row < 1 || row > frame.rows || col < 1 || col > screenCols) return false;
  for (let r = row; r >= Math.max(1, row - 4); r--) {
    const text = screenText(s, frame, r);
    const prompt = promptPattern.exec(text);
    let start = 0;
    if (prompt) start = prompt[0].length + 1;
    else if (text.startsWith("? ") && r > 1 && screenText(s, frame, r - 1).trim() === "Redo from start")
      start = 3;
    else continue;
    const offset = (row - r) * screenCols + (col - start);
    return offset >= 0 && offset <= maxEntry;
  }
  return false;
}

// ---- Keys ------------------------------------------------------------------------------------

const ctrl = (letter: string) => String.fromCharCode(letter.charCodeAt(0) - 64);
const K = {
  enter: "\r", esc: "\x1b", tab: "\t", space: " ", backspace: "\x7f", ctrlH: ctrl("H"), lineFeed: ctrl("J"),
  left: "\x1b[D", right: "\x1b[C", up: "\x1b[A", down: "\x1b[B", home: "\x1b[H", end: "\x1b[F",
  ins: "\x1b[2~", del: "\x1b[3~", pgDn: "\x1b[6~", ctrlLeft: "\x1b[1;5D", ctrlRight: "\x1b[1;5C",
  ctrlEnd: "\x1b[1;5F", f1: "\x1bOP", f5: "\x1b[15~", f12: "\x1b[24~",
  ctrlB: ctrl("B"), ctrlC: ctrl("C"), ctrlE: ctrl("E"), ctrlF: ctrl("F"), ctrlG: ctrl("G"),
  ctrlK: ctrl("K"), ctrlN: ctrl("N"), ctrlR: ctrl("R"), ctrlU: ctrl("U"),
};

// What a key does to the line editor's mode: Ins and Ctrl+R switch it; the moves, the
// deletion to the end and the erasing of the entry switch insert off.
const switchesMode = new Set([K.ins, K.ctrlR]);
const endsInsert = new Set([
  K.left, K.right, K.home, K.end, K.ctrlLeft, K.ctrlRight, K.ctrlEnd, K.esc,
  K.ctrlB, K.ctrlF, K.ctrlK, K.ctrlN, K.ctrlE, K.ctrlU,
]);
const knownKeys = new Set<string>(Object.values(K));

// The keys of a typed text: one key, or a paste of characters (Enter among them).
function keysOf(text: string): string[] {
  return knownKeys.has(text) ? [text] : [...text];
}

// ---- What each state shows, and the checks on it ----------------------------------------------

type Mode = "overwrite" | "insert" | "unknown";
const shapeOf = { overwrite: "Underline", insert: "Block" } as const;

type Kind = "exited" | "small" | "settling" | "entry" | "quit" | "title" | "menu" | "farewell" | "error"
  | "anyKey" | "wait";

interface View {
  kind: Kind;
  columns: number;
  rows: number;
  resized: boolean; // the terminal has a new size (or the run has just begun)
  layout: string | null;
  cursor: string | null;
  shape: string | null;
  end: string | null;
  text: string | null;
  mode: Mode;
}

// Memory across states, in the order Bombadil extracts them (once each, also on a replay).
let lastSize = "";
let settling = true; // from a resize until the screen has been seen whole
let editorWaiting = false; // the last state showed an entry waiting for a key
let mode: Mode = "overwrite"; // the line editor's mode, as far as the keys sent tell

function followKeys(action: State["lastAction"]) {
  if (action === null || !("TypeText" in action)) return;
  // The state's record of a typed text: the text itself, or an object holding it.
  const typedText = action.TypeText as string | { text: string };
  for (const k of keysOf(typeof typedText === "string" ? typedText : typedText.text)) {
    if (k === K.ctrlC) mode = "unknown";
    else if (switchesMode.has(k)) {
      // Straight to a waiting editor; otherwise it may wait for an entry or go to another screen.
      mode = !editorWaiting || mode === "unknown" ? "unknown" : mode === "insert" ? "overwrite" : "insert";
    } else if (k === K.enter || endsInsert.has(k)) {
      // Enter ends the entry: the next one starts in overwrite.
      if (mode !== "unknown") mode = "overwrite";
    }
  }
}

// The exit status alone: Bombadil may take the state of a game that has ended before it has
// read the game's last output, so the screen it left (cleared, or the error's prompt) and the
// cursor given back cannot be told here.
function endProblem(s: State): string | null {
  const exit = s.exitStatus!;
  if (exit.signal !== null) return `killed by ${exit.signal}`;
  if (exit.code !== 0 && exit.code !== 1) return `ended with status ${exit.code}`;
  return null;
}

function classify(s: State, atEntry: boolean): Kind {
  if (atEntry) return "entry";
  if (anyRowHas(s, " Really Quit? (Y/N) ")) return "quit";
  if (anyRowHas(s, "Press 'S' to")) return "title";
  if (anyRowHas(s, "Instructions (Y/N) ?")) return "menu";
  if (anyRowHas(s, "Thanks for playing,")) return "farewell";
  if (anyRowHas(s, "Hit any key to return to system")) return "error";
  if (anyRowHas(s, "Press any key") || anyRowHas(s, "Press <Space> to start")) return "anyKey";
  return "wait";
}

function look(s: State): View {
  const { columns, rows } = s.grid.size;
  const view: View = {
    kind: "wait", columns, rows, resized: false, mode,
    layout: null, cursor: null, shape: null, end: null, text: null,
  };
  if (s.exitStatus !== null) {
    editorWaiting = false;
    return { ...view, kind: "exited", end: endProblem(s) };
  }
  const size = `${columns}x${rows}`;
  view.resized = size !== lastSize;
  lastSize = size;
  if (view.resized) settling = true;

  followKeys(s.lastAction);
  for (let r = 0; r < rows && view.text === null; r++) {
    // Every character the game shows has a glyph: a replacement character is a lost one.
    if (s.grid.rowText(r).includes("\uFFFD")) view.text = `a replacement character on row ${r}`;
  }

  if (settling) {
    view.layout = layoutProblem(s);
    settling = view.layout !== null;
  }
  const frame = frameOf(columns, rows);
  const atEntry = !settling && frame !== null && s.cursor.visible && cursorAtEntry(s, frame);
  if (!settling && s.cursor.visible && !atEntry) {
    const p = s.cursor.position;
    view.cursor = `cursor shown at row ${p.row} column ${p.column} of ${size}, not in an entry`;
  }
  if (atEntry) {
    const seen = s.cursor.visualStyle;
    if (mode === "unknown") {
      // Keys that may have waited for the entry: take the mode it shows.
      if (seen === shapeOf.overwrite) mode = "overwrite";
      else if (seen === shapeOf.insert) mode = "insert";
      else view.shape = `cursor shape ${seen} is neither overwrite's nor insert's`;
    } else if (seen !== shapeOf[mode]) {
      view.shape = `cursor shape ${seen} in ${mode} mode (${shapeOf[mode]} expected)`;
    }
  }
  editorWaiting = atEntry;
  view.kind = frame === null ? "small" : settling ? "settling" : classify(s, atEntry);
  view.mode = mode;
  return view;
}

const screen = extract((s: State) => look(s) as unknown as JSON).named("screen");
const now = () => screen.current as unknown as View;

// ---- Properties ------------------------------------------------------------------------------

export const endsOnlyThroughItsOwnEnds = always(() => now().end === null);

export const wholeAndCentredAfterResize = always(
  () => !now().resized || eventually(() => now().layout === null).within(2, "seconds"),
);

export const cursorOnlyInEntries = always(() => now().cursor === null);

export const cursorShapeFollowsMode = always(() => now().shape === null);

export const everyCharacterShown = always(() => now().text === null);

// ---- Actions ---------------------------------------------------------------------------------

type Choice = [number, ActionTemplate];
const key = (text: string): ActionTemplate => ({ TypeText: { CharSet: [{ Literal: text }] } });
const typed = (pattern: string): ActionTemplate => ({ TypeText: { Regexp: pattern } });
const keys = (weight: number, ...texts: string[]): Choice[] => texts.map((t) => [weight, key(t)]);

const resizes: Choice[] = [
  [8, { Resize: { columns: [60, 132], rows: [20, 50] } }],
  [1, { Resize: { columns: 80, rows: 24 } }],
  [1, { Resize: { columns: 80, rows: 25 } }],
  [1, { Resize: { columns: 79, rows: 24 } }],
  [1, { Resize: { columns: 80, rows: 23 } }],
];

const entryKeys: Choice[] = ([
  [40, typed("[0-9]")],
  ...keys(6, ".", "-"),
  ...keys(2, "E", "e", ",", " ", '"'), // an exponent too large ends the game with "Overflow"
  [16, key(K.enter)],
  // Amounts and Enter, pasted: some that make a mission that lasts, some of any size.
  [24, typed("(1[5-9]|2[0-4])[0-9]\\r")],
  [6, typed("[1-9][0-9]\\r")],
  [6, typed("[1-9][0-9]{1,2}\\r")],
  [6, typed("-?[0-9]{1,3}(\\.[0-9]{1,2})?")],
  [1, typed("[-0-9.,E ]{17,90}")], // longer than a type-ahead group, up to wrapping the row
  ...keys(8, K.ins, K.ctrlR),
  ...keys(4, K.left, K.right, K.home, K.end, K.ctrlLeft, K.ctrlRight, K.backspace, K.del, K.esc),
  ...keys(2, K.ctrlB, K.ctrlF, K.ctrlK, K.ctrlN, K.ctrlEnd, K.ctrlE, K.ctrlU, K.ctrlH, K.tab),
  ...keys(1, K.up, K.pgDn, K.f1, K.f12, K.lineFeed, K.ctrlG),
] as Choice[]).map(([w, a]): Choice => [w * 5, a]);
entryKeys.push([1, key(K.ctrlC)]); // ends the game with "*Break*": about one entry key in 900

// Esc at a key wait leads to the farewell screen, whose key ends the game.
const anyKey: Choice[] = [
  ...keys(6, K.space, K.enter),
  ...keys(2, "a", "7", K.f5, K.down),
  [1, key(K.esc)],
];

const keysFor: Record<Kind, Choice[]> = {
  exited: keys(1, "x"),
  small: keys(1, "5", K.enter),
  settling: keys(1, "5", K.ins),
  entry: entryKeys,
  title: [...keys(10, "S"), ...keys(2, "s"), ...keys(1, K.esc, "x", K.f1)],
  quit: [...keys(8, "N"), ...keys(2, "n", "S"), ...keys(1, K.esc, "Y")],
  menu: [
    ...keys(4, "Y"), ...keys(12, "N"), ...keys(2, "C", "S", "n", "x", K.f1), ...keys(1, "y", "c", "s", K.esc),
  ],
  farewell: keys(1, "q"),
  error: keys(1, K.enter),
  anyKey,
  // Keys typed while the game waits are kept for the screens after it (an Esc among them
  // would soon end the game), so they are few and harmless.
  wait: [...keys(2, "5", K.ins, K.enter), ...keys(1, K.space, "N")],
};

// Steps that only wait: a "resize" to the size the terminal has. Nearly all steps while the
// game waits on the clock (a player waits too, and keys typed then only pile up for the next
// screen), some on the screens that poll keys once per clock step, none at an entry.
const waitWeight: Record<Kind, number> = {
  exited: 0, small: 10, settling: 60, entry: 0, quit: 15, title: 15, menu: 15, farewell: 5, error: 10,
  anyKey: 10, wait: 100,
};

function stay(v: View): Choice[] {
  const weight = waitWeight[v.kind];
  return weight > 0 ? [[weight, { Resize: { columns: v.columns, rows: v.rows } }]] : [];
}

// Every state offers every action, most of them with weight 0: a replay checks each recorded
// action against what the state offers, and the game's timing may put a replayed key on
// another screen than the first time.
const everyKey = [...new Map(Object.values(keysFor).flat().map(([, a]) => [JSON.stringify(a), a])).values()];

type Leaf = [number, { value: ActionTemplate }];

function tree(choices: Choice[], offered: ActionTemplate[] = []) {
  const weights = new Map<string, number>();
  for (const [w, a] of choices) weights.set(JSON.stringify(a), (weights.get(JSON.stringify(a)) ?? 0) + w);
  const leaves = new Map(offered.map((a) => [JSON.stringify(a), a]));
  for (const [, a] of choices) leaves.set(JSON.stringify(a), a);
  return { branches: [...leaves].map(([k, a]): Leaf => [weights.get(k) ?? 0, { value: a }]) };
}

export const play = actions(() => {
  const v = now();
  return {
    branches: [
      [v.kind === "small" ? 40 : 96, tree([...keysFor[v.kind], ...stay(v)], everyKey)],
      [v.kind === "small" ? 60 : 4, tree(resizes)],
    ],
  };
});
