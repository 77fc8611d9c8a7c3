#include "runtime/host/thread_lib.h"

#include "platform_libs_runtime_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "tests/time_limit.h"

namespace {

xylo::WinThreadLib lib;

class WinThreadLibTest : public testing::Test {
  RuntimeMemory memory_;
};

// Spins (yielding) until `done` holds; false once a limit that only a hang
// reaches has passed.
template <class Condition>
bool yield_until(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + pitvane::test::scaled(std::chrono::seconds(10));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    lib.yield_thread();
  }
  return true;
}

struct Job {
  std::atomic<int> runs{0};
  std::atomic<bool> other_thread{false};
  pthread_t spawner{};
};

int run_job(void* argument) {
  auto* job = static_cast<Job*>(argument);
  job->other_thread = !pthread_equal(pthread_self(), job->spawner);
  job->runs.fetch_add(1);
  return 7;
}

TEST_F(WinThreadLibTest, SpawnRunsOnAnotherThreadAndWaitJoins) {
  Job job;
  job.spawner = pthread_self();
  xylo::ThreadLib::Thread thread = lib.create_thread();
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(lib.spawn_thread(thread, run_job, &job), 0);
  lib.wait_for_thread(thread);
  EXPECT_EQ(job.runs.load(), 1);
  EXPECT_TRUE(job.other_thread.load());
  lib.wait_for_thread(thread);  // a second wait returns at once
  lib.destroy_thread(thread);
}

TEST_F(WinThreadLibTest, ThreadNeverStartedOrNeverWaitedForIsDestroyed) {
  xylo::ThreadLib::Thread idle = lib.create_thread();
  lib.wait_for_thread(idle);
  lib.destroy_thread(idle);

  Job job;
  xylo::ThreadLib::Thread detached = lib.create_thread();
  lib.spawn_thread(detached, run_job, &job);
  lib.destroy_thread(detached);
  ASSERT_TRUE(yield_until([&] { return job.runs.load() == 1; }));
}

struct Counter {
  xylo::ThreadLib::Mutex mutex;
  long value = 0;  // deliberately not atomic: the mutex guards it
};

constexpr int increments_per_thread = 20000;

// Takes the lock twice per step, as nested runtime calls do.
int count_under_lock(void* argument) {
  auto* counter = static_cast<Counter*>(argument);
  for (int i = 0; i < increments_per_thread; ++i) {
    lib.acquire_mutex(counter->mutex);
    lib.acquire_mutex(counter->mutex);
    ++counter->value;
    lib.release_mutex(counter->mutex);
    ++counter->value;
    lib.release_mutex(counter->mutex);
  }
  return 0;
}

TEST_F(WinThreadLibTest, MutexIsRecursiveAndExcludesOtherThreads) {
  Counter counter;
  counter.mutex = lib.create_mutex();
  ASSERT_NE(counter.mutex, nullptr);
  std::vector<xylo::ThreadLib::Thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.push_back(lib.create_thread());
    lib.spawn_thread(threads.back(), count_under_lock, &counter);
  }
  for (auto thread : threads) {
    lib.wait_for_thread(thread);
    lib.destroy_thread(thread);
  }
  EXPECT_EQ(counter.value, 4L * 2 * increments_per_thread);
  lib.destroy_mutex(counter.mutex);
}

// Each waiter takes a place, says which system thread it is, waits once and
// marks its place woken.
struct Waiters {
  xylo::ThreadLib::Event event;
  std::atomic<int> started{0};
  std::atomic<pid_t> thread_ids[2] = {0, 0};
  std::atomic<bool> woken_at[2] = {false, false};
  std::atomic<int> woken{0};
};

int wait_once(void* argument) {
  auto* waiters = static_cast<Waiters*>(argument);
  const int place = waiters->started.fetch_add(1);
  waiters->thread_ids[place] = gettid();
  lib.wait_for_event(waiters->event);
  waiters->woken_at[place] = true;
  waiters->woken.fetch_add(1);
  return 0;
}

// Whether the kernel has the thread asleep: once a waiter has started, the
// only place it can sleep is inside the wait, so a waiter seen asleep before
// any set is a waiter the event holds, with no time allowed for it to pass.
char thread_state(pid_t thread_id) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread_id) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '\0';
}

bool asleep(pid_t thread_id) { return thread_state(thread_id) == 'S'; }

// A thread that has ended (not yet joined) is a zombie, or gone from the list.
bool ended(pid_t thread_id) {
  const char state = thread_state(thread_id);
  return state == '\0' || state == 'Z' || state == 'X';
}

