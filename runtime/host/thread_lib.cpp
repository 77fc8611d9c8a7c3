#include "runtime/host/thread_lib.h"

#include "runtime/core/memory.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace xylo {

// ---- Base: one thread, nothing to lock, nothing to wait for ----

ThreadLib::~ThreadLib() = default;
ThreadLib::Thread ThreadLib::create_thread() { return nullptr; }
void ThreadLib::destroy_thread(Thread) {}

// Without threads the only honest way to run a thread function is now.
int ThreadLib::spawn_thread(Thread, ThreadFunction function, void* argument) { return function(argument); }

void ThreadLib::wait_for_thread(Thread) {}
ThreadLib::Mutex ThreadLib::create_mutex() { return nullptr; }
void ThreadLib::destroy_mutex(Mutex) {}
void ThreadLib::acquire_mutex(Mutex) {}
void ThreadLib::release_mutex(Mutex) {}
ThreadLib::Event ThreadLib::create_event() { return nullptr; }
void ThreadLib::destroy_event(Event) {}
void ThreadLib::wait_for_event(Event) {}
void ThreadLib::set_event(Event) {}
void ThreadLib::yield_thread() {}
void ThreadLib::sleep_seconds(float) {}

// ---- Sleep length ----

// Computed in double so that the product itself cannot overflow, and compared
// before converting: converting an out-of-range float to an integer is
// undefined, and a 32-bit wrap would turn -1 s into a 49-day sleep.
std::uint32_t sleep_milliseconds(float seconds) {
  double milliseconds = static_cast<double>(seconds) * 1000.0;
  if (!(milliseconds > 0.0)) return 0;
  if (milliseconds >= static_cast<double>(longest_sleep_milliseconds)) return longest_sleep_milliseconds;
  return static_cast<std::uint32_t>(milliseconds);
}

// ---- POSIX implementation ----

namespace {

struct ThreadRecord {
  pthread_t thread{};
  bool started = false;
  bool joined = false;
  ThreadLib::ThreadFunction function = nullptr;
  void* argument = nullptr;
};

// What the new thread needs to start. It owns its own copy, taken from the
// ordinary heap, so the thread record may be destroyed while the thread
// still runs, and the new thread never touches runtime memory (which has no
// lock).
struct ThreadStart {
  ThreadLib::ThreadFunction function;
  void* argument;
};

void* thread_entry(void* data) {
  ThreadStart start = *static_cast<ThreadStart*>(data);
  delete static_cast<ThreadStart*>(data);
  start.function(start.argument);
  return nullptr;
}

// The runtime's global lock is entered again by nested calls on its own
// thread, so the mutex must be recursive.
struct MutexRecord {
  std::recursive_mutex mutex;
};

// An auto-reset event: one set releases exactly one waiter (or the next one
// to wait) and the event is clear again.
struct EventRecord {
  std::mutex mutex;
  std::condition_variable signal;
  bool signalled = false;
};

}  // namespace

ThreadLib::Thread WinThreadLib::create_thread() { return runtime_new<ThreadRecord>(); }

// A thread nobody waited for is detached so its resources go when it ends.
void WinThreadLib::destroy_thread(Thread thread) {
  auto* record = static_cast<ThreadRecord*>(thread);
  if (!record) return;
  if (record->started && !record->joined) pthread_detach(record->thread);
  runtime_delete(record);
}

// Returns nonzero when a system thread was started, 0 when it could not be.
int WinThreadLib::spawn_thread(Thread thread, ThreadFunction function, void* argument) {
  auto* record = static_cast<ThreadRecord*>(thread);
  record->function = function;
  record->argument = argument;
  auto* start = new ThreadStart{function, argument};
  if (pthread_create(&record->thread, nullptr, thread_entry, start) != 0) {
    delete start;
    return 0;
  }
  record->started = true;
  record->joined = false;
  return 1;
}

// Waiting twice, or for a thread never started, returns at once.
void WinThreadLib::wait_for_thread(Thread thread) {
  auto* record = static_cast<ThreadRecord*>(thread);
  if (!record->started || record->joined) return;
  pthread_join(record->thread, nullptr);
  record->joined = true;
}

ThreadLib::Mutex WinThreadLib::create_mutex() { return runtime_new<MutexRecord>(); }

void WinThreadLib::destroy_mutex(Mutex mutex) { runtime_delete(static_cast<MutexRecord*>(mutex)); }

void WinThreadLib::acquire_mutex(Mutex mutex) { static_cast<MutexRecord*>(mutex)->mutex.lock(); }

void WinThreadLib::release_mutex(Mutex mutex) { static_cast<MutexRecord*>(mutex)->mutex.unlock(); }

ThreadLib::Event WinThreadLib::create_event() { return runtime_new<EventRecord>(); }

void WinThreadLib::destroy_event(Event event) { runtime_delete(static_cast<EventRecord*>(event)); }

void WinThreadLib::wait_for_event(Event event) {
  auto* record = static_cast<EventRecord*>(event);
  std::unique_lock lock(record->mutex);
  record->signal.wait(lock, [record] { return record->signalled; });
  record->signalled = false;
}

void WinThreadLib::set_event(Event event) {
  auto* record = static_cast<EventRecord*>(event);
  {
    std::lock_guard lock(record->mutex);
    record->signalled = true;
  }
  record->signal.notify_one();
}

void WinThreadLib::yield_thread() { sched_yield(); }

// A zero-length sleep still gives up the processor, as callers expect.
void WinThreadLib::sleep_seconds(float seconds) {
  std::uint32_t milliseconds = sleep_milliseconds(seconds);
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace xylo
