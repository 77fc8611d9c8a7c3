// The memo of successful runs, and repetitions whose body can match empty.
#include <functional>

#include "xpat_fixture.h"

namespace xp {
namespace {

int counted_calls = 0;
bool counted_any(const ScriptValue&, const ScriptValue&) {
  ++counted_calls;
  return true;
}

class XpatMemo : public BoundTest {
 protected:
  static ScriptValue counting() {
    return el(E::TYPE_PRED, descriptor_value(&binding::Function<counted_any>::descriptor));
  }
};

TEST_F(XpatMemo, SecondRunAtAPositionIsReplayed) {
  counted_calls = 0;
  ScriptValue in = text_input("abc");
  Executor& e = *Executor::from_value(in);
  ScriptValue pattern = leaf(cat(counting(), counting()));
  ExecutorState start = e.save_state();
  ASSERT_TRUE(executor_parse(e, pattern));
  EXPECT_EQ(counted_calls, 2);
  e.restore_state(start);
  ASSERT_TRUE(executor_parse(e, pattern));
  EXPECT_EQ(counted_calls, 2);  // nothing was tested again
  EXPECT_EQ(e.position(), 2u);
  const TreeNode* stack = as_tree_node(e.tree());
  ASSERT_EQ(stack->size(), 2);  // the leaf is pushed again from the memo
  EXPECT_EQ(str(stack->child(1)), "ab");
}

TEST_F(XpatMemo, FailuresAreNotRemembered) {
  counted_calls = 0;
  ScriptValue in = text_input("a");
  Executor& e = *Executor::from_value(in);
  ScriptValue pattern = cat(counting(), counting());
  EXPECT_FALSE(executor_parse(e, pattern));
  EXPECT_FALSE(executor_parse(e, pattern));
  EXPECT_EQ(counted_calls, 2);
  EXPECT_EQ(match_state(e).memo.size(), 0u);
}

// A graph freed and a new one made in its memory must not find the old
// graph's entries: the memo is keyed by a serial, not an address.
TEST_F(XpatMemo, NewPatternNeverSeesAFreedPatternsEntry) {
  ScriptValue in = text_input("abc");
  Executor& e = *Executor::from_value(in);
  for (int round = 0; round < 8; ++round) {
    ExecutorState start = e.save_state();
    {
      ScriptValue longer = cat(lit("a"), lit("b"));
      ASSERT_TRUE(executor_parse(e, longer));
      EXPECT_EQ(e.position(), 2u);
    }
    e.restore_state(start);
    ScriptValue shorter = cat(lit("a"), el(E::TYPE_EMPTY));
    ASSERT_TRUE(executor_parse(e, shorter));
    EXPECT_EQ(e.position(), 1u) << "round " << round;
    e.restore_state(start);
  }
}

TEST_F(XpatMemo, RunThatTookValuesFromBelowIsNotKept) {
  ScriptValue in = text_input("ab");
  Executor& e = *Executor::from_value(in);
  as_tree_node(e.tree())->push(S("below"));
  ScriptValue folding = el(E::TYPE_GREED, node("n", leaf(lit("a")), 1));
  std::size_t before = match_state(e).memo.size();
  ASSERT_TRUE(executor_parse(e, folding));
  // The runs of the leaf and of its text are kept; the node's run and the
  // runs around it, which cut below their start, are not.
  std::size_t kept = match_state(e).memo.size() - before;
  EXPECT_EQ(kept, 2u);
  ASSERT_EQ(as_tree_node(e.tree())->size(), 1);
  EXPECT_EQ(tree_text(as_tree_node(e.tree())->child(0)), "n(below a)");
}

TEST_F(XpatMemo, MemoGrowsItsBuckets) {
  PatternMemo memo;
  for (uint32_t p = 0; p < 100; ++p) memo.insert(p, 7, ExecutorState{1, p + 1, ScriptValue()}, ScriptValue());
  EXPECT_EQ(memo.size(), 100u);
  EXPECT_LE(memo.size() * 5, memo.bucket_count() * 4);  // at most 0.8 a bucket
  for (uint32_t p = 0; p < 100; ++p) {
    const PatternMemo::Entry* hit = memo.find(p, 7);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->end.position, p + 1);
    EXPECT_EQ(memo.find(p, 8), nullptr);
  }
}

struct EmptyRepeatCase {
  const char* name;
  std::function<ScriptValue()> pattern;
  const char* input;
  uint32_t end;
};

// Each of these loops for ever when a repetition may go round again at the
// same position.
TEST_F(XpatMemo, RepeatingWhatMatchesEmptyEnds) {
  const EmptyRepeatCase cases[] = {
      {"star of empty", [] { return star(el(E::TYPE_EMPTY)); }, "ab", 0},
      {"star of option", [] { return cat(star(opt(lit("a"))), lit("b")); }, "aab", 3},
      {"lazy star of option", [] { return cat(star(opt(lit("a")), true), lit("b")); }, "aab", 3},
      {"plus of star", [] { return plus(star(lit("a"))); }, "aa", 2},
      {"star of star then", [] { return cat(star(star(lit("a"))), lit("b")); }, "aab", 3},
      {"star of lookahead", [] { return star(el(E::TYPE_LOOKAHEAD, lit("a"))); }, "a", 0},
      {"star of empty capture", [] { return star(cap("x", lit(""))); }, "a", 0},
      {"star of empty leaf", [] { return star(leaf(lit(""))); }, "a", 0},
  };
  for (const EmptyRepeatCase& c : cases) {
    ScriptValue in = text_input(c.input);
    Executor& e = *Executor::from_value(in);
    EXPECT_TRUE(executor_parse(e, c.pattern())) << c.name;
    EXPECT_EQ(e.position(), c.end) << c.name;
  }
  // Not reaching the end at all still ends.
  ScriptValue in = text_input("aac");
  EXPECT_FALSE(executor_parse(*Executor::from_value(in), cat(star(opt(lit("a"))), lit("b"))));
}
}  // namespace
}  // namespace xp
