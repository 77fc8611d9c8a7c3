// HitResult objects and their six accessors.
#include "engine/actor/hit_result.h"

#include "engine/actor/actor.h"
#include "engine/actor/typed_binding.h"
#include "engine/script_class.h"

HostClassRecord HitResult::scriptClass;
const OpsTable HitResult::ops = native_object_ops<HitResult>(&HitResult::scriptClass);

HitResult* HitResult::of(const ScriptValue& value) {
    if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
    return static_cast<HitResult*>(NativeObject::from_header(value.object()));
}

ScriptValue newHitResult(const ScriptValue& actor, double x, double y) {
    ScriptValue value = make_native_object<HitResult>(HitResult::ops, HitResult::scriptClass);
    HitResult* result = HitResult::of(value);
    result->actor = actor;
    result->x = x;
    result->y = y;
    return value;
}

namespace {

// A method reached through another class's value finds no HitResult and
// answers nothing.
ScriptValue actorOf(const ScriptValue& self) {
    HitResult* r = HitResult::of(self);
    return r ? r->actor : ScriptValue::undefined();
}
ScriptValue setActor(const ScriptValue& self, const ScriptValue& actor) {
    if (HitResult* r = HitResult::of(self)) r->actor = actor;
    return actor;
}
float xOf(const ScriptValue& self) {
    HitResult* r = HitResult::of(self);
    return r ? float(r->x) : 0.0f;
}
float setX(const ScriptValue& self, double value) {
    if (HitResult* r = HitResult::of(self)) r->x = value;
    return float(value);
}
float yOf(const ScriptValue& self) {
    HitResult* r = HitResult::of(self);
    return r ? float(r->y) : 0.0f;
}
float setY(const ScriptValue& self, double value) {
    if (HitResult* r = HitResult::of(self)) r->y = value;
    return float(value);
}

void bindHitResult(Class* klass) {
    bind<&actorOf>(klass, "actor");
    pitvane::engine::bindTyped<&setActor, &CActor::scriptClass>(klass, "set_actor");
    bind<&xOf>(klass, "x");
    bind<&setX>(klass, "set_x");
    bind<&yOf>(klass, "y");
    bind<&setY>(klass, "set_y");
}

const pitvane::engine::GameClass<bindHitResult> hitResultClass(HitResult::scriptClass, "HitResult");

}  // namespace
