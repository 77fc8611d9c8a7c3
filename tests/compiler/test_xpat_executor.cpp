// The Executor's paged input, line counting, spans, error list and tree stack.
#include <string>

#include "parse_fixture.h"
#include "runtime/object/full_collection.h"
#include "runtime/library/map.h"
#include "runtime/core/runtime_roots.h"

namespace {

class ExecutorTest : public ParseTest {
 protected:
  static std::string text(const ScriptValue& v) { return std::string(string_view_of(v)); }
};

// A CR and its LF count as a single line break, but the line number only rises when the LF is
// read, and the position after the CR already counts as a line start.
TEST_F(ExecutorTest, CrLfCountsOneLineAndBothEndsAreLineStarts) {
  ScriptValue v = source_of("a\r\nb");
  Executor* e = Executor::from_value(v);
  EXPECT_TRUE(e->at_bol());
  EXPECT_EQ(text(e->read()), "a");
  EXPECT_FALSE(e->at_bol());
  EXPECT_TRUE(e->at_eol());
  // The state is saved at the CR so that skip_eol can be tried from the same point after the reads
  // below.
  ExecutorState at_cr = e->save_state();
  e->read();
  EXPECT_EQ(e->line(), 1);  // only LF counts
  EXPECT_TRUE(e->at_bol());
  e->read();
  EXPECT_EQ(e->line(), 2);
  EXPECT_TRUE(e->at_bol());
  EXPECT_EQ(text(e->peek()), "b");

  // Restoring the state also restores the line count, back to 1.
  e->restore_state(at_cr);
  EXPECT_EQ(e->line(), 1);
  // skip_eol takes the CR and LF together: the position goes from 1 to 3 and the line becomes 2.
  e->skip_eol();
  EXPECT_EQ(e->position(), 3u);
  EXPECT_EQ(e->line(), 2);
  e->skip_eol();  // not at a line end: nothing
  EXPECT_EQ(e->position(), 3u);
}

// Pages hold 32 values (the test below releases index 63 but keeps 64), so the 33 characters span
// two pages and the 'y' at index 32 is the first value of the second page.
TEST_F(ExecutorTest, PeekAcrossPagesAndPastTheEnd) {
  std::string input(33, 'x');
  input[32] = 'y';
  ScriptValue held = source_of(input);
  Executor* e = Executor::from_value(held);
  // A peek past the end gives undefined and does not move the position.
  EXPECT_TRUE(e->peek(40).is_undefined());
  EXPECT_EQ(e->position(), 0u);
  EXPECT_EQ(text(e->peek(32)), "y");
  EXPECT_TRUE(e->peek(33).is_undefined());
  e->skip(33);
  EXPECT_TRUE(e->at_eos());
  // At the end a read still counts, so the position becomes 34 and later reads give undefined.
  e->read();  // past the end still advances
  EXPECT_EQ(e->position(), 34u);
  EXPECT_TRUE(e->read().is_undefined());
}

TEST_F(ExecutorTest, NegativePeekLooksBackWithinBufferedPagesOnly) {
  std::string input;
  for (int i = 0; i < 100; ++i) input += static_cast<char>('a' + i % 26);
  ScriptValue held = source_of(input);
  Executor* e = Executor::from_value(held);
  // Looking back from position 0 gives undefined; INT32_MIN checks that the offset is not wrapped
  // into a large forward index.
  EXPECT_TRUE(e->peek(-1).is_undefined());  // before the start, not a wrapped index
  EXPECT_TRUE(e->peek(INT32_MIN).is_undefined());
  e->skip(70);
  // At position 70, peek(-1) reads index 69, and 69 % 26 = 17 gives 'r'.
  EXPECT_EQ(text(e->peek(-1)), std::string(1, static_cast<char>('a' + 69 % 26)));
  EXPECT_EQ(text(e->peek(-70)), "a");
  // Pages 0 (indices 0 to 31) and 1 (32 to 63) lie wholly before position 70 and are released;
  // page 2 (64 to 95) stays.
  e->drop_consumed_pages();
  EXPECT_EQ(e->first_page(), 2u);
  EXPECT_TRUE(e->peek(-7).is_undefined());  // index 63: released page
  // Index 64 is the first one kept: 64 % 26 = 12 gives 'm'.
  EXPECT_EQ(text(e->peek(-6)), std::string(1, static_cast<char>('a' + 64 % 26)));
  // The released pages are reused for later input.
  uint32_t pages = e->page_count();
  // Position 100 needs a fourth page (96 to 127); the page count stays the same because a released
  // page is used for it.
  e->skip(30);
  EXPECT_EQ(text(e->peek(-1)), std::string(1, static_cast<char>('a' + 99 % 26)));
  EXPECT_EQ(e->page_count(), pages);
}

TEST_F(ExecutorTest, DroppingPagesAfterReadingPastTheEndKeepsTheInputEnded) {
  ScriptValue held = source_of(std::string(40, 'e'));
  Executor* e = Executor::from_value(held);
  // The skip goes 100 values past the 40-value input.
  e->skip(140);
  e->drop_consumed_pages();
  EXPECT_TRUE(e->at_eos());
  EXPECT_TRUE(e->peek(-100).is_undefined());
}

TEST_F(ExecutorTest, PagesStayWhileARecordIsOpen) {
  ScriptValue held = source_of(std::string(80, 'r'));
  Executor* e = Executor::from_value(held);
  // While a record is open, drop_consumed_pages keeps every page from the record's start.
  e->begin_record();
  e->skip(70);
  e->drop_consumed_pages();
  EXPECT_EQ(e->first_page(), 0u);
  EXPECT_EQ(text(e->end_record()), std::string(70, 'r'));
  EXPECT_EQ(text(e->end_record()), "");  // none open
}

TEST_F(ExecutorTest, SpansAndMatchSpan) {
  ScriptValue held = source_of("abab-c");
  Executor* e = Executor::from_value(held);
  // Spans are half-open, so [1, 4) covers indices 1, 2 and 3; neither call moves the position.
  EXPECT_EQ(text(e->text_between(1, 4)), "bab");
  EXPECT_EQ(text(e->text_to_end(3)), "b-c");
  EXPECT_EQ(e->position(), 0u);
  e->skip(2);
  // The span [0, 2) is compared with the input at the position, and the position advances only on
  // a match.
  EXPECT_TRUE(e->match_span(0, 2));  // "ab" again
  EXPECT_EQ(e->position(), 4u);
  EXPECT_FALSE(e->match_span(0, 2));  // "-c" differs: nothing consumed
  EXPECT_EQ(e->position(), 4u);
  // From index 4 to the end there are two values, "-" and "c".
  EXPECT_EQ(e->values_to_end(4).size(), 2u);
  EXPECT_EQ(e->values_between(0, 3).size(), 3u);
}

TEST_F(ExecutorTest, ErrorListKeepsTheFirstTenWithSourceAndLine) {
  ScriptValue v = source_of("1\n2\n3\n4\n5\n6\n7\n");
  Executor* e = Executor::from_value(v);
  EXPECT_FALSE(e->has_errors());
  e->skip(12);
  ASSERT_EQ(e->line(), 7);
  // Without a line argument the current line is used, and the source name is put first.
  e->add_error(ScriptString::make("m"));
  EXPECT_EQ(text(e->error(0).text), "t.xylo:7:m");
  // Eleven more errors with explicit lines; only nine still fit, so error 9 is the one from i = 9.
  for (int i = 1; i < 12; ++i) e->add_error(ScriptString::make(std::to_string(i)), i);
  ASSERT_EQ(e->error_count(), Executor::MAX_ERRORS);
  EXPECT_EQ(text(e->error(9).text), "t.xylo:9:9");
  // A keyed error beyond the cap is dropped as well.
  e->add_error("XCE1015", {{"n", ScriptValue::from_int(16)}});
  EXPECT_EQ(e->error_count(), Executor::MAX_ERRORS);
}

TEST_F(ExecutorTest, ErrorReadsAsItsFilledMessageAndKeepsKeyAndNamedValues) {
  ScriptValue& texts = runtime_roots().text_map;
  // The message text is looked up by the key in the runtime's text map, and %(n)d is filled from
  // the named value n.
  texts = new_map();
  map_of(texts)->insert(ScriptIdentifier("XCE1015"), ScriptString::make("XCE1015:base %(n)d suffix"));
  ScriptValue held = source_of("", "s.xylo");
  Executor* e = Executor::from_value(held);
  e->add_error("XCE1015", {{"n", ScriptValue::from_int(16)}}, 3);
  e->add_error("XCE1001", {}, 4);  // no text for it: the key stands for itself
  const ExecutorError& err = e->error(0);
  EXPECT_EQ(text(err.text), "s.xylo:3:XCE1015:base 16 suffix");
  EXPECT_EQ(text(e->error(1).text), "s.xylo:4:XCE1001");
  // The key and the named values are kept apart from the formatted text.
  EXPECT_EQ(text(err.key), "XCE1015");
  ASSERT_EQ(err.args.size(), 1u);
  EXPECT_STREQ(err.args[0].name, "n");
  EXPECT_EQ(err.args[0].value.as_int(), 16);
}

TEST_F(ExecutorTest, SpliceTreeFillsMissingValuesWithNull) {
  ScriptValue held = Executor::make(empty_string);
  Executor* e = Executor::from_value(held);
  TreeNode* stack = as_tree_node(e->tree());
  stack->push(ScriptValue::from_int(5));
  // The stack holds one value but two children are asked for, so the missing one is null; the new
  // node takes the executor's current line, 1.
  e->splice_tree_int(12, 2);
  ASSERT_EQ(stack->size(), 1);
  EXPECT_EQ(print_tree(stack->child(0)), "(add #5 null)");
  EXPECT_EQ(as_tree_node(stack->child(0))->line, 1);
  e->splice_tree(null_value, 1, 9);
  EXPECT_EQ(print_tree(stack->child(0), true), "(untagged@9 (add@1 #5 null))");
}

TEST_F(ExecutorTest, PlainExecutorHasNoInput) {
  ScriptValue held = Executor::make(ScriptString::make("n"));
  Executor* e = Executor::from_value(held);
  EXPECT_TRUE(e->at_eos());
  // With no input the executor is at the start and at the end at once, and peek_char gives 0.
  EXPECT_TRUE(e->at_bos());
  EXPECT_EQ(e->peek_char(), 0);
}

TEST_F(ExecutorTest, IteratorExecutorReadsTheValuesThenEnds) {
  ScriptValue v =
      IteratorExecutor::make(new ValueListIteration({ScriptString::make("x"), ScriptString::make("y")}), empty_string);
  Executor* e = Executor::from_value(v);
  EXPECT_EQ(text(e->read()), "x");
  EXPECT_EQ(text(e->read()), "y");
  EXPECT_TRUE(e->at_eos());
  EXPECT_TRUE(e->peek(5).is_undefined());
}

TEST_F(ExecutorTest, IteratorExecutorSpansManyPages) {
  std::vector<ScriptValue> values;
  for (int i = 0; i < 100; ++i) values.push_back(ScriptValue::from_int(i));
  ScriptValue held = IteratorExecutor::make(new ValueListIteration(values), empty_string);
  Executor* e = Executor::from_value(held);
  EXPECT_EQ(e->peek(99).as_int(), 99);
  EXPECT_TRUE(e->peek(100).is_undefined());
  // Each value of the span is turned into text and the texts are joined: 8, 9, 10 and 11 give
  // "891011".
  EXPECT_EQ(text(e->text_between(8, 12)), "891011");
}

TEST_F(ExecutorTest, MultiByteCharactersAreOneValueEach) {
  ScriptValue held = source_of("\xE3\x81\x82z");
  Executor* e = Executor::from_value(held);
  // The three UTF-8 bytes of one character are read as one value.
  EXPECT_EQ(text(e->read()), "\xE3\x81\x82");
  EXPECT_EQ(text(e->read()), "z");
}

TEST_F(ExecutorTest, TreeNodeChildAccess) {
  ScriptValue v = new_tree_node();
  TreeNode* node = as_tree_node(v);
  EXPECT_TRUE(node->tag.is_null());
  // Reading child 2 grows the node to three children, all null.
  EXPECT_TRUE(node->child_at(2)->is_null());
  EXPECT_EQ(node->size(), 3);  // grown with nulls
  node->set_child_at(4, ScriptValue::from_int(7));
  EXPECT_EQ(node->size(), 5);
  // Negative indices count from the end: with five children, -1 is index 4, and -6 is out of
  // range.
  EXPECT_EQ(node->child_at(-1)->as_int(), 7);
  EXPECT_TRUE(node->child_at(-6)->is_undefined());
  EXPECT_EQ(node->element_at(-1).as_int(), 7);
  EXPECT_TRUE(node->element_at(5).is_undefined());
  // An out-of-range access leaves the error key XRE1020 pending; it is cleared so that it does not
  // affect later checks.
  EXPECT_EQ(pending_key(), "XRE1020");
  clear_pending();
  node->init_int_tag(48, 3);
  EXPECT_EQ(node->int_tag(), 48);
  EXPECT_EQ(as_tree_node(ScriptValue::from_int(1)), nullptr);
}

TEST_F(ExecutorTest, ExecutorsAndTreesAreCollected) {
  uint32_t before = runtime().objects.object_count();
  {
    // The parse runs in its own scope, so its result is destroyed before the collection.
    ParseResult r = parse("x: [1, 2]; f(x);");
    EXPECT_EQ(r.tree, "(define x (array (list 1 2))); (call f (list (list null x)) null)");
  }
  full_gc();
  EXPECT_LE(runtime().objects.object_count(), before);
}

}  // namespace
