/*
 * Checks `CStdioStdStreamLib` by pointing the process's real standard descriptors at an unlinked
 * scratch file. Written bytes are then read back from that file, and bytes placed there are read
 * through stdin. Raw bytes must pass unchanged, and the library's stream handles are null.
 */
#include "runtime/host/std_stream_lib.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Points one of the process's standard descriptors at a scratch file for the
// life of the object, then puts it back.
class RedirectedDescriptor {
 public:
  RedirectedDescriptor(int descriptor, std::FILE* stream) : descriptor_(descriptor), stream_(stream) {
    // Unlinking right after `mkstemp` leaves an open file that disappears once its descriptors
    // close.
    char name[] = "/tmp/pitvane-stdio-XXXXXX";
    scratch_ = mkstemp(name);
    unlink(name);
    // Flushing first keeps output buffered before the swap out of the scratch file.
    std::fflush(stream_);
    saved_ = dup(descriptor_);
    dup2(scratch_, descriptor_);
  }
  ~RedirectedDescriptor() {
    restore();
    close(scratch_);
    close(saved_);
  }
  void restore() {
    if (restored_) return;
    // Flushing before switching back moves the library's buffered output into the scratch file.
    // `clearerr` drops the end-of-file state left by reading stdin to its end.
    std::fflush(stream_);
    dup2(saved_, descriptor_);
    std::clearerr(stream_);
    restored_ = true;
  }
  // Restoring first makes every write visible before the file is read from its start.
  std::string contents() {
    restore();
    std::string text;
    char buffer[256];
    lseek(scratch_, 0, SEEK_SET);
    for (ssize_t n; (n = read(scratch_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  void fill(const std::string& text) {
    EXPECT_EQ(write(scratch_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The scratch file and the redirected descriptor share one file offset, so rewinding makes
    // stdin read from the first byte.
    lseek(scratch_, 0, SEEK_SET);
  }

 private:
  int descriptor_;
  std::FILE* stream_;
  int scratch_ = -1;
  int saved_ = -1;
  bool restored_ = false;
};

// Shift_JIS with a 0x5C trail byte, a NUL, CR LF and a bare LF: all must pass
// through untouched.
const std::string raw_bytes = std::string("\x95\x5C\\\0\r\n\n\xFF", 8);

TEST(CStdioStdStreamLib, StdoutIsWrittenByteForByte) {
  xylo::CStdioStdStreamLib lib;
  RedirectedDescriptor out(STDOUT_FILENO, stdout);
  EXPECT_EQ(lib.open_stdout(), nullptr);
  EXPECT_EQ(lib.write_stdout(nullptr, raw_bytes.data(), raw_bytes.size()), raw_bytes.size());
  EXPECT_EQ(out.contents(), raw_bytes);
}

TEST(CStdioStdStreamLib, StderrIsWrittenByteForByte) {
  xylo::CStdioStdStreamLib lib;
  RedirectedDescriptor err(STDERR_FILENO, stderr);
  EXPECT_EQ(lib.write_stderr(nullptr, raw_bytes.data(), raw_bytes.size()), raw_bytes.size());
  EXPECT_EQ(err.contents(), raw_bytes);
}

TEST(CStdioStdStreamLib, StdinReadsWhatThereIsThenNothing) {
  xylo::CStdioStdStreamLib lib;
  RedirectedDescriptor in(STDIN_FILENO, stdin);
  in.fill(raw_bytes);
  char buffer[32] = {};
  // A short read takes only what was asked; the next read takes the remaining 5 bytes, and the one
  // after returns 0 at the end.
  EXPECT_EQ(lib.read_stdin(nullptr, buffer, 3), 3u);
  EXPECT_EQ(lib.read_stdin(nullptr, buffer + 3, sizeof buffer - 3), raw_bytes.size() - 3);
  EXPECT_EQ(std::string(buffer, raw_bytes.size()), raw_bytes);
  EXPECT_EQ(lib.read_stdin(nullptr, buffer, sizeof buffer), 0u);
}

}  // namespace
