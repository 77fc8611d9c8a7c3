// Every step's construction and destruction pass through IScript, which
// tells the reads in progress on its thread which steps they made. Nothing
// is kept when none is in progress, as while actors run.
#include <unordered_set>

#include "engine/actor/script_steps.h"

namespace {

// The innermost read in progress on this thread; null otherwise.
thread_local StepsBeingRead* innermost = nullptr;

}  // namespace

IScript::IScript() {
  for (StepsBeingRead* read = innermost; read; read = read->outer_) read->made_.insert(this);
}

IScript::IScript(const IScript&) : IScript() {}

IScript::~IScript() {
  for (StepsBeingRead* read = innermost; read; read = read->outer_) read->made_.erase(this);
}

// Reads end in the reverse order they began: each is a scope.
StepsBeingRead::StepsBeingRead() : outer_(innermost) { innermost = this; }

StepsBeingRead::~StepsBeingRead() { innermost = outer_; }

// A step left over is complete as an object (the library constructs it
// before reading its fields), so its own destructor frees it.
void StepsBeingRead::destroyLeftOver() {
  std::unordered_set<const IScript*> left;
  left.swap(made_);
  for (const IScript* step : left) delete step;
}
