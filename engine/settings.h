// The game's start-up settings: the system script's members (window title
// and size) and the settings file (full screen, letter-boxed "cinema" view),
// and the screen geometry they lead to.
#pragma once
#include <cstddef>
#include <string>

#include "runtime/core/value.h"

namespace pitvane::engine {

struct SystemSettings {
  std::string title = "Pitvane Game Engine";  // Shift_JIS
  int width = 800;
  int height = 600;
  // The first size written as text that is no whole decimal number, as
  // written (`SCREEN_WIDTH "wide"`); the sizes then keep their defaults.
  std::string notANumber;
};

// "TITLE" as text when defined; "SCREEN_WIDTH" and "SCREEN_HEIGHT" as ints
// only when both are defined. A script that did not load defines nothing.
// A size written as text counts only when the text is a whole decimal
// number: the runtime's text-to-number conversion makes a number of any
// bytes ("wide" would be 77273).
SystemSettings readSystemSettings(const ScriptValue& systemScript);

struct DisplaySettings {
  bool fullScreen = false;
  bool cinema = false;
};

// The settings file holds two flags; a file larger than this is no settings
// file, and is not read further.
inline constexpr size_t kMaxSettingsFileBytes = size_t(1) << 20;

// "CSettings.fullscreen" and "CSettings.cinema" from the XML settings file.
// A missing or malformed file, a missing key or a value that is not a
// boolean leaves that flag false; nothing is reported.
DisplaySettings readDisplaySettings(const std::string& path);

// What the platform is told before it starts.
struct ScreenGeometry {
  int width;
  int height;
  bool windowed;
  // Full screen only: the back-screen rectangle shown on the display, and
  // the draw area (the 800 x 450 band the game draws into).
  int areaX1, areaY1, areaX2, areaY2;
  int drawX2, drawY2;
};

// Full screen is always 800 x 600 drawn into the top 800 x 450 band, which
// fills the display, or sits between 75-line bars with `cinema`. A window
// has the system script's size and `cinema` does nothing there.
ScreenGeometry screenGeometry(const SystemSettings& system, const DisplaySettings& display);

}  // namespace pitvane::engine
