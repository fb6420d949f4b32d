// Sharing a game and opening one: "Copy a link to this game" and "Download the recording"
// (the end screen's and the menu's buttons), a recording file chosen with the menu's button or
// dropped on the page, replayed. Nothing leaves the page but by the player's own action: the
// link goes to the clipboard, the file to the browser's downloads.

import { LINK_LIMIT, RECORDING_LIMIT, fragmentOf, tooLong } from './replay_link.js';

// The name a recording is downloaded as: the file's own, or one from the time its header says
// it began (local time), as novacaduceus-2027-01-02-1530.nvr.
export function recordingName(bytes, name = null) {
  if (name && /\.nvr$/i.test(name)) return name;
  const head = new TextDecoder().decode(bytes.subarray(0, 512));
  const started = Number(/\nstarted (\d+)\n/.exec(head)?.[1] ?? 0);
  if (!started) return 'novacaduceus.nvr';
  const at = new Date(started * 1000);
  const two = (n) => String(n).padStart(2, '0');
  const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `novacaduceus-${day}-${two(at.getHours())}${two(at.getMinutes())}.nvr`;
}

// The address of the page replaying `bytes`.
export async function linkTo(bytes, location) {
  return location.origin + location.pathname + location.search + (await fragmentOf(bytes));
}

// `elements`: { buttons (every button with data-share), said (where the outcome is told),
// linkBox (a read-only field for a link the clipboard would not take), openFile, fileInput,
// menu }; `games` as games.js makes it.
export function listenForSharing({ buttons, said, linkBox, openFile, fileInput, menu }, games) {
  const tell = (text) => {
    said.textContent = '';
    // Told anew even when it is the same words as the last time.
    setTimeout(() => (said.textContent = text), 50);
  };

  const copyLink = async () => {
    const recording = games.recording();
    if (!recording) return tell('There is no game to share yet.');
    const link = await linkTo(recording.bytes, window.location);
    if (link.length > LINK_LIMIT) {
      return tell('This game is too long for a link: download the recording instead.');
    }
    linkBox.hidden = true;
    try {
      await navigator.clipboard.writeText(link);
      tell('The link to this game is copied.');
    } catch {
      // No clipboard here (a page not served over https, or one the browser keeps from it):
      // the link to copy by hand, in the menu.
      linkBox.value = link;
      linkBox.hidden = false;
      menu.open = true;
      linkBox.focus();
      linkBox.select();
      tell('Copy the link from the field.');
    }
  };

  const download = () => {
    const recording = games.recording();
    if (!recording) return tell('There is no game to download yet.');
    const url = URL.createObjectURL(new Blob([recording.bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = recordingName(recording.bytes, recording.name);
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    tell(`The recording is downloaded as ${a.download}.`);
  };

  for (const button of buttons) {
    // The end screen's buttons keep the focus where it was, in the game.
    button.addEventListener('pointerdown', (event) => {
      if (button.tabIndex < 0) event.preventDefault();
    });
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      if (button.dataset.share === 'link') copyLink();
      else download();
    });
  }

  // A recording file, replayed; one that cannot be, refused as the terminal's --replay does.
  const replayFile = async (file) => {
    if (file.size > RECORDING_LIMIT) return games.refuse(`novacaduceus: ${file.name}: ${tooLong(RECORDING_LIMIT)}`);
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      return games.refuse(`novacaduceus: ${file.name}: cannot be read: ${error.message}`);
    }
    menu.open = false;
    games.replay(bytes, file.name);
  };

  openFile.addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    const [file] = fileInput.files;
    fileInput.value = '';
    if (file) replayFile(file);
  });
  const carriesFiles = (event) => event.dataTransfer && [...event.dataTransfer.types].includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    if (file) replayFile(file);
  });
}
