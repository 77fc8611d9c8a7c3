#include "runtime/core/host_class.h"

#include <vector>

namespace {
// Function-local statics: registration runs during static initialisation of
// other files, before any namespace-scope object here would be constructed.
std::vector<HostClassRecord*>& records_by_key() {
  static std::vector<HostClassRecord*> records{nullptr};
  return records;
}
HostClassRecord*& setup_head() {
  static HostClassRecord* head = nullptr;
  return head;
}
}  // namespace

uint32_t HostClassRecord::key() {
  if (index == 0) {
    auto& records = records_by_key();
    index = static_cast<uint32_t>(records.size());
    records.push_back(this);
  }
  return index;
}

void HostClassRecord::set_callback(CallbackKind kind, const char* class_name, HostClassCallback callback) {
  key();
  switch (kind) {
    case SETUP:
      // A second setup registration must not link the record to itself.
      if (!(flags & HAS_SETUP)) {
        next = setup_head();
        setup_head() = this;
      }
      flags |= HAS_SETUP | NAMED;
      setup = callback;
      name = class_name;
      break;
    case BIND:
      flags |= HAS_BIND | NAMED;
      bind = callback;
      name = class_name;
      break;
    case BIND2:
      flags |= HAS_BIND2;
      bind2 = callback;
      break;
  }
}

HostClassRecord* HostClassRecord::setup_list() { return setup_head(); }

HostClassRecord* HostClassRecord::from_key(uint32_t key) {
  auto& records = records_by_key();
  return key < records.size() ? records[key] : nullptr;
}
