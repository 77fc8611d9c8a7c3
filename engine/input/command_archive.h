// Command tables as archive text: reading with the problem named, and the
// writer that tools and tests use to make archives.
#pragma once
#include <string>

#include "engine/input/command.h"

namespace pitvane::engine {

// Reads `text` as a command archive into `table` (emptied first; of two
// entries with one name the first stays). Returns the problem, or an empty
// string when the archive was read whole.
std::string readCommandArchiveText(const std::string& text, CCommand& table);

// The archive text of `table`, entries sorted by name.
std::string writeCommandArchiveText(const CCommand& table);

}  // namespace pitvane::engine
