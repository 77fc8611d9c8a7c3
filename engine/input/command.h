// An actor preset's command table: named command inputs, each a chord of
// buttons within a window of frames, optionally preceded by a sequence of
// directions. Loaded once with the actor folder, never changed afterwards.
//
// Tables are read from and written to the engine's XML archives (root
// element "Command") through CCommand::serialize, instantiated for the XML
// archives in command_archive.cpp: a table is class version 1, each entry
// class version 2 (entries of versions 0 and 1 carry no "trigger" and read
// as needing fresh presses).
#pragma once
#include <boost/serialization/version.hpp>
#include <boost/unordered_map.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/button_word.h"

namespace pitvane::engine {

class CCommand {
 public:
  // A direction element: a button word of directions; kLooseElement makes it
  // match any frame that holds those directions, whatever else is held.
  using commandType = ButtonWord;
  static constexpr commandType kLooseElement = 0x80000000u;

  struct commandPreset {
    std::vector<commandType> command;  // chronological: the last is the most recent
    std::vector<ButtonWord> button;    // masks that must all have been pressed
    std::int32_t command_frame = 0;    // frames beyond the button window for the directions
    std::int32_t button_frame = 0;     // frames in which each button must have been pressed
    bool trigger = true;               // each button must be a fresh press

    bool operator==(const commandPreset&) const = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned version);
  };

  CCommand() = default;
  CCommand(const CCommand&) = default;
  CCommand& operator=(const CCommand&) = default;
  virtual ~CCommand() = default;

  template <class Archive>
  void serialize(Archive& ar, unsigned version);

  boost::unordered_map<std::string, commandPreset> command_map;
};

}  // namespace pitvane::engine

BOOST_CLASS_VERSION(pitvane::engine::CCommand, 1)
BOOST_CLASS_VERSION(pitvane::engine::CCommand::commandPreset, 2)
