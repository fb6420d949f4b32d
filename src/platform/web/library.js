// The imports of the browser's doors (src/platform/web/page_bridge.h): thin calls into the page
// (the doors of web/instance.js, handed in as Module.page), which draws, listens, times and
// sounds. The two waits suspend the game with Asyncify until the page wakes it.
mergeInto(LibraryManager.library, {
  novaJsPresent: function (cells, count, border, cursorRow, cursorCol, cursorShape) {
    Module['page'].present(HEAPU32.subarray(cells >> 2, (cells >> 2) + 2 * count), border, cursorRow,
                           cursorCol, cursorShape);
  },
  novaJsPalette: function (colours) {
    Module['page'].palette(Array.from(HEAPU32.subarray(colours >> 2, (colours >> 2) + 16)));
  },
  novaJsWait__deps: ['$Asyncify'],
  novaJsWait: function (millis) {
    return Asyncify.handleSleep(function (wakeUp) { Module['page'].waitForKey(millis, wakeUp); });
  },
  novaJsBell: function () { Module['page'].bell(); },
  novaJsExpect: function (what) { Module['page'].expect(what); },
  novaJsOutOfMemory: function () { Module['page'].outOfMemory(); },
  novaJsMillisOfDay: function () {
    var now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
  },
  novaJsMonotonicMicros: function () { return performance.now() * 1000; },
  novaJsSleep__deps: ['$Asyncify'],
  novaJsSleep: function (millis) {
    return Asyncify.handleSleep(function (wakeUp) { Module['page'].sleep(millis, wakeUp); });
  },
  novaJsPlay: function (frequency, startMicros, durationMicros) {
    Module['page'].play(frequency, startMicros, durationMicros);
  },
  novaJsStop: function () { Module['page'].stop(); },
  novaJsReplayState: function (positionMillis, lengthMillis, speed, paused) {
    Module['page'].replayState(positionMillis, lengthMillis, speed, paused !== 0);
  },
});
