// Failure messages: safe to record at every point of the program's life.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/draw/graph.h"
#include "platform/error.h"

namespace pv = pitvane::platform;

namespace {

// Like a map deleting its graphs from a static destructor at exit, after
// the main thread's own objects are gone.
struct FailsWhenDestroyed {
  ~FailsWhenDestroyed() {
    pv::deleteGraph(-1);
    if (pv::lastError().find("unknown graph -1") == std::string::npos) std::abort();
  }
};

}  // namespace

TEST(Errors, AFailureWhileTheProgramEndsIsRecorded) {
  EXPECT_EXIT(
      {
        pv::deleteGraph(-2);  // the calling thread's message exists from here on
        static FailsWhenDestroyed atExit;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Errors, LongMessagesKeepTheirStart) {
  std::string name(10000, 'x');
  EXPECT_EQ(pv::loadGraph(("/no/such/folder/" + name + ".png").c_str()), -1);
  std::string message = pv::lastError();
  EXPECT_EQ(message.rfind("graph load: file /no/such/folder/xxx", 0), 0u) << message.substr(0, 80);
  EXPECT_LT(message.size(), 10000u);
}