TEST_F(WinThreadLibTest, EventSetBeforeWaitIsConsumedByOneWait) {
  xylo::ThreadLib::Event event = lib.create_event();
  ASSERT_NE(event, nullptr);
  lib.set_event(event);
  lib.set_event(event);  // setting a set event does not count twice
  lib.wait_for_event(event);

  // The event is clear again: a new waiter stays blocked until the next set.
  Waiters waiters;
  waiters.event = event;
  xylo::ThreadLib::Thread thread = lib.create_thread();
  lib.spawn_thread(thread, wait_once, &waiters);
  ASSERT_TRUE(yield_until([&] { return waiters.thread_ids[0].load() != 0; }));
  // A still-set event lets the waiter through, so it never sleeps.
  ASSERT_TRUE(yield_until([&] { return waiters.woken.load() != 0 || asleep(waiters.thread_ids[0]); }));
  EXPECT_EQ(waiters.woken.load(), 0);
  lib.set_event(event);
  lib.wait_for_thread(thread);
  EXPECT_EQ(waiters.woken.load(), 1);
  lib.destroy_thread(thread);
  lib.destroy_event(event);
}

TEST_F(WinThreadLibTest, EachSetWakesOneWaiter) {
  Waiters waiters;
  waiters.event = lib.create_event();
  xylo::ThreadLib::Thread threads[2] = {lib.create_thread(), lib.create_thread()};
  for (auto thread : threads) lib.spawn_thread(thread, wait_once, &waiters);
  ASSERT_TRUE(yield_until([&] {
    return waiters.thread_ids[0].load() != 0 && waiters.thread_ids[1].load() != 0 && asleep(waiters.thread_ids[0]) &&
           asleep(waiters.thread_ids[1]);
  }));

  lib.set_event(waiters.event);
  ASSERT_TRUE(yield_until([&] { return waiters.woken.load() >= 1; }));
  // Once the woken one has ended it holds nothing the other could sleep on,
  // so the other is either asleep in the wait or was woken by the same set.
  const int first = waiters.woken_at[0].load() ? 0 : 1;
  const int other = 1 - first;
  ASSERT_TRUE(yield_until([&] { return ended(waiters.thread_ids[first]); }));
  ASSERT_TRUE(yield_until([&] { return waiters.woken_at[other].load() || asleep(waiters.thread_ids[other]); }));
  EXPECT_EQ(waiters.woken.load(), 1);

  lib.set_event(waiters.event);
  for (auto thread : threads) {
    lib.wait_for_thread(thread);
    lib.destroy_thread(thread);
  }
  EXPECT_EQ(waiters.woken.load(), 2);
  lib.destroy_event(waiters.event);
}

TEST(SleepMilliseconds, TruncatesAndClampsInsteadOfWrapping) {
  struct Case {
    float seconds;
    std::uint32_t milliseconds;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0.0f, 0},
      {0.0015f, 1},
      {0.25f, 250},
      {1.0f, 1000},
      {-0.0f, 0},
      {-1.0f, 0},
      {-1.0e30f, 0},
      {-infinity, 0},
      {std::nanf(""), 0},
      // 2^32 ms would wrap to 0 in a 32-bit count.
      {4294967.296f, xylo::longest_sleep_milliseconds},
      {1.0e9f, xylo::longest_sleep_milliseconds},
      {1.0e30f, xylo::longest_sleep_milliseconds},
      {infinity, xylo::longest_sleep_milliseconds},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xylo::sleep_milliseconds(c.seconds), c.milliseconds) << "seconds " << c.seconds;
  }
}

// A wrapped conversion would turn these into sleeps of weeks: they run on a
// thread of their own, which must be done well within a limit that only a
// hang reaches (a hung thread is left behind rather than joined).
TEST_F(WinThreadLibTest, SleepOfNothingOrLessReturns) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread sleeper([done] {
    lib.sleep_seconds(-1.0f);
    lib.sleep_seconds(-1.0e30f);
    lib.sleep_seconds(std::nanf(""));
    lib.sleep_seconds(0.0f);
    lib.sleep_seconds(0.0005f);
    done->store(true);
  });
  const bool returned = yield_until([&] { return done->load(); });
  if (returned)
    sleeper.join();
  else
    sleeper.detach();
  EXPECT_TRUE(returned) << "a sleep of nothing or less did not return";
}

}  // namespace
