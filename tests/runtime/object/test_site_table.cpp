#include <set>
#include <vector>

#include "runtime/code/opcodes.h"
#include "runtime/library/array.h"
#include "runtime/object/site_cache.h"
#include "runtime_fixture.h"

namespace {

using SiteTables = RuntimeTest;

// Instruction words of the given opcodes, operands zero.
std::vector<uint16_t> words_of(const std::vector<Opcode>& ops) {
  std::vector<uint16_t> words;
  for (Opcode op : ops) {
    words.push_back(op);
    words.insert(words.end(), opcode_words[op] - 1, 0);
  }
  return words;
}

// Every member instruction gets an entry of its own, one-word instructions
// beside them included, whether the words start on four bytes or two past.
// (Other instructions never ask the table.)
TEST_F(SiteTables, EachMemberInstructionHasItsOwnEntry) {
  std::vector<Opcode> ops = {OP_LINE_HOOK,  OP_GET_PROPERTY, OP_NOP,          OP_CALL_METHOD, OP_GET_FILE_VAR_BY_NAME,
                             OP_GET_MEMBER, OP_LOAD_SELF,    OP_SET_PROPERTY, OP_MOVE,        OP_GET_PROPERTY};
  std::vector<uint16_t> words = words_of(ops);
  for (int shift : {0, 1}) {
    std::vector<uint16_t> buffer(words.size() + 2);
    uint16_t* start = buffer.data() + shift + (reinterpret_cast<uintptr_t>(buffer.data()) & 2 ? 1 : 0);
    std::copy(words.begin(), words.end(), start);
    SiteTable table;
    table.build(start, uint32_t(words.size()));
    std::set<SiteEntry*> seen;
    const uint16_t* pc = start;
    for (Opcode op : ops) {
      bool member = op == OP_GET_PROPERTY || op == OP_SET_PROPERTY || op == OP_CALL_METHOD || op == OP_GET_MEMBER ||
                    op == OP_GET_FILE_VAR_BY_NAME;
      if (member) {
        SiteEntry* e = table.at(pc);
        EXPECT_TRUE(seen.insert(e).second) << "opcode " << int(op) << " shift " << shift << " shares an entry";
      }
      pc += opcode_words[op];
    }
    EXPECT_EQ(seen.size(), 6u);
  }
}

// A word that is no opcode ends the numbering; the instructions before it
// keep their entries and the map still answers past it, with the empty
// site, which keeps nothing stored in it: it misses like a site that has
// never met a class.
TEST_F(SiteTables, AWordThatIsNoOpcodeEndsTheNumbering) {
  std::vector<uint16_t> words = words_of({OP_GET_PROPERTY});
  words.push_back(0xFF);
  std::vector<uint16_t> after = words_of({OP_GET_PROPERTY});
  words.insert(words.end(), after.begin(), after.end());
  SiteTable table;
  table.build(words.data(), uint32_t(words.size()));
  SiteEntry* first = table.at(words.data());
  SiteEntry* past = table.at(words.data() + 4);
  EXPECT_NE(first, past);
  ScriptValue key = new_array(0);
  ScriptValue member = ScriptValue::from_int(7);
  EXPECT_FALSE(table.store(*past, key.object(), g_member_generation, member));
  EXPECT_EQ(site_find(past, key.object()), nullptr);
  EXPECT_TRUE(table.store(*first, key.object(), g_member_generation, member));
  ASSERT_NE(site_find(first, key.object()), nullptr);
  EXPECT_EQ(site_find(first, key.object())->as_int(), 7);
}

}  // namespace
