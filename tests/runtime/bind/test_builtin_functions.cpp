/*
 * Tests the Builtin namespace's functions called as natives: formatting, Text values and the
 * runtime text map, printing to standard output, and the collector's switches. The fixture's
 * builtin() looks each name up on class_record_Builtin and calls it with positional arguments;
 * failures are checked as the pending key and error class the interpreter keeps. BuiltinPrinting
 * swaps standard output for a memory stream in each test and puts the original back, so output()
 * reads exactly what that test printed.
 */
#include <string>
#include <utility>

#include "namespace_fixture.h"
#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/core/builtin_records.h"
#include "runtime/library/map.h"
#include "runtime/io/memory_stream.h"
#include "runtime/core/runtime.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_map.h"
#include "runtime/text/text_object.h"

namespace {

class BuiltinFunctions : public NamespaceTest {
 protected:
  static ScriptValue builtin(const char* name, std::initializer_list<ScriptValue> args = {}) {
    return call(&class_record_Builtin, name, args);
  }
  static std::string text_of(const ScriptValue& v) { return std::string(string_view_of(v)); }
  static std::string pending_class() { return current_interpreter()->pending_error_class; }
};

// --- format, text and the text map -----------------------------------------------

TEST_F(BuiltinFunctions, FormatGivesTheStringItself) {
  ScriptValue s = ScriptString("%s and %(who)s");
  // format gives back the same string object, not a copy.
  EXPECT_TRUE(same(builtin("format", {s}), s));
  // A non-string is refused with undefined as the result.
  EXPECT_TRUE(builtin("format", {I(3)}).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1001");
}

TEST_F(BuiltinFunctions, TextMakesATextForTheKey) {
  ScriptValue t = builtin("text", {ScriptString("XRE1032")});
  ASSERT_NE(TextObject::of(t), nullptr);
  // The key is stored as an identifier.
  EXPECT_TRUE(same(TextObject::of(t)->key, id("XRE1032")));
  NamedArgument name{id("name"), ScriptString("a.txt")};
  // Rendered with a named "name" argument. The check is only that the file name appears and that
  // the text is not the bare key, so the runtime's wording is not pinned here.
  std::string rendered = text_of(render_text(t, FormatArgumentList({}, {&name, 1})));
  EXPECT_NE(rendered.find("a.txt"), std::string::npos);
  EXPECT_NE(rendered, "XRE1032");
  // A null key is refused.
  builtin("text", {ScriptValue()});
  EXPECT_EQ(pending_key(), "XRE1001");
}

TEST_F(BuiltinFunctions, AssignTextMapReplacesEverything) {
  ScriptValue texts = new_map();
  map_of(texts)->insert(ScriptString("GREETING"), ScriptString("hello %(who)s"));
  EXPECT_TRUE(builtin("assign_text_map", {texts}).is_undefined());
  NamedArgument who{id("who"), ScriptString("you")};
  EXPECT_EQ(text_of(render_message(id("GREETING"), FormatArgumentList({}, {&who, 1}))), "hello you");
  // The runtime's own texts are gone: their keys read as themselves.
  EXPECT_TRUE(text_map_lookup(id("XRE1032")).is_undefined());
  EXPECT_EQ(text_of(render_message(id("XRE1032"), FormatArgumentList())), "XRE1032");
  // Assigning an empty map leaves the runtime text map with no pairs.
  builtin("assign_text_map", {new_map()});
  EXPECT_EQ(map_of(runtime_roots().text_map)->size(), 0u);
}

TEST_F(BuiltinFunctions, AppendTextMapKeepsTheRestAndLaterPairsWin) {
  ScriptValue texts = new_map();
  map_of(texts)->insert(ScriptString("XRE1032"), ScriptString("cannot open %(name)s"));
  map_of(texts)->insert(ScriptString("NEW"), ScriptString("new"));
  // The later pair replaces the text for XRE1032, and XRE1015, which texts lacks, is kept.
  builtin("append_text_map", {texts});
  EXPECT_EQ(text_of(text_map_lookup(id("NEW"))), "new");
  EXPECT_EQ(text_of(text_map_lookup(id("XRE1032"))), "cannot open %(name)s");
  EXPECT_FALSE(text_map_lookup(id("XRE1015")).is_undefined());
}

TEST_F(BuiltinFunctions, TextMapGivenItselfKeepsItsPairs) {
  uint32_t before = map_of(runtime_roots().text_map)->size();
  // Assigning the text map to itself keeps its pair count; an assign that emptied the target first
  // would lose every pair.
  builtin("assign_text_map", {runtime_roots().text_map});
  EXPECT_EQ(map_of(runtime_roots().text_map)->size(), before);
  EXPECT_FALSE(text_map_lookup(id("XRE1032")).is_undefined());
}

// --- printing -------------------------------------------------------------------

class BuiltinPrinting : public BuiltinFunctions {
 protected:
  void SetUp() override {
    BuiltinFunctions::SetUp();
    // The real stream is saved so that TearDown can restore it for later tests.
    saved_ = runtime_roots().stdout_stream;
    runtime_roots().stdout_stream = new_memory_stream();
  }
  void TearDown() override {
    runtime_roots().stdout_stream = saved_;
    saved_.reset();
    BuiltinFunctions::TearDown();
  }
  // Reads everything the memory stream holds as text.
  static std::string output() { return text_of(as_memory_stream(runtime_roots().stdout_stream)->to_s()); }

  ScriptValue saved_;
};

TEST_F(BuiltinPrinting, PrintAndPrintlnWriteTheValueText) {
  builtin("print", {I(3)});
  builtin("print", {ScriptString("ab")});
  builtin("println", {F(1.5f)});
  builtin("println", {ScriptValue()});
  // print adds no newline and println adds one; 1.5 prints as "1.5" and null as "null".
  EXPECT_EQ(output(), "3ab1.5\nnull\n");
  EXPECT_EQ(pending_key(), "");
}

TEST_F(BuiltinPrinting, PrintfFormatsWithTheOtherArguments) {
  builtin("printf", {ScriptString("%s-%d|%5.2f|100%%"), ScriptString("a"), I(7), F(2.5f)});
  builtin("printf", {ScriptString("[%s]")});
  // %5.2f pads 2.5 to " 2.50", %% gives one percent sign, and a %s with no argument left prints
  // "undefined".
  EXPECT_EQ(output(), "a-7| 2.50|100%[undefined]");
}

TEST_F(BuiltinPrinting, PrintfReadsNamedArguments) {
  // Built by hand so that the call can carry the named "who" along with its positional arguments.
  Interpreter* in = begin_call();
  in->frame->self = host_class(&class_record_Builtin)->value();
  in->add_argument(ScriptString("%(who)s:%s"));
  in->add_argument(I(1));
  in->add_named_argument(id("who"), ScriptString("me"));
  invoke_value(member_of(&class_record_Builtin, "printf"), in);
  in->result_at(0);
  EXPECT_EQ(output(), "me:1");
}

TEST_F(BuiltinPrinting, PrintfWantsAStringFormat) {
  builtin("printf", {I(1), I(2)});
  EXPECT_EQ(pending_key(), "XRE1001");
  // A refused format prints nothing.
  EXPECT_EQ(output(), "");
}

TEST_F(BuiltinPrinting, NoStandardOutputWritesNothing) {
  // With no standard output, printing writes nowhere and raises nothing.
  runtime_roots().stdout_stream = ScriptValue();
  builtin("println", {I(1)});
  builtin("printf", {ScriptString("x")});
  EXPECT_EQ(pending_key(), "");
}

// --- the collector ----------------------------------------------------------------

// Two arrays holding each other: only a full collection frees them.
void make_cycle() {
  // Both arrays go out of scope at return, which leaves only their references to each other.
  ScriptValue a = new_array(0), b = new_array(0);
  array_of(a)->push_back(b);
  array_of(b)->push_back(a);
}

TEST_F(BuiltinFunctions, CollectorControls) {
  ObjectTable& objects = runtime().objects;
  // A full collection first, so that base counts only live objects.
  builtin("full_gc");
  uint32_t base = objects.object_count();

  builtin("disable_gc");
  builtin("disable_gc");
  builtin("enable_gc");
  EXPECT_TRUE(objects.disabled());  // the counter nests
  make_cycle();
  builtin("full_gc");
  // While collection is disabled, full_gc frees nothing, so the cycle's two arrays remain.
  EXPECT_EQ(objects.object_count(), base + 2);

  builtin("enable_gc");
  EXPECT_FALSE(objects.disabled());
  // gc raises nothing; only the later full_gc is checked to bring the count back to base.
  builtin("gc");
  EXPECT_EQ(pending_key(), "");
  builtin("full_gc");
  EXPECT_EQ(objects.object_count(), base);
}

TEST_F(BuiltinFunctions, GcStressFollowsTheTruthOfItsArgument) {
  // The switch follows script truth: true, 0 and a non-empty string turn it on, while false, null
  // and undefined turn it off.
  const std::pair<ScriptValue, int> cases[] = {
      {ScriptValue::from_bool(true), 1}, {ScriptValue::from_bool(false), 0}, {I(0), 1}, {ScriptValue(), 0},
      {ScriptString("on"), 1},           {ScriptValue::undefined(), 0},
  };
  for (const auto& [on, stress] : cases) {
    builtin("set_gc_stress", {on});
    EXPECT_EQ(runtime().stress, stress);
    make_cycle();  // under stress, collected at the next allocation
  }
  EXPECT_EQ(pending_key(), "");
  // With no argument, the call is refused.
  builtin("set_gc_stress");
  EXPECT_FALSE(pending_key().empty());
}

}  // namespace
