// The settings file and the screen geometry it leads to.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/settings.h"

namespace {

using pitvane::engine::DisplaySettings;
using pitvane::engine::readDisplaySettings;
using pitvane::engine::screenGeometry;
using pitvane::engine::SystemSettings;

// Written in binary mode so the bytes reach the parser as given. The file is named by process id
// and removed after reading.
DisplaySettings readText(const std::string& text) {
  auto path = std::filesystem::temp_directory_path() / ("pitvane_settings_" + std::to_string(::getpid()) + ".dat");
  std::ofstream(path, std::ios::binary) << text;
  DisplaySettings settings = readDisplaySettings(path.string());
  std::filesystem::remove(path);
  return settings;
}

TEST(DisplaySettings, ReadsBooleansAndKeepsDefaultsOnAnyFault) {
  struct Case {
    const char* text;
    bool fullScreen, cinema;
  };
  // Each field is read on its own. "1" counts as true, and an unreadable value such as "maybe"
  // keeps only that field's default. A broken document or a root element other than CSettings
  // keeps both defaults.
  const Case cases[] = {
      {"<CSettings><fullscreen>true</fullscreen><cinema>true</cinema></CSettings>", true, true},
      {"<CSettings><fullscreen>1</fullscreen></CSettings>", true, false},
      {"<CSettings><cinema>true</cinema></CSettings>", false, true},
      {"<CSettings><fullscreen>maybe</fullscreen><cinema>true</cinema></CSettings>", false, true},
      {"<CSettings><fullscreen>true</fullscreen>", false, false},  // malformed: both defaults
      {"not xml at all", false, false},
      {"", false, false},
      {"<Other><fullscreen>true</fullscreen></Other>", false, false},
  };
  for (const Case& c : cases) {
    DisplaySettings s = readText(c.text);
    EXPECT_EQ(s.fullScreen, c.fullScreen) << c.text;
    EXPECT_EQ(s.cinema, c.cinema) << c.text;
  }
  // Nested past what the XML parser can descend safely: refused as broken.
  std::string deep = "<CSettings><fullscreen>true</fullscreen>";
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  deep += "</CSettings>";
  DisplaySettings deepSettings = readText(deep);
  EXPECT_FALSE(deepSettings.fullScreen || deepSettings.cinema);
  // A settings file that cannot be opened keeps both defaults as well.
  DisplaySettings missing = readDisplaySettings("/nonexistent/config.dat");
  EXPECT_FALSE(missing.fullScreen || missing.cinema);
}

TEST(ScreenGeometry, FullScreenIsFixedAndCinemaOnlyMattersThere) {
  SystemSettings big{"t", 1024, 768, ""};
  // A windowed screen takes the system size, 1024 x 768, and the cinema flag has no effect there.
  auto window = screenGeometry(big, {false, true});
  EXPECT_TRUE(window.windowed);
  EXPECT_EQ(window.width, 1024);
  EXPECT_EQ(window.height, 768);

  // Full screen is 800 x 600 whatever the system size. Its area runs from 0 to 450.
  auto full = screenGeometry(big, {true, false});
  EXPECT_FALSE(full.windowed);
  EXPECT_EQ(full.width, 800);
  EXPECT_EQ(full.height, 600);
  EXPECT_EQ(full.areaY1, 0);
  EXPECT_EQ(full.areaY2, 450);

  auto cinema = screenGeometry(big, {true, true});
  // The values fit a 600-tall area centred on the 450 band: (450 - 600) / 2 = -75, and -75 + 600 =
  // 525. Drawing still stops at 450.
  EXPECT_EQ(cinema.areaY1, -75);
  EXPECT_EQ(cinema.areaY2, 525);
  EXPECT_EQ(cinema.drawY2, 450);
}

}  // namespace
