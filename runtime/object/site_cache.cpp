#include "runtime/object/site_cache.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "runtime/code/code_records.h"
#include "runtime/code/opcodes.h"
#include "runtime/core/memory.h"

namespace {
SiteTable* live_tables = nullptr;

// The instructions whose hot handlers read a site: each looks a name fixed
// by the instruction up in one class or object.
constexpr bool has_site(uint8_t op) {
  return op == OP_GET_PROPERTY || op == OP_SET_PROPERTY || op == OP_CALL_METHOD || op == OP_GET_MEMBER ||
         op == OP_GET_FILE_VAR_BY_NAME;
}
static_assert(opcode_words[OP_GET_PROPERTY] >= 2 && opcode_words[OP_SET_PROPERTY] >= 2 &&
                  opcode_words[OP_CALL_METHOD] >= 2 && opcode_words[OP_GET_MEMBER] >= 2 &&
                  opcode_words[OP_GET_FILE_VAR_BY_NAME] >= 2,
              "a site's instruction must fill its pair of words");

// An accessor whose variable index lies within its class record's
// variables (an index from a compiled file may not), or any other member.
bool accessor_in_range(const ScriptValue& member) {
  if (member.type() != TYPE_FIELD_GETTER && member.type() != TYPE_FIELD_SETTER) return true;
  return (member.tag >> 8) < member.as_pointer<ClassRecord>()->instance_variable_count;
}
}  // namespace

// The words are walked as the machine reads them, one instruction after the
// other; a word that is no opcode ends the walk (a verified or compiled unit
// has none). Instructions past the numbers a map entry holds keep no site
// and take the general handlers, which are right if slower.
void SiteTable::build(const uint16_t* words, uint32_t count) {
  release();
  uint32_t sites = 0;
  for (uint32_t at = 0; at < count; at += opcode_words[words[at] & 0xFF]) {
    uint8_t op = words[at] & 0xFF;
    if (op >= OPCODE_COUNT) break;
    if (has_site(op)) ++sites;
  }
  if (sites == 0) return;
  sites = std::min<uint32_t>(sites, std::numeric_limits<uint16_t>::max());
  pairs_ = (count + 1) / 2;
  index_ = static_cast<uint16_t*>(runtime_alloc(sizeof(uint16_t) * pairs_));
  std::fill(index_, index_ + pairs_, uint16_t(0));
  entries_ = static_cast<SiteEntry*>(runtime_alloc(sizeof(SiteEntry) * sites));
  for (uint32_t i = 0; i < sites; ++i) new (&entries_[i]) SiteEntry();
  count_ = sites;
  uint32_t number = 0;
  for (uint32_t at = 0; at < count && number < sites; at += opcode_words[words[at] & 0xFF]) {
    uint8_t op = words[at] & 0xFF;
    if (op >= OPCODE_COUNT) break;
    if (has_site(op)) index_[at >> 1] = uint16_t(++number);
  }
  link();
}

void SiteTable::visit(int delta) const {
  for (uint32_t i = 0; i < count_; ++i) {
    gc_visit_value(delta, entries_[i].key);
    gc_visit_value(delta, entries_[i].result);
  }
}

// The values are moved out first and released after the walk: a release
// may free a unit (a class whose only holder was an entry may hold its
// unit), and with it a table of the list being walked.
void SiteTable::clear_all() {
  std::vector<ScriptValue> dropped;
  for (SiteTable* t = live_tables; t; t = t->next_) {
    for (uint32_t i = 0; i < t->count_; ++i) {
      SiteEntry& e = t->entries_[i];
      if (e.generation == 0) continue;
      dropped.push_back(std::move(e.key));
      dropped.push_back(std::move(e.result));
      e.generation = 0;
    }
  }
}

void SiteTable::release() {
  if (!index_) return;
  unlink();
  for (uint32_t i = 0; i < count_; ++i) entries_[i].~SiteEntry();
  runtime_free(entries_, sizeof(SiteEntry) * count_);
  runtime_free(index_, sizeof(uint16_t) * pairs_);
  index_ = nullptr;
  entries_ = nullptr;
  pairs_ = count_ = 0;
}

void SiteTable::link() {
  next_ = live_tables;
  if (next_) next_->prev_ = this;
  prev_ = nullptr;
  live_tables = this;
}

void SiteTable::unlink() {
  if (prev_)
    prev_->next_ = next_;
  else
    live_tables = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
}

// Copies only what the hashed cache holds, under its generation: a site
// entry then goes stale exactly when the hashed entry would. A member
// needing an accessibility check, or an accessor whose index needs checking
// on every access, stays with the general handlers.
const ScriptValue* fill_site(SiteEntry& e, ObjectHeader* key, const ScriptValue& name, bool public_only) {
  ScriptValue key_value = ScriptValue::from_object(key);
  const MemberEntryCache* hit = cached_value_hit(key_value, name);
  if (!hit || (public_only && hit->accessibility != 0) || !accessor_in_range(hit->result)) return nullptr;
  e.key = key_value;
  e.generation = hit->generation;
  e.result = hit->result;
  return &e.result;
}

void clear_site_caches() { SiteTable::clear_all(); }
