// The command table's archive form. Words are stored as the signed 32-bit
// integers the format has always held (a loose element reads
// -2147483647, not 2147483649); in memory they are unsigned.
#include "engine/input/command_archive.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <cstdint>
#include <vector>

#include "engine/data/archive_io.h"
#include "engine/data/class_version.h"
#include "engine/data/ordered_map.h"

namespace pitvane::engine {

namespace {

constexpr const char* kRoot = "Command";

// One list of words through its signed wire form.
template <class Archive>
void serializeWords(Archive& ar, const char* name, std::vector<ButtonWord>& words) {
  std::vector<std::int32_t> wire;
  if constexpr (Archive::is_saving::value) {
    for (ButtonWord w : words) wire.push_back(static_cast<std::int32_t>(w));
  }
  ar& boost::serialization::make_nvp(name, wire);
  if constexpr (Archive::is_loading::value) {
    words.clear();
    for (std::int32_t w : wire) words.push_back(static_cast<ButtonWord>(w));
  }
}

}  // namespace

// Entries written before fresh presses could be switched off have no
// "trigger": they always asked for fresh presses.
template <class Archive>
void CCommand::commandPreset::serialize(Archive& ar, unsigned version) {
  archive::requireKnownVersion<commandPreset>(version);
  serializeWords(ar, "command", command);
  serializeWords(ar, "button", button);
  ar& boost::serialization::make_nvp("command_frame", command_frame);
  ar& boost::serialization::make_nvp("button_frame", button_frame);
  if (version >= 2) {
    ar& boost::serialization::make_nvp("trigger", trigger);
  } else {
    trigger = true;
  }
}

// The table is stored in the ordered-map shape, without bucket_count.
template <class Archive>
void CCommand::serialize(Archive& ar, unsigned version) {
  archive::requireKnownVersion<CCommand>(version);
  ar& boost::serialization::make_nvp("command_map", command_map);
}

template void CCommand::serialize(boost::archive::xml_iarchive&, unsigned);
template void CCommand::serialize(boost::archive::xml_oarchive&, unsigned);

// A failed read leaves no half-read table behind.
std::string readCommandArchiveText(const std::string& text, CCommand& table) {
  CCommand read;
  std::string problem = archive::readArchiveText(text, kRoot, read);
  table.command_map = problem.empty() ? std::move(read.command_map) : decltype(read.command_map){};
  return problem;
}

std::string writeCommandArchiveText(const CCommand& table) { return archive::writeArchiveText(kRoot, table); }

}  // namespace pitvane::engine
