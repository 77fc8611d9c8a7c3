#include "runtime/bind/builtin_scripts.h"

#include <cstring>
#include <string>

#include "runtime/bind/builtin_script_blobs.h"
#include "runtime/object/class.h"
#include "runtime/code/compile_interface.h"
#include "runtime/vm/interpreter.h"
#include "runtime/bind/range_bindings.h"

namespace {
// The exception (and the runtime's own key and class for it) that was
// pending when a lookup started loading a script. The loader reports its
// own failures instead of leaving them pending, and would report this one
// too: it is put aside for the run and put back afterwards, so an unrelated
// error is neither swallowed nor printed twice.
class PendingExceptionAside {
 public:
  explicit PendingExceptionAside(Interpreter* in) : in_(in) {
    if (!in_ || !in_->exception_pending()) return;
    exception_ = in_->pending_exception;
    key_ = in_->pending_error_key;
    error_class_ = in_->pending_error_class;
    in_->clear_exception();
  }
  ~PendingExceptionAside() {
    if (!exception_.truthy()) return;
    in_->clear_exception();
    in_->set_pending_exception(exception_);
    in_->pending_error_key = key_;
    in_->pending_error_class = error_class_;
  }
  PendingExceptionAside(const PendingExceptionAside&) = delete;
  PendingExceptionAside& operator=(const PendingExceptionAside&) = delete;

 private:
  Interpreter* in_;
  ScriptValue exception_;
  std::string key_;
  std::string error_class_;
};

// A script runs inside whatever lookup first needed it, long after the user
// may have defined some of the same members; theirs stay.
struct KeepExistingMembers {
  KeepExistingMembers() { ++g_keep_existing_members; }
  ~KeepExistingMembers() { --g_keep_existing_members; }
  KeepExistingMembers(const KeepExistingMembers&) = delete;
  KeepExistingMembers& operator=(const KeepExistingMembers&) = delete;
};
}  // namespace

const BuiltinScriptBlob* builtin_script_blob(const char* class_name) {
  if (!class_name) return nullptr;
  for (const BuiltinScriptBlob& blob : builtin_script_blobs())
    if (std::strcmp(blob.class_name, class_name) == 0) return &blob;
  return nullptr;
}

namespace {
// A script that raised is reported as a failed binding, which undoes what it
// defined; its error stays pending unless another was pending before.
bool attach_script(Class* klass) {
  if (!klass || !klass->host_record) return true;
  const BuiltinScriptBlob* blob = builtin_script_blob(klass->host_record->name);
  if (!blob || blob->size == 0) return true;
  PendingExceptionAside aside(current_interpreter());
  KeepExistingMembers keep;
  if (load_builtin_script(blob->bytes, blob->size)) return true;
  report_failed_binding();
  return false;
}
}  // namespace

void attach_builtin_script(Class* klass) { attach_script(klass); }

void attach_iterator_script(Class* iterator) {
  if (attach_script(iterator)) define_iterable_forwarders(iterator);
}
