// Offline play: the service worker (sw.js, made by the build with the list of the page's
// files and a cache name that changes with them) keeps the page, so that after one visit the
// game loads with no network. Nothing happens where service workers are not to be had (a
// page opened from a file, a browser without them).

export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Without it the page still plays; it only needs the network next time.
  });
}
