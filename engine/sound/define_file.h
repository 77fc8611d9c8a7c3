// The define tables of music and sound effects: text files of lines whose
// fields are separated by ",". Lines come through the kit's line reader into
// a 256-byte buffer, so a longer line is cut at 255 bytes and its rest
// skipped; lines with fewer fields than the table needs (an empty last line
// among them) are skipped.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pitvane::engine {

class KitPort;

// Calls `each` with the fields of every line of `path` that has at least
// `fieldCount` fields. A file the kit cannot open gives no lines.
void readDefineFile(KitPort& kit, const std::string& path, size_t fieldCount,
                    const std::function<void(const std::vector<std::string>& fields)>& each);

}  // namespace pitvane::engine
