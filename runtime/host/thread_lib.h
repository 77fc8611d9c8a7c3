// The thread library: the runtime's only door to threads, mutexes and events.
// The base class is a complete library for a single-threaded host; the
// WinThreadLib keeps its historical name but runs on POSIX threads.
#pragma once
#include <cstdint>

namespace xylo {

class ThreadLib {
 public:
  // Handles are opaque pointer-sized values; null means none or failure.
  using Thread = void*;
  using Mutex = void*;
  using Event = void*;
  using ThreadFunction = int (*)(void* argument);

  virtual ~ThreadLib();
  virtual Thread create_thread();
  virtual void destroy_thread(Thread thread);
  virtual int spawn_thread(Thread thread, ThreadFunction function, void* argument);
  virtual void wait_for_thread(Thread thread);
  virtual Mutex create_mutex();
  virtual void destroy_mutex(Mutex mutex);
  virtual void acquire_mutex(Mutex mutex);
  virtual void release_mutex(Mutex mutex);
  virtual Event create_event();
  virtual void destroy_event(Event event);
  virtual void wait_for_event(Event event);
  virtual void set_event(Event event);
  virtual void yield_thread();
  virtual void sleep_seconds(float seconds);
};

class WinThreadLib : public ThreadLib {
 public:
  Thread create_thread() override;
  void destroy_thread(Thread thread) override;
  int spawn_thread(Thread thread, ThreadFunction function, void* argument) override;
  void wait_for_thread(Thread thread) override;
  Mutex create_mutex() override;
  void destroy_mutex(Mutex mutex) override;
  void acquire_mutex(Mutex mutex) override;
  void release_mutex(Mutex mutex) override;
  Event create_event() override;
  void destroy_event(Event event) override;
  void wait_for_event(Event event) override;
  void set_event(Event event) override;
  void yield_thread() override;
  void sleep_seconds(float seconds) override;
};

// The longest sleep we grant: the longest finite wait a 32-bit millisecond
// count can express. Longer requests are cut to it rather than wrapped.
inline constexpr std::uint32_t longest_sleep_milliseconds = 0xFFFFFFFEu;

// Whole milliseconds for a sleep of `seconds`, truncated toward zero.
// Negative and NaN requests sleep not at all; huge ones are clamped.
std::uint32_t sleep_milliseconds(float seconds);

}  // namespace xylo
