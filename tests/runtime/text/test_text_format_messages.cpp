// Text objects, the message builders, and the hook through which objects
// give their text to the formatter.
#include <string>

#include "runtime/object/full_collection.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/text_map.h"
#include "runtime/text/text_object.h"
#include "runtime/library/container_hooks.h"
#include "runtime/core/value_conversions.h"
#include "text_fixture.h"

namespace {

// Start-up binds the error texts; these tests begin from an unbound map.
class TextMessages : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    runtime_roots().text_map.reset();
  }
};

std::string render(const ScriptValue& text, const std::vector<Arg>& positional = {},
                   const std::vector<NamedArg>& named = {}) {
  ArgumentSet set(positional, named);
  return text_of(render_text(text, set.list()));
}

TEST_F(TextMessages, EmptyKeyRendersEmpty) { EXPECT_EQ(render(make_text("")), ""); }

TEST_F(TextMessages, UnmappedKeyIsItsOwnFormat) {
  EXPECT_EQ(render(make_text("hello %(who)s"), {}, {{"who", S("you")}}), "hello you");
  EXPECT_EQ(render(make_text("XRE1020")), "XRE1020");
}

TEST_F(TextMessages, KeysAreIdentifiers) {
  ScriptValue heap_key = ScriptString("a key long enough for the heap");
  ScriptValue text = make_text_from_value(heap_key);
  ASSERT_NE(TextObject::of(text), nullptr);
  const ScriptValue& key = TextObject::of(text)->key;
  EXPECT_TRUE(is_identifier_form(key));
  EXPECT_TRUE(ScriptValue::raw_equal(key, ScriptIdentifier("a key long enough for the heap")));

  set_text_key(text, ScriptString("other %s"));
  EXPECT_TRUE(is_identifier_form(TextObject::of(text)->key));
  EXPECT_EQ(render(text, {I(3)}), "other 3");
}

TEST_F(TextMessages, OnlyTextsAreTexts) {
  EXPECT_EQ(TextObject::of(ScriptString("XRE1020")), nullptr);
  EXPECT_EQ(TextObject::of(ScriptValue::from_int(1)), nullptr);
  EXPECT_EQ(TextObject::of(script_class()), nullptr);
}

TEST_F(TextMessages, TextsAreCollected) {
  make_text("the first Text brings its class into being");
  full_gc();
  uint32_t before = runtime().objects.object_count();
  {
    ScriptValue text = make_text("XRE1020");
    EXPECT_EQ(runtime().objects.object_count(), before + 1);
  }
  full_gc();
  EXPECT_EQ(runtime().objects.object_count(), before);
}

TEST_F(TextMessages, MessageSourceKinds) {
  EXPECT_NE(TextObject::of(message_source(MESSAGE_KEY, "XRE1020")), nullptr);
  ScriptValue format = message_source(MESSAGE_FORMAT, "%s:%d:%s");
  EXPECT_EQ(text_of(format), "%s:%d:%s");
}

// Literal formats reach their named "0", "1", "2" through the positional
// fallback: the compile error list and backtrace lines are built this way.
TEST_F(TextMessages, BuildersWithLiteralFormats) {
  ScriptValue file = ScriptString("game/scene.xylo");
  ScriptValue line = ScriptValue::from_int(12);
  ScriptValue what = ScriptString("syntax");
  EXPECT_EQ(text_of(format_text0(MESSAGE_FORMAT, "done 100%%")), "done 100%");
  EXPECT_EQ(text_of(format_text1(MESSAGE_FORMAT, "[%s]", "0", what)), "[syntax]");
  EXPECT_EQ(text_of(format_text2(MESSAGE_FORMAT, "%s:%d", "0", file, "1", line)), "game/scene.xylo:12");
  EXPECT_EQ(text_of(format_text3(MESSAGE_FORMAT, "%s:%d:%s", "0", file, "1", line, "2", what)),
            "game/scene.xylo:12:syntax");
  EXPECT_EQ(text_of(format_text3(MESSAGE_FORMAT, "\t%s:%d: in %s", "0", file, "1", line, "2", what)),
            "\tgame/scene.xylo:12: in syntax");
  EXPECT_EQ(text_of(format_text4(MESSAGE_FORMAT, "%s%s%s%s", "0", file, "1", line, "2", what, "3", line)),
            "game/scene.xylo12syntax12");
}

TEST_F(TextMessages, BuildersWithUnboundKeys) {
  ScriptValue a = ScriptValue::from_int(1);
  ScriptValue b = ScriptString("two");
  EXPECT_EQ(text_of(format_text0(MESSAGE_KEY, "KEY0")), "KEY0");
  EXPECT_EQ(text_of(format_text2(MESSAGE_KEY, "K %(a)s %(b)s %(c)s", "a", a, "b", b)), "K 1 two undefined");
  // Named pairs are added in order; a later pair does not hide an earlier
  // one of the same name.
  EXPECT_EQ(text_of(format_text2(MESSAGE_KEY, "%(a)s", "a", a, "a", b)), "1");
}

TEST_F(TextMessages, NoTextMapUntilBound) {
  EXPECT_FALSE(runtime_roots().text_map.truthy());
  EXPECT_TRUE(text_map_lookup(ScriptIdentifier("XRE1020")).is_undefined());
  bind_error_messages();
  EXPECT_TRUE(runtime_roots().text_map.truthy());
  EXPECT_TRUE(text_map_lookup(ScriptIdentifier("XRE1020")).is_string());
  EXPECT_TRUE(text_map_lookup(ScriptIdentifier("XRE1022")).is_undefined());
  EXPECT_TRUE(text_map_lookup(ScriptIdentifier("XCE1007")).is_undefined());
}

// An object converts through its "to_i", "to_f" and "to_s" members, which
// the machine calls through the installed hooks.
class ObjectConversions : public RuntimeTest {
 protected:
  static ScriptValue number_member(const ScriptValue&, const ScriptValue& member) {
    std::string_view name = string_view_of(member);
    if (name == "to_i") return ScriptValue::from_int(7);
    if (name == "to_f") return ScriptValue::from_float(0.25f);
    return undefined_value;
  }
  static ScriptValue text_member(const ScriptValue&) { return ScriptString("an object"); }
  static ScriptValue non_text_member(const ScriptValue&) { return ScriptValue::from_int(5); }
  void TearDown() override {
    set_conversion_member_call(nullptr);
    reset_container_hooks();
    RuntimeTest::TearDown();
  }
};

TEST_F(ObjectConversions, ObjectsAnswerThroughTheHooks) {
  ScriptValue object = make_text("an object's own key");
  std::vector<ScriptValue> positional{object, object, object};
  FormatArgumentList list(positional);

  // The machine's own hooks: the Text's own to_s, and no number conversion.
  EXPECT_EQ(format_to_text("%d|%s|%.2f", list), "0|an object's own key|0.00");
  set_conversion_member_call(number_member);
  container_hooks().send_to_s = text_member;
  EXPECT_EQ(format_to_text("%d|%s|%.2f", list), "7|an object|0.25");
  // A "to_s" that gives no string writes nothing.
  container_hooks().send_to_s = non_text_member;
  EXPECT_EQ(format_to_text("<%s>", list), "<>");
  // Plain data never reaches the hooks.
  EXPECT_EQ(value_to_i(ScriptValue::from_int(3)), 3);
  EXPECT_EQ(value_to_f(ScriptString("1.5")), 1.5);
}

}  // namespace
