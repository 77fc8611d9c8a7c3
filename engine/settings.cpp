// Reading the start-up settings.
#include "engine/settings.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "engine/data/text_nesting.h"
#include "engine/script/script_calls.h"
#include "runtime/core/value_conversions.h"

namespace pitvane::engine {

namespace {

// Text as a size: an optional sign, then one or more digits and nothing else.
bool isWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The setting as the script wrote it when it is text that is no number.
std::optional<std::string> notANumber(const char* name, const ScriptValue& value) {
  if (!value.is_string()) return std::nullopt;
  std::string text = textOf(value);
  if (isWholeNumber(text)) return std::nullopt;
  return std::string(name) + " \"" + text + "\"";
}

}  // namespace

SystemSettings readSystemSettings(const ScriptValue& systemScript) {
  SystemSettings settings;
  ScriptValue title = scriptMember(systemScript, "TITLE");
  if (!title.is_undefined()) settings.title = textOf(title);
  ScriptValue width = scriptMember(systemScript, "SCREEN_WIDTH");
  ScriptValue height = scriptMember(systemScript, "SCREEN_HEIGHT");
  if (!width.is_undefined() && !height.is_undefined()) {
    std::optional<std::string> wrong = notANumber("SCREEN_WIDTH", width);
    if (!wrong) wrong = notANumber("SCREEN_HEIGHT", height);
    if (wrong) {
      settings.notANumber = *wrong;
      return settings;
    }
    settings.width = value_to_i(width);
    settings.height = value_to_i(height);
  }
  return settings;
}

// Any failure of the library (no file, broken XML) keeps the defaults: the
// settings file is optional and the game must start without it. A file
// nested too deeply for the parser, or larger than kMaxSettingsFileBytes
// (read no further), counts as broken.
DisplaySettings readDisplaySettings(const std::string& path) {
  DisplaySettings settings;
  try {
    std::ifstream file(path, std::ios::binary);
    if (!file) return settings;
    std::string text;
    char piece[4096];
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
      if (text.size() + size_t(file.gcount()) > kMaxSettingsFileBytes) return settings;
      text.append(piece, size_t(file.gcount()));
    }
    if (xmlNestingDepth(text) > kMaxTextNesting) return settings;
    std::istringstream in(std::move(text));
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(in, tree);
    if (auto on = tree.get_optional<bool>("CSettings.fullscreen")) settings.fullScreen = *on;
    if (auto on = tree.get_optional<bool>("CSettings.cinema")) settings.cinema = *on;
  } catch (const std::exception&) {
    return DisplaySettings{};
  }
  return settings;
}

ScreenGeometry screenGeometry(const SystemSettings& system, const DisplaySettings& display) {
  if (display.fullScreen) {
    if (display.cinema) return {800, 600, false, 0, -75, 800, 525, 800, 450};
    return {800, 600, false, 0, 0, 800, 450, 800, 450};
  }
  return {system.width, system.height, true, 0, 0, 0, 0, system.width, system.height};
}

}  // namespace pitvane::engine
