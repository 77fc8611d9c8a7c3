// Line records of a code unit: what the compiler's statement bookkeeping
// leaves and which line each instruction maps back to.
#include <utility>
#include <vector>

#include "runtime/code/code.h"
#include "runtime/code/code_records.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

class CodeLinesTest : public RuntimeTest {
 protected:
  // Replays a generation: each step first records a statement's line at
  // the current position, then emits that many instruction words. The unit
  // ends as the compiler ends one, with a record for the line after the
  // last and one final word.
  static ScriptValue unit_from(const std::vector<std::pair<uint16_t, int32_t>>& steps) {
    ScriptValue unit = new_code();
    Code* c = Code::of(unit);
    auto emit = [c](int32_t words) {
      for (int32_t i = 0; i < words; ++i) {
        uint16_t word = 0;
        c->code.push_back(&word);
      }
    };
    for (const auto& [line, words] : steps) {
      c->add_line_record(line);
      emit(words);
    }
    c->add_line_record(uint16_t(c->last_line() + 1));
    emit(1);
    return unit;
  }

  // The lines of every word but the final one.
  static std::vector<int32_t> line_per_word(const Code* c) {
    std::vector<int32_t> lines;
    for (int32_t i = 0; i + 1 < c->code.count; ++i) lines.push_back(c->line_at(c->code.as<uint16_t>() + i));
    return lines;
  }
};

// A statement opening at the very position where an enclosing one opened
// (a block's first statement) owns the words that follow, whichever line
// the enclosing statement is on; an enclosing statement taken up again
// after its nested ones owns the words it emits then.
TEST_F(CodeLinesTest, EachWordMapsToTheStatementThatEmittedIt) {
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, int32_t>> steps;
    std::vector<int32_t> lines;
  } cases[] = {
      {"one statement after another", {{1, 2}, {2, 1}, {3, 1}}, {1, 1, 2, 3}},
      {"a block's first statement on a later line", {{1, 1}, {2, 0}, {3, 2}}, {1, 3, 3}},
      {"a block on an earlier line than its statement", {{5, 0}, {4, 2}}, {4, 4}},
      {"the enclosing statement taken up again", {{1, 0}, {2, 2}, {1, 1}, {3, 1}}, {2, 2, 1, 3}},
      {"a repeated line adds nothing", {{7, 1}, {7, 1}, {8, 1}}, {7, 7, 8}},
  };
  for (const auto& c : cases) {
    ScriptValue unit = unit_from(c.steps);
    EXPECT_EQ(line_per_word(Code::of(unit)), c.lines) << c.what;
  }
}

TEST_F(CodeLinesTest, TakingOverARecordLeavesOneRecordAtThatPosition) {
  ScriptValue unit = unit_from({{1, 1}, {2, 0}, {3, 0}, {4, 1}});
  const Code* c = Code::of(unit);
  ASSERT_EQ(c->lines.count, 3);
  EXPECT_EQ(c->lines.as<LineRecord>()[1].position, 1u);
  EXPECT_EQ(c->lines.as<LineRecord>()[1].line, 4);
  EXPECT_EQ(c->last_line(), 5);
}

}  // namespace
