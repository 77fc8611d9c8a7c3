// Broken assets named: an image or sound that fails to load still gives its
// handle -1 and the game goes on, but the author is told which file and why,
// on standard error, once per file however often the game asks for it.
#pragma once
#include <string>

namespace pitvane::engine {

// One line "pitvane: <reason>" the first time `file` is reported; the reason
// names the file (the platform's messages do).
void reportBrokenAsset(const std::string& file, const std::string& reason);

// `handle` as it is; when it is -1, the platform's recorded reason for the
// failure is reported for `file` first.
int reportIfFailed(int handle, const std::string& file);

}  // namespace pitvane::engine
