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

// A site meeting many classes keeps each in the place its serial names,
// the second entry giving way to the places; emptying the tables empties
// the places and lets their keys go, the site keeping its places.
TEST_F(SiteTables, PlacesHoldEachClassAndEmptyWithTheTables) {
  std::vector<uint16_t> words = words_of({OP_GET_PROPERTY});
  SiteTable table;
  table.build(words.data(), uint32_t(words.size()));
  SiteEntry* site = table.at(words.data());
  ScriptValue first = new_array(0), second = new_array(0);
  ASSERT_TRUE(table.spill(*site));
  SitePlaces* places = site_places(site);
  ASSERT_NE(places, nullptr);
  EXPECT_EQ(site_find(site, places), nullptr);  // the places are no class
  table.store_in_place(*site, first.object(), 3, g_member_generation, ScriptValue::from_int(30));
  table.store_in_place(*site, second.object(), 4, g_member_generation, ScriptValue::from_int(40));
  ASSERT_NE(places_find(places, first.object(), 3), nullptr);
  EXPECT_EQ(places_find(places, first.object(), 3)->as_int(), 30);
  EXPECT_EQ(places_find(places, second.object(), 4)->as_int(), 40);
  EXPECT_EQ(places_find(places, second.object(), 3), nullptr);
  // The same place for a later class: the later one answers there.
  table.store_in_place(*site, second.object(), 3 + SitePlaces::COUNT, g_member_generation, ScriptValue::from_int(41));
  EXPECT_EQ(places_find(places, first.object(), 3), nullptr);
  EXPECT_EQ(places_find(places, second.object(), 3)->as_int(), 41);
  // Storing in the first entry leaves the places as they are.
  EXPECT_TRUE(table.store(*site, first.object(), g_member_generation, ScriptValue::from_int(7)));
  EXPECT_EQ(site_places(site), places);
  EXPECT_EQ(site_find(site, first.object())->as_int(), 7);
  uint32_t held = first.object()->count;
  SiteTable::clear_all();
  EXPECT_EQ(site_places(site), places);
  EXPECT_EQ(places_find(places, second.object(), 3), nullptr);
  EXPECT_EQ(site_find(site, first.object()), nullptr);
  EXPECT_LT(first.object()->count, held);
}

// Places are made for a bounded number of sites, whatever the units ask;
// the tables freed, their places are counted no more.
TEST_F(SiteTables, PlacesAreBoundedAcrossTables) {
  constexpr uint32_t sites = SitePlaces::MAX_LIVE + 10;
  std::vector<uint16_t> words = words_of(std::vector<Opcode>(sites, OP_GET_PROPERTY));
  uint32_t made = 0;
  {
    SiteTable table;
    table.build(words.data(), uint32_t(words.size()));
    for (uint32_t i = 0; i < sites; ++i)
      if (table.spill(*table.at(words.data() + i * opcode_words[OP_GET_PROPERTY]))) ++made;
    EXPECT_LE(made, SitePlaces::MAX_LIVE);
    EXPECT_GT(made, 0u);
  }
  SiteTable again;
  again.build(words.data(), uint32_t(words.size()));
  uint32_t made_again = 0;
  for (uint32_t i = 0; i < sites; ++i)
    if (again.spill(*again.at(words.data() + i * opcode_words[OP_GET_PROPERTY]))) ++made_again;
  EXPECT_EQ(made_again, made);
}

}  // namespace
