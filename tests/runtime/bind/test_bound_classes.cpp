/*
 * Tests the script-visible members of Class, the names the Builtin namespace gives out, and the
 * library's load-path list, calling each through the fixture's send/make helpers. Each test gets
 * two fresh script classes, one inheriting the other and holding one member. walk() turns any
 * iterator that follows the block_next protocol into rows, so a test can compare a whole sequence
 * at once. Refusals do not throw: each is checked through take_error() right after the call that
 * caused it.
 */
#include "bound_fixture.h"
#include "runtime/library/array.h"
#include "runtime/object/autoloader.h"
#include "runtime/bind/bind.h"
#include "runtime/core/builtin_records.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/std_streams.h"

namespace {

class BoundClasses : public BoundTest {
 protected:
  // A script class with one base and one member "x" = 1.
  void SetUp() override {
    BoundTest::SetUp();
    base = script_class();
    derived = script_class();
    // derived gets base as its only direct base before the member is added; AncestorsAndBases
    // expects exactly one inherited class.
    Class::of(derived)->inherit(Class::of(base));
    // The member name is spelled so that FindNearMember can query it one letter off ("xylofone").
    Class::of(derived)->define_member(id("xylophone"), I(1));
  }
  void TearDown() override {
    // Both classes are released before the base teardown, so the fixture no longer holds them when
    // BoundTest tears down.
    base.reset();
    derived.reset();
    BoundTest::TearDown();
  }
  ScriptValue base, derived;

