// Code units: finishing a built or loaded unit, running it, and mapping
// instruction positions to source lines.
#include "runtime/code/code.h"
#include "runtime/code/code_flow.h"

#include "runtime/vm/arguments.h"
#include "runtime/vm/comparison_method.h"
#include "runtime/vm/constant_method.h"
#include "runtime/vm/function.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime_roots.h"

HostClassRecord class_record_Code;

namespace {
void free_code(ObjectHeader* object) {
  static_cast<Code*>(object)->~Code();
  runtime_free(object, sizeof(Code));
}

void release_code(ObjectHeader* object) {
  auto* c = static_cast<Code*>(object);
  for (PodArray* table :
       {&c->code, &c->functions, &c->scopes, &c->classes, &c->handlers, &c->lines, &c->implicits, &c->return_classes})
    table->release();
  c->sites.release();
  c->identifiers.clear();
  c->values.clear();
  c->once_values.clear();
  c->source_name.reset();
  c->toplevel.reset();
  c->extra.reset();
  Class::release_class(object);
}

void visit_code(ObjectHeader* object, int delta) {
  auto* c = static_cast<Code*>(object);
  Class::visit_class(object, delta);
  c->sites.visit(delta);
  c->identifiers.visit(delta);
  c->values.visit(delta);
  c->once_values.visit(delta);
  gc_visit_value(delta, c->source_name);
  gc_visit_value(delta, c->toplevel);
  gc_visit_value(delta, c->extra);
}

// Calling a unit runs its top level. With arguments (or when it may redefine
// members) the top level runs as a nested call and the unit gives exactly
// one result; otherwise the top level runs on the unit's own frame.
void run_code(ObjectHeader* object, Interpreter* in) {
  auto* c = static_cast<Code*>(object);
  ScriptValue unit = ScriptValue::from_object(c);
  bool redefine = c->redefine;
  if (redefine) ++g_redefinition_allowed;
  bool with_arguments = in->has_arguments();
  if (with_arguments || redefine) {
    if (with_arguments) {
      ScriptValue arg = arguments_from(in, 0);
      ScriptValue name = predefined_identifier(ID_ARG);
      if (!c->store_member(name, arg)) c->define_member(name, arg);
    }
    in->open_call(1);
    in->frame->self = unit;
    invoke_value(c->toplevel, in);
    ScriptValue result = in->result_at(0);
    // Exactly one result, undefined included: a top level that returns
    // nothing gives the unit undefined, as any call fitted to one would.
    if (!in->exception_pending()) in->return_values({result});
    if (in->frame->state == 0 && !in->exception_pending()) in->return_nothing();
  } else {
    in->frame->self = unit;
    invoke_value(c->toplevel, in);
  }
  if (redefine) --g_redefinition_allowed;
}

constexpr OpsTable make_code_ops() {
  OpsTable t = Class::ops;
  t.host_class = &class_record_Code;
  t.size_word = sizeof(Code) | OpsTable::TABLE_OWNED | OpsTable::SCOPE_OBJECT;
  t.free_memory = free_code;
  t.release_members = release_code;
  t.visit_children = visit_code;
  t.invoke = run_code;
  return t;
}
}  // namespace

const OpsTable Code::ops = make_code_ops();

ScriptValue new_code() {
  auto* c = new (runtime_alloc(sizeof(Code))) Code();
  c->init(&Code::ops, host_class(&class_record_Code));
  c->init_class(nullptr);
  c->level = CODE_LEVEL;
  c->code.init(2, 0);
  c->functions.init(sizeof(FunctionRecord), 0);
  c->scopes.init(sizeof(ScopeRecord), 0);
  c->classes.init(sizeof(ClassRecord), 0);
  c->handlers.init(sizeof(HandlerRecord), 0);
  c->lines.init(sizeof(LineRecord), 0);
  c->implicits.init(sizeof(ImplicitRecord), 0);
  c->return_classes.init(sizeof(ReturnClass), 0);
  c->identifiers.init();
  c->values.init();
  c->once_values.init();
  ScriptValue unit = ScriptValue::adopt(c);
  c->name_info = runtime_new<ClassNameInfo>();
  c->name_info->name = predefined_identifier(ID_FILELOCAL);
  c->make_singleton();
  return unit;
}

Code* Code::of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<Code*>(value.object());
}

// A record at the position already reached covers no instruction yet: a
// statement nested at the very start of another (a block's first statement)
// takes it over, or its line would be lost to the enclosing one.
bool Code::add_line_record(uint16_t line) {
  uint32_t position = uint32_t(code.count);
  if (lines.count) {
    LineRecord& last = lines.as<LineRecord>()[lines.count - 1];
    if (last.line == line) return false;
    if (last.position == position) {
      last.line = line;
      return true;
    }
  }
  LineRecord record{position, line};
  lines.push_back(&record);
  return true;
}

int32_t Code::last_line() const { return lines.count ? lines.as<LineRecord>()[lines.count - 1].line : 0; }

int32_t Code::line_at(const uint16_t* pc) const {
  if (!lines.count || !pc) return 0;
  int64_t position = pc - code.as<uint16_t>();
  const LineRecord* records = lines.as<LineRecord>();
  for (int32_t i = 0; i < lines.count; ++i) {
    if (int64_t(records[i].position) > position) return i == 0 ? records[0].line : records[i - 1].line;
  }
  return 0;
}

bool Code::contains(const uint16_t* pc) const {
  const uint16_t* start = code.as<uint16_t>();
  return pc >= start && pc < start + code.count - 1;
}

// Completes a unit built by the compiler or read back: the file scope becomes
// the class part's members, the top level becomes a Method, and each member
// instruction gets its cache entry (numbered here, never stored in a file).
void Code::finish() {
  ScriptValue self = ScriptValue::from_object(this);
  Frame::code = self;
  if (scopes.count > 1) {
    ClassRecord file_scope{};
    static_cast<ScopeRecord&>(file_scope) = scopes.as<ScopeRecord>()[1];
    classes.push_back(&file_scope);
    const auto* record = classes.as<ClassRecord>() + (classes.count - 1);
    scope = record;
    values_of_class().resize(record->variable_count);
    for (uint32_t i = 0; i < record->variable_count; ++i) {
      const ScriptValue& name = code_identifier(this, record->variable_names + i);
      if (!members.find(name, undefined_value)) members.insert(name, undefined_value, i, MEMBER_NO_CACHE);
    }
  }
  if (RuntimeRoots* roots = runtime_roots_or_null(); roots && roots->builtin.truthy())
    inherit(Class::of(roots->builtin));
  ScriptValue filelocal = predefined_identifier(ID_FILELOCAL);
  if (!members.find(filelocal, undefined_value)) define_member(filelocal, self);
  // Read once here rather than for every function made from a record.
  for (int32_t i = 0; i < functions.count; ++i) {
    FunctionRecord& f = functions.as<FunctionRecord>()[i];
    f.comparison = comparison_shape_of(this, &f);
    f.returns_constant = returns_constant(this, &f);
  }
  if (functions.count) toplevel = new_method(ScriptValue(), self, functions.as<FunctionRecord>());
  sites.build(code.as<uint16_t>(), uint32_t(code.count));
}
