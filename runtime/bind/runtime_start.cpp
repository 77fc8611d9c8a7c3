// start_runtime: the fixed order in which the runtime block comes up, and the
// teardown that hosts and tests use to end it cleanly.
#include "runtime/bind/runtime_start.h"

#include "runtime/core/builtin_records.h"
#include "runtime/bind/builtin_setup.h"
#include "runtime/library/array.h"
#include "runtime/object/autoloader.h"
#include "runtime/code/compile_interface.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/object/full_collection.h"
#include "runtime/vm/function.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/text_map.h"
#include "runtime/vm/interpreter.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/xpat/xpat_element.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"
#include "runtime/host/thread_lib.h"

void register_value_type_classes();
void install_machine_hooks();

namespace {
HostClassRecord class_record_Global;

// --- the AutoLoader and global objects ----------------------------------------

void free_autoloader(ObjectHeader* object) {
  static_cast<AutoLoader*>(object)->~AutoLoader();
  runtime_free(object, sizeof(AutoLoader));
}
void visit_autoloader(ObjectHeader* object, int delta) {
  Class::visit_class(object, delta);
  gc_visit_value(delta, static_cast<AutoLoader*>(object)->load_paths);
}
void release_autoloader(ObjectHeader* object) {
  static_cast<AutoLoader*>(object)->load_paths.reset();
  Class::release_class(object);
}

constexpr OpsTable class_like_ops(const HostClassRecord* record, uint32_t size, void (*free)(ObjectHeader*)) {
  OpsTable t = Class::ops;
  t.host_class = record;
  t.size_word = (size & OpsTable::SIZE_MASK) | OpsTable::TABLE_OWNED | OpsTable::SCOPE_OBJECT;
  t.free_memory = free;
  return t;
}

constexpr OpsTable make_autoloader_ops() {
  OpsTable t = class_like_ops(&class_record_AutoLoader, sizeof(AutoLoader), free_autoloader);
  t.visit_children = visit_autoloader;
  t.release_members = release_autoloader;
  t.find_member = autoloader_find_member;
  return t;
}

// `global` reloads a class that is defined again instead of refusing it.
void global_define_member(ObjectHeader* object, const ScriptValue& primary, const ScriptValue& value,
                          const ScriptValue& secondary, uint32_t accessibility) {
  static_cast<Class*>(object)->define_or_reload(primary, value, secondary, accessibility);
}
constexpr OpsTable make_global_ops() {
  OpsTable t = class_like_ops(&class_record_Global, sizeof(Class), Class::free_class);
  t.define_member = global_define_member;
  return t;
}
const OpsTable global_ops = make_global_ops();

template <class T>
T* make_class_like(const OpsTable* ops, HostClassRecord* made_from, ScriptValue* out) {
  auto* object = new (runtime_alloc(sizeof(T))) T();
  object->init(ops, host_class(made_from));
  object->init_class(nullptr);
  *out = ScriptValue::adopt(object);
  return object;
}

void set_name(Class* c, const char* text) {
  if (!c->name_info) c->name_info = runtime_new<ClassNameInfo>();
  c->name_info->name = ScriptString::from_literal(text);
}

// --- the global mutex ---------------------------------------------------------

struct MutexObject : ScriptObject {
  xylo::ThreadLib::Mutex handle = nullptr;
};
void free_mutex(ObjectHeader* object) { runtime_free(object, sizeof(MutexObject)); }
void release_mutex_object(ObjectHeader* object) {
  auto* m = static_cast<MutexObject*>(object);
  if (m->handle) runtime().thread->destroy_mutex(m->handle);
  m->handle = nullptr;
}
constexpr OpsTable make_mutex_ops() {
  OpsTable t = make_ops_table(nullptr, 0, sizeof(MutexObject), true, free_mutex);
  t.release_members = release_mutex_object;
  return t;
}
const OpsTable mutex_ops = make_mutex_ops();

void set_up_thread_space(RuntimeRoots& r) {
  ThreadSpace& space = r.thread_space;
  space.state = 1;
  space.thread_lib = runtime().thread;
  auto* mutex = new (runtime_alloc(sizeof(MutexObject))) MutexObject();
  mutex->init(&mutex_ops, any_class());
  mutex->handle = space.thread_lib->create_mutex();
  space.mutex = ScriptValue::adopt(mutex);
  space.held = true;
  Interpreter* first = take_pooled_interpreter();
  set_current_interpreter(first);
  release_interpreter(first);
  if (space.held) space.thread_lib->acquire_mutex(mutex->handle);
}
}  // namespace

