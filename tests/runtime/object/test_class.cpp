/*
 * These tests exercise script and host classes on a fully started runtime, one per test through
 * RuntimeTest. They check member definition and redefinition, the order in which bases are
 * searched, lookups with secondary keys, lazy binding of host records, invalidation of the lookup
 * cache, refused inheritance, reloading, and the collection of class cycles. Host records are
 * registered during static initialisation, before any runtime starts, so start-up sees them. A
 * second namespace covers members every value answers through its class and the name suggestion
 * raised for an unknown file variable.
 */
#include <string>
#include <vector>

#include "assembler.h"
#include "runtime/library/array.h"
#include "runtime/object/autoloader.h"
#include "runtime/core/builtin_records.h"
#include "runtime/vm/exception_object.h"
#include "runtime/object/full_collection.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"
#include "runtime_fixture.h"

namespace {

using Classes = RuntimeTest;

// The true flag makes bases part of the search; the last test of inheritance shows that false
// leaves an inherited name undefined. The result is a reference into the class's own storage.
const ScriptValue& lookup(Class* c, const ScriptValue& key, const ScriptValue& secondary = undefined_value) {
  return *c->find_member(key, secondary, true, nullptr, nullptr);
}

TEST_F(Classes, DefiningTwiceRaisesUnlessRedefinitionIsAllowed) {
  ScriptValue k = script_class();
  Class* c = Class::of(k);
  // The first definition sets access 2. The second, with redefinition not allowed, returns
  // nullptr, leaves XRE1011 pending with RedefinedError as the class, and keeps the value 1.
  c->define_member_checked(id("speed"), ScriptValue::from_int(1), undefined_value, 2);
  EXPECT_EQ(c->define_member_checked(id("speed"), ScriptValue::from_int(2), undefined_value, 0), nullptr);
  EXPECT_EQ(pending_key(), "XRE1011");
  EXPECT_EQ(current_interpreter()->pending_error_class, "RedefinedError");
  clear_pending();
  EXPECT_EQ(lookup(c, id("speed")).as_int(), 1);

  // g_redefinition_allowed is a counter rather than a flag, so it is raised and lowered around the
  // single call that should replace the member.
  ++g_redefinition_allowed;
  ASSERT_NE(c->define_member_checked(id("speed"), ScriptValue::from_int(2), undefined_value, 1), nullptr);
  --g_redefinition_allowed;
  // Starts at 99 so the check shows that find_member wrote the access of the new definition, 1,
  // and did not merge it with the old 2.
  uint32_t access = 99;
  EXPECT_EQ(c->find_member(id("speed"), undefined_value, true, &access, nullptr)->as_int(), 2);
  EXPECT_EQ(access, 1u);  // replaced, not combined with the old private bit
  EXPECT_EQ(pending_key(), "");
}

TEST_F(Classes, TheLatestBaseIsSearchedFirstAndDepthFirst) {
  ScriptValue ka = script_class(), kb = script_class(), kc = script_class(), kd = script_class();
  Class *a = Class::of(ka), *b = Class::of(kb), *c = Class::of(kc), *d = Class::of(kd);
  a->define_member(id("who"), ScriptValue::from_int(1));
  b->define_member(id("who"), ScriptValue::from_int(2));
  d->define_member(id("deep"), ScriptValue::from_int(4));
  // c's bases are a and then b, and b's base is d. The newer base b answers "who" with 2 before a
  // can. "deep" is reached by going down through b to d.
  b->inherit(d);
  c->inherit(a);
  c->inherit(b);
  EXPECT_EQ(lookup(c, id("who")).as_int(), 2);
  EXPECT_EQ(lookup(c, id("deep")).as_int(), 4);
  EXPECT_TRUE(c->inherits_from(d));
  EXPECT_FALSE(a->inherits_from(b));
  EXPECT_TRUE(lookup(c, id("absent")).is_undefined());
  EXPECT_TRUE(c->find_member(id("deep"), undefined_value, false, nullptr, nullptr)->is_undefined());
}

TEST_F(Classes, SecondaryKeysMatchThroughTheKeyClassesBasesThenAny) {
  ScriptValue kint = script_class(), kmy = script_class(), kother = script_class(), kholder = script_class();
  Class* holder = Class::of(kholder);
  Class::of(kmy)->inherit(Class::of(kint));
  // Both definitions share the primary key "combine" and differ by secondary key. kmy inherits
  // kint, so it also finds 10; kother matches neither and falls to the Any entry, 20.
  holder->define_member_public(id("combine"), ScriptValue::from_int(10), kint);
  holder->define_member_public(id("combine"), ScriptValue::from_int(20), any_class()->value());
  EXPECT_EQ(lookup(holder, id("combine"), kint).as_int(), 10);
  EXPECT_EQ(lookup(holder, id("combine"), kmy).as_int(), 10);
  EXPECT_EQ(lookup(holder, id("combine"), kother).as_int(), 20);
  EXPECT_TRUE(lookup(holder, id("combine")).is_undefined());  // no key without secondary
}

// The record's BIND callback is set during static initialisation; bind_calls shows how many times
// the runtime actually binds the record.
int bind_calls = 0;
HostClassRecord lazy_record;
void bind_lazy(const ScriptValue& class_value) {
  ++bind_calls;
  Class::of(class_value)->define_member(ScriptIdentifier("bound_late"), ScriptValue::from_int(7));
}
[[maybe_unused]] const bool lazy_registered = [] {
  lazy_record.set_callback(HostClassRecord::BIND, "Lazy", bind_lazy);
  return true;
}();

// bind_calls is reset because it is a global that outlives each test's runtime.
TEST_F(Classes, NativeMembersAreBoundOnTheFirstMissOnly) {
  bind_calls = 0;
  // Creating the host class does not bind it yet, as the count of 0 shows; the first failed lookup
  // binds it, and the later miss on "other" does not bind it again.
  Class* lazy = host_class(&lazy_record);
  EXPECT_EQ(bind_calls, 0);
  EXPECT_EQ(lookup(lazy, id("bound_late")).as_int(), 7);
  EXPECT_EQ(bind_calls, 1);
  EXPECT_TRUE(lookup(lazy, id("other")).is_undefined());
  EXPECT_EQ(bind_calls, 1);
  // A script class that borrows the record does not bind it again.
  ScriptValue k = script_class();
  Class* derived = Class::of(k);
  // Inheriting a host class marks the derived class CLASS_BORROWED_HOST, and lookups through it
  // reuse the members already bound.
  ASSERT_TRUE(derived->inherit_checked(lazy));
  EXPECT_TRUE(derived->flags & CLASS_BORROWED_HOST);
  EXPECT_EQ(lookup(derived, id("bound_late")).as_int(), 7);
  EXPECT_EQ(bind_calls, 1);
}

TEST_F(Classes, CachedLookupsFollowEveryMemberChange) {
  ScriptValue kbase = script_class(), kderived = script_class();
  Class* base = Class::of(kbase);
  Class* derived = Class::of(kderived);
  derived->inherit(base);
  int32_t access = 0;
  // A miss reports access -1. The cached lookups after it must see each change: a base defining
  // the member, the derived class shadowing it, a new base, and the empty caches left after
  // full_gc.
  EXPECT_TRUE(cached_lookup(kderived, id("hp"), &access)->is_undefined());
  EXPECT_EQ(access, -1);
  base->define_member(id("hp"), ScriptValue::from_int(3));
  EXPECT_EQ(cached_lookup(kderived, id("hp"), &access)->as_int(), 3);
  const ScriptValue* hit = cached_lookup(kderived, id("hp"), &access);
  EXPECT_EQ(hit->as_int(), 3);
  derived->define_member(id("hp"), ScriptValue::from_int(4));
  EXPECT_EQ(cached_lookup(kderived, id("hp"), &access)->as_int(), 4);
  // A new base changes what an inherited lookup finds.
  ScriptValue knew = script_class();
  Class::of(knew)->define_member(id("mp"), ScriptValue::from_int(9));
  EXPECT_TRUE(cached_lookup(kderived, id("mp"), &access)->is_undefined());
  derived->inherit(Class::of(knew));
  EXPECT_EQ(cached_lookup(kderived, id("mp"), &access)->as_int(), 9);
  EXPECT_TRUE(cached_inherits(derived, Class::of(knew)));
  full_gc();  // empties the caches; lookups still answer
  EXPECT_EQ(cached_lookup(kderived, id("mp"), &access)->as_int(), 9);
}

TEST_F(Classes, InheritanceRefusalsLeaveTheClassAsItWas) {
  ScriptValue ks = script_class(), kf = script_class(), kplain = script_class();
  Class* singleton = Class::of(ks);
  singleton->flags |= CLASS_SINGLETON;
  Class* final_class = Class::of(kf);
  final_class->flags |= CLASS_FINAL;
  // The final class is given lazy_record, so the check that plain->host_record stays null shows
  // that a refused inherit borrows nothing.
  final_class->host_record = &lazy_record;
  Class* plain = Class::of(kplain);

  struct Case {
    Class* base;
    const char* key;
  };
  // Each refusal must leave plain with no base, no host record and no borrowed flag; the pending
  // key is cleared between cases.
  const Case cases[] = {{singleton, "XRE1031"}, {final_class, "XRE1028"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(plain->inherit_checked(c.base));
    EXPECT_EQ(pending_key(), c.key);
    clear_pending();
    EXPECT_EQ(plain->base_count(), 0u);
    EXPECT_EQ(plain->host_record, nullptr);
    EXPECT_FALSE(plain->flags & CLASS_BORROWED_HOST);
  }

  Class* native_a = host_class(&lazy_record);
  ScriptValue knative_b = new_class(nullptr);
  Class* native_b = Class::of(knative_b);
  native_b->flags |= CLASS_NATIVE;
  // Once one native base is taken, a second native base is refused with XRE1019 and the count of
  // bases stays at 1. A separate class inheriting a native base by script gets XRE1029.
  ASSERT_TRUE(plain->inherit_checked(native_a));
  EXPECT_FALSE(plain->inherit_checked(native_b));
  EXPECT_EQ(pending_key(), "XRE1019");
  clear_pending();
  EXPECT_EQ(plain->base_count(), 1u);

  ScriptValue kother = script_class();
  EXPECT_FALSE(Class::of(kother)->inherit_by_script(native_a));
  EXPECT_EQ(pending_key(), "XRE1029");
  clear_pending();
}

TEST_F(Classes, InheritedNativeConstructorsAreCachedWithoutMarkingNative) {
  ScriptValue kbase = script_class(), kderived = script_class();
  Class* base = Class::of(kbase);
  Class* derived = Class::of(kderived);
  // Setting a native constructor marks base CLASS_NATIVE. After the inherit, derived answers slot
  // 0 from name_info->constructor0 but is not itself marked, and slot 1 stays null.
  base->set_native_constructor(0, ScriptValue::from_int(123));
  EXPECT_TRUE(base->flags & CLASS_NATIVE);
  derived->inherit(base);
  EXPECT_EQ(derived->native_constructor(0).as_int(), 123);
  EXPECT_FALSE(derived->flags & CLASS_NATIVE);
  ASSERT_NE(derived->name_info, nullptr);
  EXPECT_EQ(derived->name_info->constructor0.as_int(), 123);
  EXPECT_TRUE(derived->native_constructor(1).is_null());
}

TEST_F(Classes, FindKeyOfGivesTheFirstKeyHoldingTheValue) {
  ScriptValue k = script_class();
  Class* c = Class::of(k);
  ScriptValue shared = ScriptValue::from_int(55);
  c->define_member(id("first_name"), shared);
  c->define_member(id("second_name"), shared);
  // Both names hold the same value 55, so either key may be returned, as a TYPE_VALUES key whose
  // head is its text.
  ScriptValue key = c->find_key_of(shared);
  ASSERT_EQ(key.type(), TYPE_VALUES);
  std::string found(string_view_of(static_cast<Values*>(key.object())->head));
  EXPECT_TRUE(found == "first_name" || found == "second_name");
  // Whichever it is, it is the one the member table meets first.
  std::string first_in_order;
  // The lambda records the primary key of the entry it is given; the test expects that name to
  // match the key find_key_of returned.
  c->members.for_each([&](MemberEntry* e) {
    first_in_order = std::string(string_view_of(e->primary));
    return true;
  });
  EXPECT_EQ(found, first_in_order);
  EXPECT_TRUE(c->find_key_of(ScriptValue::from_int(56)).is_null());
}

TEST_F(Classes, ClassesTakeTheirLevelFromTheirContainer) {
  Class* lib = Class::of(runtime_roots().lib);
  ScriptValue k = script_class(), kinner = script_class();
  // Inner is placed in k before k is placed in lib, yet both take their levels from the container:
  // k gets LIB_LEVEL - 1 and Inner LIB_LEVEL - 2, and Inner's outer becomes k.
  Class::of(k)->define_member(id("Inner"), kinner);
  lib->define_member(id("Outer"), k);
  EXPECT_EQ(Class::of(k)->level, LIB_LEVEL - 1);
  EXPECT_EQ(Class::of(kinner)->level, LIB_LEVEL - 2);
  EXPECT_TRUE(ScriptValue::raw_equal(Class::of(kinner)->outer, k));
}

TEST_F(Classes, ReloadingMergesMembersAndNestedClassesInPlace) {
  ScriptValue kold = script_class(), knew = script_class();
  ScriptValue kold_inner = script_class(), knew_inner = script_class();
  Class *old_class = Class::of(kold), *new_class_ = Class::of(knew);
  old_class->define_member(id("keep"), ScriptValue::from_int(1));
  old_class->define_member(id("change"), ScriptValue::from_int(2));
  old_class->define_member(id("Inner"), kold_inner);
  Class::of(kold_inner)->define_member(id("x"), ScriptValue::from_int(5));
  new_class_->define_member(id("change"), ScriptValue::from_int(20));
  new_class_->define_member(id("added"), ScriptValue::from_int(30));
  new_class_->define_member(id("Inner"), knew_inner);
  Class::of(knew_inner)->define_member(id("x"), ScriptValue::from_int(50));
  ScriptValue kbase = script_class();
  new_class_->inherit(Class::of(kbase));

  // The old class keeps its identity and its nested class: "keep" stays 1, "change" becomes 20,
  // "added" appears, old Inner takes x = 50, and the new base is added. reload_guard is back at 0
  // afterwards.
  reload_class(old_class, new_class_);
  EXPECT_EQ(pending_key(), "");
  EXPECT_EQ(lookup(old_class, id("keep")).as_int(), 1);
  EXPECT_EQ(lookup(old_class, id("change")).as_int(), 20);
  EXPECT_EQ(lookup(old_class, id("added")).as_int(), 30);
  EXPECT_TRUE(ScriptValue::raw_equal(lookup(old_class, id("Inner")), kold_inner));
  EXPECT_EQ(lookup(Class::of(kold_inner), id("x")).as_int(), 50);
  EXPECT_TRUE(old_class->has_base(Class::of(kbase)));
  EXPECT_EQ(old_class->reload_guard, 0);
}

TEST_F(Classes, ClassCyclesAreCollected) {
  uint32_t before = runtime().objects.object_count();
  {
    ScriptValue a = script_class(), b = script_class();
    Class::of(a)->define_member(id("peer"), b);
    Class::of(b)->define_member(id("peer"), a);
    Class::of(a)->inherit(Class::of(b));
  }
  full_gc();
  EXPECT_EQ(runtime().objects.object_count(), before);
}

// --- start-up ---------------------------------------------------------------

std::vector<std::string> setup_order;
HostClassRecord first_registered, second_registered;
// The same record is registered for SETUP twice, so the list of setups must still run it only
// once.
[[maybe_unused]] const bool setups_registered = [] {
  first_registered.set_callback(HostClassRecord::SETUP, "FirstRegistered",
                                [](const ScriptValue&) { setup_order.push_back("first"); });
  second_registered.set_callback(HostClassRecord::SETUP, "SecondRegistered",
                                 [](const ScriptValue&) { setup_order.push_back("second"); });
  // A second setup registration of the same record must not loop the list.
  second_registered.set_callback(HostClassRecord::SETUP, "SecondRegistered",
                                 [](const ScriptValue&) { setup_order.push_back("second"); });
  return true;
}();

// A plain TEST rather than the fixture, because it starts and stops the runtime itself to watch
// the setups. The last registered runs first, and the duplicate adds no third entry.
TEST(StartUp, SetupsRunWithTheLastRegisteredFirst) {
  setup_order.clear();
  start_runtime(PlatformSetting());
  stop_runtime();
  ASSERT_EQ(setup_order.size(), 2u);
  EXPECT_EQ(setup_order[0], "second");
  EXPECT_EQ(setup_order[1], "first");
}

TEST_F(Classes, BuiltinHoldsGlobalAndLibWhichAreSingletons) {
  Class* builtin = Class::of(runtime_roots().builtin);
  ASSERT_NE(builtin, nullptr);
  EXPECT_TRUE(ScriptValue::raw_equal(lookup(builtin, predefined_identifier(ID_GLOBAL)), runtime_roots().global));
  EXPECT_TRUE(ScriptValue::raw_equal(lookup(builtin, predefined_identifier(ID_LIB)), runtime_roots().lib));
  Class* lib = Class::of(runtime_roots().lib);
  ASSERT_NE(lib, nullptr);
  EXPECT_TRUE(lib->flags & CLASS_SINGLETON);
  EXPECT_EQ(lib->level, LIB_LEVEL);
  // lib is its own class, and it takes over the AutoLoader record, so host_class of that record
  // gives lib itself.
  EXPECT_EQ(lib->klass, lib);
  EXPECT_EQ(host_class(&class_record_AutoLoader), lib);  // took over the record
  EXPECT_EQ(string_view_of(lib->name_info->name), "lib");
  Class* global = Class::of(runtime_roots().global);
  EXPECT_TRUE(global->flags & CLASS_SINGLETON);
  EXPECT_TRUE(global->inherits_from(host_class(&class_record_Class)));
}

TEST_F(Classes, GlobalReloadsAClassDefinedAgain) {
  ScriptValue global = runtime_roots().global;
  ScriptValue first = script_class(), second = script_class();
  Class::of(second)->define_member(id("level_up"), ScriptValue::from_int(1));
  // A second definition of Hero on global does not replace the first; it reloads into it, so
  // global still holds first and first gains level_up.
  global.define_member(id("Hero"), first, undefined_value, 0);
  global.define_member(id("Hero"), second, undefined_value, 0);
  EXPECT_EQ(pending_key(), "");
  EXPECT_TRUE(ScriptValue::raw_equal(lookup(Class::of(global), id("Hero")), first));
  EXPECT_EQ(lookup(Class::of(first), id("level_up")).as_int(), 1);
}

TEST_F(Classes, InterpreterPoolKeepsAtMostEight) {
  // The pool is cleared before and after, since it outlives a single use. Nine interpreters are
  // taken and all nine are returned, but only eight are kept.
  clear_interpreter_pool();
  std::vector<Interpreter*> taken;
  for (int i = 0; i < 9; ++i) taken.push_back(take_pooled_interpreter());
  for (Interpreter* i : taken) return_pooled_interpreter(i);
  EXPECT_EQ(pooled_interpreter_count(), 8u);
  clear_interpreter_pool();
}

}  // namespace

namespace {

using ValueClasses = RuntimeTest;

// Looks up the member on the value's class with an optional secondary key; access is only written
// by the call.
ScriptValue member_of(const ScriptValue& value, const char* name, const ScriptValue& secondary = undefined_value) {
  int32_t access;
  return *cached_lookup2(class_of(value)->value(), ScriptIdentifier(name), secondary, &access);
}

TEST_F(ValueClasses, AnyAnswersNamesEqualityAndMembership) {
  ScriptValue one = ScriptValue::from_int(1);
  EXPECT_EQ(string_view_of(call_on(one, member_of(one, "to_s"))), "1");
  ScriptValue k = script_class();
  ScriptValue instance = new_script_instance(Class::of(k));
  std::string text(string_view_of(call_on(instance, member_of(instance, "to_s"))));
  // rfind from position 0 checks only the prefix, so whatever follows "<(instance of " is not
  // tested.
  EXPECT_EQ(text.rfind("<(instance of ", 0), 0u);
  // Keyed membership: identical elements, then each element's op_eq.
  ScriptValue array = new_array(0);
  array_of(array)->push_back(ScriptValue::from_int(7));
  array_of(array)->push_back(one);
  // With the Array class as its key, op_in checks whether 1 is in [7, 1], which is true, and 2 is
  // not.
  ScriptValue in = member_of(one, "op_in", host_class(&class_record_Array)->value());
  EXPECT_TRUE(call_on(one, in, {array}).truthy());
  EXPECT_FALSE(call_on(ScriptValue::from_int(2), in, {array}).truthy());
  // Called by name with no key, the forwarder dispatches on the argument.
  EXPECT_TRUE(call_on(one, member_of(one, "op_in"), {array}).truthy());
  EXPECT_EQ(pending_key(), "");
}

TEST_F(ValueClasses, UndefinedNamesSuggestTheNearestKnownName) {
  Assembler as;
  as.file_scope({"counter"});
  as.function(0, 0, 0, 0, 0, 5);
  // The file scope declares "counter", but the instruction reads "countr", so the call raises
  // XRE1021 and its message must name "counter".
  as.emit(Insn(OP_GET_FILE_VAR_BY_NAME).b(1, 0).w(1, as.identifier("countr")));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  call_with(as.finish(), {});
  EXPECT_EQ(pending_key(), "XRE1021");
  Interpreter* in = current_interpreter();
  ExceptionObject* e = ExceptionObject::of(in->pending_exception);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(string_view_of(e->message).find("counter"), std::string_view::npos);
  clear_pending();
}

}  // namespace
