// Every step's construction and destruction pass through IScript, which
// counts the steps alive and tells a read in progress which steps it made.
#include <atomic>
#include <unordered_set>

#include "engine/actor/script_steps.h"

namespace {

std::atomic<std::size_t> live{0};
// The steps made while a read runs on this thread; null otherwise.
thread_local std::unordered_set<const IScript*>* beingRead = nullptr;

}  // namespace

IScript::IScript() {
  ++live;
  if (beingRead) beingRead->insert(this);
}

IScript::IScript(const IScript&) : IScript() {}

IScript::~IScript() {
  --live;
  if (beingRead) beingRead->erase(this);
}

std::size_t IScript::liveSteps() { return live; }

// Reads do not nest: one archive is read at a time on a thread.
StepsBeingRead::StepsBeingRead() { beingRead = new std::unordered_set<const IScript*>; }

StepsBeingRead::~StepsBeingRead() {
  delete beingRead;
  beingRead = nullptr;
}

// A step left over is complete as an object (the library constructs it
// before reading its fields), so its own destructor frees it.
void StepsBeingRead::destroyLeftOver() {
  std::unordered_set<const IScript*> left;
  left.swap(*beingRead);
  for (const IScript* step : left) delete step;
}
