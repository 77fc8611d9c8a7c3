// Inside the layer: what init(), shutdown() and the message pump hand to the
// sound and input parts.
#pragma once

union SDL_Event;

namespace pitvane::platform::detail {

void openAudioDevice();   // failure leaves sound silent, never fatal
void closeAudioDevice();  // also deletes every sound

void startInput();
void stopInput();
void handleInputEvent(const SDL_Event& event);
void afterInputEvents();  // once the pump has handled every event

}  // namespace pitvane::platform::detail