const OpsTable AutoLoader::ops = make_autoloader_ops();

void start_runtime(const PlatformSetting& setting) {
  Runtime* rt = open_runtime_memory(*setting.allocator_lib);
  rt->ch_code = setting.ch_code_lib;
  rt->thread = setting.thread_lib;
  rt->std_stream = setting.std_stream_lib;
  rt->filesystem = setting.filesystem_lib;
  rt->stress = 0;
  rt->out_of_memory = 0;
  rt->interns.init();
  RuntimeRoots& rr = open_runtime_roots();

  // The four bootstrap classes, each an instance of `Class`.
  host_class(&class_record_Class);
  host_class(&class_record_Any);
  host_class(&class_record_Array);
  host_class(&StringBody::host_class);

  ScriptValue lib_value;
  AutoLoader* lib = make_class_like<AutoLoader>(&AutoLoader::ops, &class_record_AutoLoader, &lib_value);
  set_name(lib, "lib");
  lib->level = LIB_LEVEL;
  lib->inherit(host_class(&class_record_AutoLoader));
  lib->adopt_host_singleton();
  // A missing member of lib is looked for as a module in the working
  // directory, first by its bare name and then under ".".
  lib->load_paths = new_array(0);
  array_of(lib->load_paths)->push_back(empty_string);
  array_of(lib->load_paths)->push_back(ScriptString::from_literal("."));

  ScriptValue global_value;
  Class* global = make_class_like<Class>(&global_ops, &class_record_Global, &global_value);
  global->inherit(host_class(&class_record_Class));
  global->adopt_host_singleton();

  register_value_type_classes();
  register_builtin_classes();

  // Setups name classes in `builtin`, `lib` and `global`: those exist first.
  rr.lib = lib_value;
  rr.global = global_value;
  Class* builtin = host_class(&class_record_Builtin);
  rr.builtin = builtin->value();

  // Setups run with the record registered last first.
  for (HostClassRecord* r = HostClassRecord::setup_list(); r; r = r->next) host_class(r)->run_setup_once();

  if (!builtin->members.find(predefined_identifier(ID_GLOBAL), undefined_value))
    builtin->define_member(predefined_identifier(ID_GLOBAL), global_value);
  if (!builtin->members.find(predefined_identifier(ID_LIB), undefined_value))
    builtin->define_member(predefined_identifier(ID_LIB), lib_value);

  // The pattern operators come before the other bases of these classes.
  for (HostClassRecord* r : {&class_record_Element, &class_record_ChRange, &StringBody::host_class, &class_record_Fun})
    host_class(r)->inherit(host_class(&class_record_XpatOperator));

  set_up_thread_space(rr);

  define_standard_streams();
  bind_error_messages();
  install_machine_hooks();
  rt->objects.enable();
  full_gc();
}

// Stopping runs no script code: the script has ended, and a fiber still
// suspended is freed without running its finally blocks, as when the process
// simply ends. Script code run here would find the roots gone and refill the
// caches after they were emptied, keeping objects past their free.
void stop_runtime() {
  if (!g_runtime) return;
  runtime().objects.drop_finalizers();
  if (RuntimeRoots* roots = runtime_roots_or_null()) {
    ThreadSpace& space = roots->thread_space;
    if (space.held && !space.mutex.is_null()) {
      auto* mutex = static_cast<MutexObject*>(space.mutex.object());
      space.thread_lib->release_mutex(mutex->handle);
      space.held = false;
    }
    close_runtime_roots();
  }
  set_current_interpreter(nullptr);
  clear_interpreter_pool();
  release_debug_hooks();
  clear_lookup_caches();
  clear_text_patterns();
  host_registry_release();
  runtime().objects.close();
  runtime().interns.release();
  close_runtime_memory();
}
