// Replaying at the doors: a Clock and a Terminal that answer the game from a recording, step
// by step, and stop it where it asks for something the recording does not hold next. What the
// game draws goes to a view (the real terminal, a digest of the screens, an asciicast); how
// fast the answers come is a Pace's business: at once, or at the recorded times under the
// viewer's controls (replay/controls.h).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/devices.h"
#include "console/screen.h"
#include "replay/recording.h"

namespace nova::replay {

// Thrown out of a door to stop the game: the recording stops before the game's end, or the
// game asked for something else than the recording holds next (`message` names the step).
struct ReplayStop {
  enum class Why { RecordingEnds, Diverged } why;
  std::string message;
};

// When the answers are given. The default gives each at once.
class Pace {
 public:
  virtual ~Pace() = default;
  // Before the answer of a step recorded `micros` into the recording.
  virtual void until(std::int64_t micros) { (void)micros; }
  // The screen as last shown, for a pace that must show it again while it waits.
  virtual void shown(const Screen& screen, CursorShape cursor) {
    (void)screen;
    (void)cursor;
  }
  // The viewer has ended the replay: the game is to end at its next key wait.
  virtual bool ended() const { return false; }
  // The status that end comes with: 0, or what the viewer's terminal asked for (a signal).
  virtual int endStatus() const { return 0; }
  // Whether the screens, the bell and the tones reach the view now; not while a replay runs
  // ahead unseen to an instant sought.
  virtual bool showing() const { return true; }
};

// The recording's timeline as a replay shows it: with an idle limit, every stretch between two
// steps longer than the limit passes in the limit. Without one it is the recorded timeline.
class Timeline {
 public:
  explicit Timeline(std::int64_t idleLimitMicros = 0) : limit_(idleLimitMicros) {}
  // Where a step recorded `micros` into the recording stands; the timeline moves on to it.
  std::int64_t step(std::int64_t micros);
  // Where `micros` stands, the timeline left as it is (a tone's time between two steps).
  std::int64_t shown(std::int64_t micros) const { return micros - cut_; }
  std::int64_t now() const { return now_; }

 private:
  std::int64_t limit_;
  std::int64_t now_ = 0;
  std::int64_t cut_ = 0;  // the time taken out so far
};

// What a recording holds: its header, how many steps, how long a replay of it lasts, and the
// game's exit status at its end (nothing: the recording was cut short).
struct Summary {
  Header header;
  std::uint64_t steps = 0;
  std::int64_t lengthMicros = 0;
  std::optional<int> endStatus;
};
// Of a whole recording (validate).
Summary summarize(std::string_view bytes);

// The steps of a recording, handed out in order.
class Player {
 public:
  // `bytes` is a whole recording (loadRecording has read and checked it); it must outlive this.
  // With `idleLimitMicros`, the times handed to the pace and nowMicros() are on the shortened
  // timeline (Timeline); the game's answers are the recorded ones all the same.
  explicit Player(std::string_view bytes, std::int64_t idleLimitMicros = 0);
  // How long a replay of `bytes` lasts on that timeline: where it stands after the last step.
  static std::int64_t length(std::string_view bytes, std::int64_t idleLimitMicros = 0);

  const Header& header() const { return reader_.header(); }
  void setPace(Pace& pace) { pace_ = &pace; }
  Pace& pace() { return *pace_; }

  // The next step, which must be of kind `asked`; throws ReplayStop otherwise. Window steps
  // are passed over: the game never asks for them.
  Step take(StepKind asked);
  // The game has ended with `status`: throws ReplayStop unless the recording ends there too.
  void finish(int status);

  // Where the replay stands on the recording's timeline, in microseconds.
  std::int64_t nowMicros() const { return timeline_.now(); }
  // Where the recording's monotonic reading `micros` stands on that timeline.
  std::int64_t shownMicros(std::int64_t micros) const {
    return timeline_.shown(micros - header().clockStart);
  }
  // The step last handed out, counted from 1.
  std::uint64_t stepNumber() const { return reader_.stepNumber(); }
  // Every step has been handed out, and the recording holds no end: it was cut short.
  bool cutShortHere() const { return reader_.atEnd() && !reader_.ended(); }

 private:
  std::optional<Step> nextAsked();

  Reader reader_;
  Pace defaultPace_;
  Pace* pace_ = &defaultPace_;
  Timeline timeline_;
};

class ReplayClock : public Clock {
 public:
  explicit ReplayClock(Player& player) : player_(player) {}
  std::int32_t hundredthsOfDay() override;
  // Not recorded, as they only bound a wait whose outcome is: the time to the next hundredth of
  // the recording's timeline, which is as good as any.
  std::int64_t microsToNextHundredth() override { return 10000 - player_.nowMicros() % 10000; }
  std::int64_t microsToHundredth(std::int32_t /*hundredth*/) override { return microsToNextHundredth(); }
  std::int64_t monotonicMicros() override;
  void sleepUntil(std::int64_t when) override;

 private:
  Player& player_;
};

// Keys and end requests from the recording; the screens, the bell and what the game waits
// for go to `view`.
class ReplayTerminal : public ForwardingTerminal {
 public:
  ReplayTerminal(Player& player, Terminal& view) : ForwardingTerminal(view), player_(player) {}

  void present(const Screen& screen, CursorShape cursor) override;
  WaitResult wait(std::int64_t timeoutMicros, std::deque<std::string>& keys) override;
  void bell() override {
    if (player_.pace().showing()) ForwardingTerminal::bell();
  }

 private:
  Player& player_;
};

// A view of the screens shown: how many there were, one digest of them all in order (their
// cells, colours, border and cursor), and the last one. Presents that change nothing are
// not counted. Every call goes on to `next` too.
class ScreenDigest : public ForwardingTerminal {
 public:
  explicit ScreenDigest(Terminal& next) : ForwardingTerminal(next) {}
  // With nothing behind it: the digest is the whole view.
  ScreenDigest() : ForwardingTerminal(nowhere()) {}

  void present(const Screen& screen, CursorShape cursor) override;

  std::uint64_t screens() const { return screens_; }
  std::string digest() const;  // 16 hex digits
  const Screen& last() const { return last_; }
  CursorShape lastCursor() const { return lastCursor_; }

 private:
  static Terminal& nowhere();

  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
  std::uint64_t screens_ = 0;
  Screen last_;
  CursorShape lastCursor_ = CursorShape::Hidden;
  std::uint64_t lastVersion_ = ~std::uint64_t{0};
  std::uint64_t lastFrame_ = 0;
};

}  // namespace nova::replay
