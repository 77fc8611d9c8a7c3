/*
 * Tests String and Text from the script side. Calling a string formats it with the call's
 * positional and named arguments, aliases share one member, non-string arguments are refused, and
 * Text is built only through s_new or rendered from the runtime text map. Calls that carry named
 * arguments are set up on an Interpreter frame by hand.
 */
#include "bound_fixture.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/text_object.h"

namespace {

class BoundStrings : public BoundTest {};

TEST_F(BoundStrings, CallingAStringFormatsWithTheCallsArguments) {
  ScriptValue format = S("%s-%(who)s-%d");
  // The frame gets self, then the positional arguments, then the named one, all before
  // invoke_value runs op_call.
  Interpreter* in = begin_call();
  in->frame->self = format;
  in->add_argument(S("a"));
  in->add_argument(I(7));
  in->add_named_argument(id("who"), S("b"));
  invoke_value(member(format, "op_call"), in);
  // %s takes the positional "a", %(who)s the named "b", and %d the next positional, 7.
  EXPECT_EQ(text(in->result_at(0)), "a-b-7");
}

TEST_F(BoundStrings, MembersAndAliases) {
  ScriptValue s = S("abcd");
  EXPECT_TRUE(ScriptValue::raw_equal(member(s, "cat"), member(s, "op_cat")));
  EXPECT_TRUE(ScriptValue::raw_equal(member(s, "to_s"), member(s, "clone")));
  EXPECT_EQ(text(send(s, "cat", {S("ef")})), "abcdef");
  EXPECT_EQ(send(s, "length").as_int(), 4);
  EXPECT_EQ(send(S("12a"), "to_i").as_int(), 169);
  EXPECT_TRUE(send(S("b"), "op_lt", {S("aa")}).truthy());
  // An empty string has no first character, so ascii gives -1.
  EXPECT_EQ(send(S(""), "ascii").as_int(), -1);
  EXPECT_TRUE(send(S("x"), "is_ch").truthy());
}

TEST_F(BoundStrings, NonStringArgumentsAreRefused) {
  send(S("abc"), "cat", {I(1)});
  EXPECT_EQ(take_error(), "XRE1001");
  // The comparisons are keyed by String: called by name with an Int they
  // go through Any's forwarder to the Int-keyed member (identity for
  // op_eq, none for op_lt); their own thunks still refuse an Int.
  EXPECT_FALSE(send(S("abc"), "op_eq", {I(1)}).truthy());
  EXPECT_EQ(take_error(), "");
  send(S("abc"), "op_lt", {I(1)});
  EXPECT_EQ(take_error(), "XRE1015");
  for (const char* name : {"op_eq", "op_lt"}) {
    call_on(S("abc"), keyed(S("abc"), name, class_value(&StringBody::host_class)), {I(1)});
    EXPECT_EQ(take_error(), "XRE1001") << name;
  }
  // length taken from a string refuses an Int receiver.
  call_on(I(5), member(S("abc"), "length"));
  EXPECT_EQ(take_error(), "XRE1001");
}

TEST_F(BoundStrings, TextHasOnlyASerialConstructor) {
  ScriptValue text_class = builtin("Text");
  // Calling Text as a constructor is refused; only s_new makes one.
  call_with(text_class, {});
  EXPECT_EQ(take_error(), "XRE1013");
  ScriptValue blank = send(text_class, "s_new");
  ASSERT_NE(TextObject::of(blank), nullptr);
  EXPECT_EQ(text(send(blank, "to_s")), "");

  // serial_load sets the text from a string, and serial_save and to_s give it back.
  send(blank, "serial_load", {S("greeting")});
  EXPECT_EQ(text(send(blank, "serial_save")), "greeting");
  EXPECT_EQ(text(send(blank, "to_s")), "greeting");
  send(blank, "serial_load", {I(1)});
  EXPECT_EQ(take_error(), "XRE1001");
}

TEST_F(BoundStrings, TextRendersWithTheArgumentsOfItsCall) {
  ScriptValue hello = make_text("XHELLO");
  // The key is added to the runtime text map after the Text is made, so the lookup happens when it
  // is rendered.
  send(runtime_roots().text_map, "insert", {id("XHELLO"), S("hello %(who)s")});
  // Both to_s and op_call render with the named "who" taken from the call.
  for (const char* name : {"to_s", "op_call"}) {
    Interpreter* in = begin_call();
    in->frame->self = hello;
    in->add_named_argument(id("who"), S("you"));
    invoke_value(member(hello, name), in);
    EXPECT_EQ(text(in->result_at(0)), "hello you") << name;
  }
}

}  // namespace
