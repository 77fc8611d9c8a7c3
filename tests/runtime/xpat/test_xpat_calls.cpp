// Pattern elements that call functions: predicates, calls that read the
// executor themselves, and the error element; and how their exceptions
// end a search.
#include "runtime/vm/error.h"
#include "runtime/vm/exception_object.h"
#include "xpat_fixture.h"

namespace xp {
namespace {

int predicate_calls = 0;
bool is_vowel(const ScriptValue&, const ScriptValue& v) {
  ++predicate_calls;
  return v.is_string() && std::string_view("aeiou").find(string_view_of(v)) != std::string_view::npos;
}

// Reads two values itself when the next one is "#"; says nothing (no
// value) otherwise, which counts as success.
ScriptValue call_result = ScriptValue::undefined();
ScriptValue read_hash_pair(const ScriptValue&, const ScriptValue& executor) {
  Executor* e = Executor::from_value(executor);
  if (e && e->peek_char() == '#') e->skip(2);
  return call_result;
}

void error_text(NativeCallArgs* a) {
  ScriptValue line = a->interpreter->named_argument(ScriptIdentifier("line"), ScriptValue());
  a->result = ScriptString(("bad at " + std::to_string(line.as_int())).c_str());
}

bool raising(const ScriptValue&, const ScriptValue&) {
  raise_error("RuntimeError", "XRE1024");
  return true;
}

ScriptValue fn(const NativeMethodDescriptor& d) { return descriptor_value(&d); }

class XpatCalls : public BoundTest {};

TEST_F(XpatCalls, PredicateSeesEachValue) {
  predicate_calls = 0;
  ScriptValue in = text_input("aeb");
  Executor& e = *Executor::from_value(in);
  ScriptValue vowels = star(el(E::TYPE_PRED, fn(binding::Function<is_vowel>::descriptor)));
  EXPECT_TRUE(executor_parse(e, vowels));
  EXPECT_EQ(e.position(), 2u);
  EXPECT_EQ(predicate_calls, 3);
}

TEST_F(XpatCalls, CallReadsTheExecutorAndUndefinedIsSuccess) {
  ScriptValue call = el(E::TYPE_CALL, fn(binding::Function<read_hash_pair>::descriptor));
  struct {
    ScriptValue result;
    const char* input;
    bool ok;
    uint32_t end;
  } cases[] = {
      {ScriptValue::undefined(), "#ab", true, 2},
      {ScriptValue::from_bool(true), "xy", true, 0},
      {ScriptValue::from_bool(false), "#a", false, 0},
      {ScriptValue::undefined(), "", false, 0},  // at the end it is not called
  };
  for (const auto& c : cases) {
    call_result = c.result;
    ScriptValue in = text_input(c.input);
    Executor& e = *Executor::from_value(in);
    EXPECT_EQ(executor_parse(e, call), c.ok) << c.input;
    EXPECT_EQ(e.position(), c.end) << c.input;
  }
  call_result = ScriptValue::undefined();
}

TEST_F(XpatCalls, ErrorElementAppendsItsResultAndParseFails) {
  ScriptValue in = text_input("a\nb");
  Executor& e = *Executor::from_value(in);
  ScriptValue report = el(E::TYPE_ERROR, fn(binding::Raw<error_text>::descriptor));
  EXPECT_FALSE(executor_parse(e, cat(lit("a\n"), report)));
  ASSERT_EQ(e.error_count(), 1);
  EXPECT_EQ(str(e.error(0).text), "bad at 2");  // as the function gave it
  // The error list is not limited to ten entries for this element. (Each
  // is a new element: a run that succeeded at a position is replayed from
  // the memo without calling the function again.)
  for (int i = 0; i < 12; ++i) executor_parse(e, el(E::TYPE_ERROR, fn(binding::Raw<error_text>::descriptor)));
  EXPECT_EQ(e.error_count(), 13);
}

TEST_F(XpatCalls, MatchFailsOnceAnErrorIsRecorded) {
  ScriptValue in = text_input("ab");
  Executor& e = *Executor::from_value(in);
  ScriptValue report = el(E::TYPE_ERROR, fn(binding::Raw<error_text>::descriptor));
  EXPECT_FALSE(executor_match(e, cat(lit("b"), report)));
  EXPECT_EQ(text(send(in, "prefix")), "a");
}

TEST_F(XpatCalls, AnExceptionEndsTheSearch) {
  predicate_calls = 0;
  ScriptValue in = text_input("aaaa");
  Executor& e = *Executor::from_value(in);
  ScriptValue boom = el(E::TYPE_PRED, fn(binding::Function<raising>::descriptor));
  EXPECT_FALSE(executor_match(e, boom));
  EXPECT_EQ(take_error(), "XRE1024");
  EXPECT_EQ(e.position(), 0u);
}

TEST_F(XpatCalls, LeftRecursionRaisesInsteadOfRecursingForEver) {
  // expr: expr "+" "a" | "a"
  ScriptValue expr = el(E::TYPE_DECL);
  as_element(expr)->param1 = alt(cat(cat(expr, lit("+")), lit("a")), lit("a"));
  ScriptValue in = text_input("a+a");
  EXPECT_FALSE(executor_parse(*Executor::from_value(in), expr));
  EXPECT_EQ(take_error(), "XRE1034");
  as_element(expr)->param1.reset();
}

TEST_F(XpatCalls, NestingDeeperThanTheLimitRaises) {
  ScriptValue nest = el(E::TYPE_DECL);
  as_element(nest)->param1 = cat(cat(lit("("), opt(nest)), lit(")"));
  for (int depth : {1000, 4000}) {
    std::string text(std::size_t(depth), '(');
    text.append(std::size_t(depth), ')');
    ScriptValue in = text_input(text);
    bool ok = executor_parse(*Executor::from_value(in), nest);
    EXPECT_EQ(ok, depth == 1000) << depth;
    if (depth == 1000) {
      EXPECT_EQ(take_error(), "");
      continue;
    }
    // Past the run limit the parse stops with its error; where frames are
    // many times larger (the sanitizer build) the native stack may end
    // first, with the stack overflow. A clear error either way.
    Interpreter* interpreter = current_interpreter();
    ASSERT_TRUE(interpreter->exception_pending());
    std::string key = interpreter->pending_error_key;
    std::string message = BoundTest::text(ExceptionObject::of(interpreter->pending_exception)->message);
    clear_pending();
    EXPECT_TRUE(key == "XRE1034" || message.rfind("stack overflow", 0) == 0) << key << ": " << message;
  }
  as_element(nest)->param1.reset();
}

TEST_F(XpatCalls, UnconvertiblePatternRaises) {
  ScriptValue in = text_input("a");
  Executor& e = *Executor::from_value(in);
  EXPECT_FALSE(executor_match(e, I(5)));
  EXPECT_EQ(take_error(), "XRE1026");
  EXPECT_FALSE(executor_parse(e, I(5)));
  EXPECT_EQ(take_error(), "XRE1026");
}

TEST_F(XpatCalls, ElemConvertsValues) {
  struct {
    ScriptValue value;
    int32_t type;
  } cases[] = {
      {S(""), E::TYPE_EMPTY},
      {S("a"), E::TYPE_EQL},
      {S("abc"), E::TYPE_CONCAT},
      {new_int_range(1, 2, RANGE_CLOSED), E::TYPE_INT_RANGE},
      {new_float_range(1, 2, RANGE_CLOSED), E::TYPE_FLOAT_RANGE},
      {new_ch_range(S("a"), S("b")), E::TYPE_CH_RANGE},
      {fn(binding::Function<is_vowel>::descriptor), E::TYPE_CALL},
  };
  for (const auto& c : cases) {
    ScriptValue x = to_element(c.value);
    ASSERT_NE(as_element(x), nullptr);
    EXPECT_EQ(as_element(x)->type, c.type);
  }
  // 'abc' is ((a b) c).
  ScriptValue abc_value = to_element(S("abc"));
  const Element& abc = *as_element(abc_value);
  EXPECT_EQ(as_element(abc.param1)->type, E::TYPE_CONCAT);
  EXPECT_EQ(str(as_element(abc.param2)->param1), "c");
  ScriptValue same = el(E::TYPE_ANY);
  EXPECT_TRUE(ScriptValue::raw_equal(to_element(same), same));
  EXPECT_TRUE(to_element(I(5)).is_null());
  EXPECT_EQ(take_error(), "XRE1026");
}
}  // namespace
}  // namespace xp
