/*
 * Forwards each call straight to the page, keeping no state.
 */
#include "platform/web/web_speaker.h"

#include "platform/web/page_bridge.h"

namespace nova {

void WebSpeaker::play(int frequency, std::int64_t startMicros, std::int64_t durationMicros) {
  // Doubles hold whole microseconds exactly up to 2^53, about 285 years.
  novaJsPlay(frequency, static_cast<double>(startMicros), static_cast<double>(durationMicros));
}

void WebSpeaker::stop() { novaJsStop(); }

}  // namespace nova
