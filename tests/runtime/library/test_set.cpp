/*
 * Tests Set as a Map object with its own class. Its members are the keys with a true value: 0
 * counts as true, while false and null do not. each returns a map iterator that yields those keys
 * with null values, and to_s prints the members only. Map's own members, such as size, block_first
 * and clone, still see every entry.
 */
#include "container_fixture.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/library/map_methods.h"

namespace {

class SetTest : public ContainerTest {
 protected:
  // Four entries, of which only a and c are members.
  ScriptValue ac_set() {
    ScriptValue s = set_members::s_new();
    map_members::insert(s, S("a"), ScriptValue::from_bool(true));
    map_members::insert(s, S("b"), ScriptValue::from_bool(false));
    map_members::insert(s, S("c"), I(0));  // 0 is a true value
    map_members::insert(s, S("d"), null_value);
    return s;
  }
  // Collects the keys a map iterator steps over, checking that each comes with a null value.
  static std::vector<std::string> members(const ScriptValue& iterator) {
    std::vector<std::string> out;
    ScriptValue k, v;
    while (map_iter_of(iterator)->step(k, v)) {
      out.push_back(text(k));
      EXPECT_TRUE(v.is_null());
    }
    return out;
  }
};

TEST_F(SetTest, MembersAreTheKeysWithATrueValue) {
  ScriptValue s = ac_set();
  EXPECT_EQ(members(set_members::each(s)), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(text(set_members::to_s(s)), "[a, c]");
  EXPECT_EQ(text(set_members::to_s(set_members::s_new())), "[]");
  map_members::erase(s, S("a"));
  map_members::insert(s, S("b"), ScriptValue::from_bool(true));
  EXPECT_EQ(text(set_members::to_s(s)), "[b, c]");
  // On an empty set, the first block_next already returns two results with a null iterator.
  IterationResults last = map_iter_members::block_next(set_members::each(set_members::s_new()));
  ASSERT_EQ(last.count, 2);
  EXPECT_TRUE(last[0].is_null());
}

TEST_F(SetTest, ABlockLoopUsesTheMapIterationAndSeesEveryKey) {
  // Map's block_first returns three results: the iterator, then a key and its value. Keys whose
  // value is false or null are still visited.
  IterationResults first = map_members::block_first(ac_set());
  ASSERT_EQ(first.count, 3);
  std::vector<std::string> keys{text(first[1])};
  for (IterationResults r = map_iter_members::block_next(first.iterator()); r.iterator().truthy();
       r = map_iter_members::block_next(r.iterator()))
    keys.push_back(text(r[1]));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(SetTest, ASetIsAMapObjectOfItsOwnClass) {
  ScriptValue s = ac_set();
  ASSERT_NE(map_of(s), nullptr);
  EXPECT_TRUE(map_of(s)->is_set());
  EXPECT_EQ(class_of(s), host_class(&class_record_Set));
  EXPECT_EQ(class_of(map_members::s_new()), host_class(&class_record_Map));
  // size counts the four entries, not the two members.
  EXPECT_EQ(map_members::size(s).as_int(), 4);
  // clone is Map's: a plain map with the same entries.
  ScriptValue c = map_members::clone(s);
  EXPECT_FALSE(map_of(c)->is_set());
  EXPECT_EQ(text(map_members::to_s(c)), "[a:true, b:false, c:0, d:null]");
  // A set inside an array prints as a set.
  ScriptValue a = new_array(0);
  array_of(a)->push_back(s);
  EXPECT_EQ(text(array_members::to_s(a)), "[[a, c]]");
}

}  // namespace
