// Filling the game classes' registration records at start-up, before any
// script runs.
#include "engine/script/script_class.h"

namespace pitvane::engine {

// A class without a binder still needs its name and class key, so that it
// can be defined in `lib` and print under its name.
void registerGameClass(HostClassRecord& record, const char* name, HostClassCallback bindMembers) {
  record.key();
  record.name = name;
  record.flags |= HostClassRecord::NAMED;
  if (bindMembers) record.set_callback(HostClassRecord::BIND, name, bindMembers);
}

}  // namespace pitvane::engine