  // Each step sends block_next to the iterator the previous step returned and asks for width + 1
  // results: result 0 is the next iterator, where null ends the walk, and the rest become one row.
  // The cap of 16 steps stops an iterator that never ends from hanging the test. For a one-member
  // class walked with width 3, the single row is {name, secondary, value}.
  static std::vector<std::vector<ScriptValue>> walk(const ScriptValue& iterator, int width) {
    std::vector<std::vector<ScriptValue>> steps;
    for (ScriptValue it = iterator; steps.size() < 16;) {
      std::vector<ScriptValue> r = send_n(it, "block_next", {}, width + 1);
      if (r[0].is_null()) break;
      it = r[0];
      steps.emplace_back(r.begin() + 1, r.end());
    }
    return steps;
  }
};

TEST_F(BoundClasses, BuiltinNamesTheLibraryClasses) {
  // Each public name must resolve to a class; the lowercase "filesystem" is among them.
  for (const char* name : {"Array",
                           "Values",
                           "Map",
                           "Set",
                           "String",
                           "Text",
                           "Fiber",
                           "Arguments",
                           "Code",
                           "Class",
                           "Stream",
                           "MemoryStream",
                           "StringStream",
                           "FileStream",
                           "CompressEncoder",
                           "CompressDecoder",
                           "StdinStream",
                           "StdoutStream",
                           "StderrStream",
                           "AutoLoader",
                           "NativeMethod",
                           "NativeFun",
                           "filesystem"})
    EXPECT_NE(Class::of(builtin(name)), nullptr) << name;
  // Helper classes are not reachable by name from Builtin; Entries is reached only as a member of
  // filesystem, as the next check shows.
  for (const char* name : {"ArrayIter", "MapIter", "ArgumentsIter", "MembersIter", "MembersIter2",
                           "InheritedClassesIter", "PointerStream", "Frame", "Filesystem", "Entries"})
    EXPECT_TRUE(builtin(name).is_undefined()) << name;
  EXPECT_NE(Class::of(own_member(builtin("filesystem"), "Entries")), nullptr);
}

TEST_F(BoundClasses, StandardStreamsAreDefinedOnce) {
  struct Case {
    const char* name;
    // Held by reference, so each case compares against the root itself rather than a copy taken
    // when the table is built.
    const ScriptValue& root;
    HostClassRecord* record;
  };
  RuntimeRoots& roots = runtime_roots();
  const Case cases[] = {{"stdin", roots.stdin_stream, &class_record_StdinStream},
                        {"stdout", roots.stdout_stream, &class_record_StdoutStream},
                        {"stderr", roots.stderr_stream, &class_record_StderrStream}};
  // For each stream, the named value and the runtime root must be the same object, with its own
  // host class while still being an instance of Stream.
  for (const Case& c : cases) {
    ScriptValue named = builtin(c.name);
    EXPECT_TRUE(ScriptValue::raw_equal(named, c.root)) << c.name;
    EXPECT_EQ(class_of(named), host_class(c.record)) << c.name;
    EXPECT_TRUE(is_instance_of(named, host_class(&class_record_Stream))) << c.name;
  }
}

TEST_F(BoundClasses, AncestorsAndBases) {
  EXPECT_EQ(text(send(builtin("Array"), "name")), "Array");
  // The base, its own ancestors (Any), then Any again; the walk is Class's
  // builtin script, not a native list.
  auto ancestors = walk(send(derived, "ancestors"), 1);
  ASSERT_EQ(ancestors.size(), 3u);
  EXPECT_TRUE(ScriptValue::raw_equal(ancestors[0][0], base));
  EXPECT_EQ(Class::of(ancestors[1][0]), any_class());
  EXPECT_EQ(Class::of(ancestors[2][0]), any_class());
  // Any has no ancestors, so the send gives null instead of an iterator.
  EXPECT_TRUE(send(any_class()->value(), "ancestors").is_null());

  // inherited_classes lists only the direct bases, so there is one row and no Any.
  auto bases = walk(send(derived, "inherited_classes"), 1);
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_TRUE(ScriptValue::raw_equal(bases[0][0], base));

  // is_inherited is directional: derived inherits from base, not the other way round.
  EXPECT_TRUE(send(derived, "is_inherited", {base}).truthy());
  EXPECT_FALSE(send(base, "is_inherited", {derived}).truthy());
  ScriptValue other = script_class();
  // inherit is also callable as a script member; afterwards other reports base as inherited.
  send(other, "inherit", {base});
  EXPECT_TRUE(send(other, "is_inherited", {base}).truthy());
  // A non-class argument and a native base are each refused, each with its own key.
  send(other, "inherit", {I(3)});
  EXPECT_EQ(take_error(), "XRE1001");
  send(other, "inherit", {builtin("Array")});  // a native base
  EXPECT_EQ(take_error(), "XRE1029");
}

TEST_F(BoundClasses, MembersListsKeyValueAndSecondary) {
  // Width 3: name, secondary value, member value. The member was defined with no secondary, so
  // index 1 reads undefined.
  auto members = walk(send(derived, "members"), 3);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(text(members[0][0]), "xylophone");
  EXPECT_TRUE(members[0][1].is_undefined());
  EXPECT_EQ(members[0][2].as_int(), 1);
}

// The member lister is Class's builtin script: it walks the class and then
// its ancestors.
TEST_F(BoundClasses, FindNearMemberListsThroughTheBuiltinScript) {
  // marimba is defined on base, so the second query only succeeds if the search goes past derived
  // into its ancestors.
  Class::of(base)->define_member(id("marimba"), I(2));
  EXPECT_EQ(text(send(derived, "find_near_member", {S("xylofone")})), "xylophone");
  EXPECT_EQ(text(send(derived, "find_near_member", {S("marimda")})), "marimba");
}

TEST_F(BoundClasses, SerialConstructionSkipsInitialize) {
  // s_new makes an instance without running initialize and leaves no pending error.
  ScriptValue made = send(derived, "s_new");
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(class_of(made), Class::of(derived));
  // The native Array class refuses serial construction.
  send(builtin("Array"), "s_new");
  EXPECT_EQ(take_error(), "XRE1013");
}

TEST_F(BoundClasses, LoadPathsGrowOnLib) {
  // lib is an AutoLoader; the test reads its load_paths array directly to find the appended entry
  // in the last slot.
  ScriptValue lib = runtime_roots().lib;
  send(lib, "append_load_path", {S("extra")});
  const Array* paths = array_of(static_cast<AutoLoader*>(lib.object())->load_paths);
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(text(paths->elements[paths->length() - 1]), "extra");
  // A non-string path is refused.
  send(lib, "append_load_path", {I(1)});
  EXPECT_EQ(take_error(), "XRE1001");
}

}  // namespace
