// Reading a define table line by line through the kit; the file closes
// however the reading ends (KitFile).
#include "engine/sound/define_file.h"

#include <boost/algorithm/string/split.hpp>

#include "engine/kit_port.h"

namespace pitvane::engine {

// Fields are kept exactly as written (no trimming): the loop numbers of a
// music line are compared as text.
void readDefineFile(KitPort& kit, const std::string& path, size_t fieldCount,
                    const std::function<void(const std::vector<std::string>& fields)>& each) {
  KitFile file(kit, path);
  if (!file.isOpen()) return;
  char line[256];
  std::vector<std::string> fields;
  while (kit.fileAtEnd(file.handle()) == 0) {
    int length = kit.fileReadLine(line, sizeof line, file.handle());
    if (length < 0) break;
    boost::algorithm::split(fields, std::string(line, size_t(length)), [](char c) { return c == ','; });
    if (fields.size() >= fieldCount) each(fields);
  }
}

}  // namespace pitvane::engine
