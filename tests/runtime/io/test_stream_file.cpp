// FileStream and the filesystem functions over the real file system, in a
// scratch directory.
#include <fstream>

#include "runtime/io/file_stream.h"
#include "runtime/io/filesystem_functions.h"
#include "stream_fixture.h"

namespace {

using FileStreamTest = StreamTest;

// Reads the file back in binary mode, so bytes such as "\r" and NUL reach the comparison
// unchanged.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Unwraps a value made by filesystem_open to the FileStream behind it, for direct checks such as
// is_open.
FileStream& file(const ScriptValue& value) { return *dynamic_cast<FileStream*>(as_native_object(value)); }

// Each pair is a script mode and the mode string file_open_mode is expected to give. A 't'
// anywhere is removed and keeps the mode textual, so "tw" becomes "w" and "a+t" becomes "a+".
// Without a 't', a 'b' is appended, so "w+" becomes "w+b" and the empty mode becomes "b".
TEST_F(FileStreamTest, ModeLettersMapToBinaryUnlessTextIsAsked) {
  const std::pair<const char*, const char*> cases[] = {
      {"r", "rb"}, {"w+", "w+b"}, {"rt", "r"}, {"", "b"}, {"a+t", "a+"}, {"tw", "w"}, {"rb", "rbb"},
  };
  for (auto [given, passed] : cases) EXPECT_EQ(file_open_mode(given), passed) << given;
}

// A failed open still returns a stream value. It reads as empty, at position 0 and at its end, and
// it takes and gives no bytes.
TEST_F(FileStreamTest, MissingFileReadsNothing) {
  ScriptValue f = filesystem_open(str(path("missing.txt")), str("r"));
  EXPECT_FALSE(file(f).is_open());
  EXPECT_TRUE(call(stream(f), "eos").truthy());
  EXPECT_EQ(text(call(stream(f), "get_s_all")), "");
  EXPECT_EQ(call(stream(f), "size").as_int(), 0);
  EXPECT_EQ(call(stream(f), "tell").as_int(), 0);
  EXPECT_EQ(stream(f).write("x", 1), 0u);
  char b;
  EXPECT_EQ(stream(f).read(&b, 1), 0u);
  EXPECT_TRUE(pending_key().empty()) << "failed opens raise nothing";
}

// The writes are 4 + 4 + 2 = 10 bytes, so tell is 10 before close. The file must then hold the
// 32-bit value most significant byte first, and -2 as the little-endian 16-bit pair FE FF.
TEST_F(FileStreamTest, WritesThenReadsBack) {
  {
    ScriptValue f = filesystem_open(str(path("data.bin")), str("w"));
    call(stream(f), "put_s", {str("head")});
    call(stream(f), "put_u32be", {ScriptValue::from_int(0x01020304)});
    call(stream(f), "put_i16le", {ScriptValue::from_int(-2)});
    EXPECT_EQ(call(stream(f), "tell").as_int(), 10);
    call(stream(f), "close");
    EXPECT_FALSE(file(f).is_open());
  }
  EXPECT_EQ(read_file(path("data.bin")), std::string("head\x01\x02\x03\x04\xFE\xFF", 10));
  ScriptValue f = filesystem_open(str(path("data.bin")), str("r"));
  EXPECT_EQ(call(stream(f), "size").as_int(), 10);
  EXPECT_EQ(text(call(stream(f), "get_s", {ScriptValue::from_int(4)})), "head");
  EXPECT_EQ(stream(f).available(), 6);
  EXPECT_EQ(call(stream(f), "get_u32be").as_int(), 0x01020304);
  EXPECT_EQ(call(stream(f), "get_i16le").as_int(), -2);
  EXPECT_TRUE(stream(f).eos());
  // Reading a byte once the end is reached returns nothing and leaves error XRE1033 pending.
  // clear_pending resets it so later checks start clean.
  call(stream(f), "get_u8");
  EXPECT_EQ(pending_key(), "XRE1033");
  clear_pending();
  stream(f).seek(2);
  EXPECT_FALSE(stream(f).eos()) << "a seek forgets the end a read found";
  // Position 2 of "head" starts "ad", so the seek moved the read position as well.
  EXPECT_EQ(text(stream(f).get_s(2)), "ad");
}

// The mode "rt" maps to "r", which has no 'b'. Even so, get_s_all must return the CRLF pair
// exactly as it was written.
TEST_F(FileStreamTest, TextModeKeepsLineEndsAsTheyAre) {
  std::ofstream(path("crlf.txt"), std::ios::binary) << "a\r\nb\n";
  ScriptValue f = filesystem_open(str(path("crlf.txt")), str("rt"));
  EXPECT_EQ(text(stream(f).get_s_all()), "a\r\nb\n");
}

// A file opened only for writing is open, yet every text reader gives nothing and leaves the
// stream at its end.
TEST_F(FileStreamTest, WriteOnlyFileStopsTheTextReaders) {
  ScriptValue f = filesystem_open(str(path("out.txt")), str("w"));
  ASSERT_TRUE(file(f).is_open());
  EXPECT_EQ(text(stream(f).get_s_all()), "");
  EXPECT_EQ(text(stream(f).get_s(5)), "");
  ScriptValue slot;
  EXPECT_EQ(stream(f).read_chars(&slot, 1), 0);
  EXPECT_TRUE(stream(f).eos());
}

// far is 2^32 + 5, and one byte is written there, so tell and size are 2^32 + 6 through the C++
// interface. The script member returns 6, which is that value cut to its low 32 bits.
TEST_F(FileStreamTest, PositionsBeyondFourGigabytesAreKeptWhole) {
  ScriptValue f = filesystem_open(str(path("sparse.bin")), str("w+"));
  const int64_t far = (int64_t{1} << 32) + 5;
  stream(f).seek(far);
  stream(f).write("x", 1);
  EXPECT_EQ(stream(f).tell(), far + 1);
  EXPECT_EQ(stream(f).size(), far + 1);
  EXPECT_EQ(call(stream(f), "tell").as_int(), 6) << "scripts see the low 32 bits";
  stream(f).seek(far);
  EXPECT_EQ(text(stream(f).get_s(1)), "x");
}

TEST_F(FileStreamTest, PouringIntoAFile) {
  std::string data(30000, '\0');
  // Byte i is i*13+1 cut to a char. The content therefore varies, and a shifted or truncated copy
  // would not compare equal.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + 1);
  {
    ScriptValue f = filesystem_open(str(path("poured.bin")), str("w"));
    ScriptValue source = memory_with(data);
    // pour_all copies all 30000 bytes. After the source is rewound, pour with a count of 70000
    // still copies only the 30000 the source holds, so the file ends up with the data twice.
    EXPECT_EQ(call(stream(f), "pour_all", {source}).as_int(), 30000);
    stream(source).seek(0);
    EXPECT_EQ(call(stream(f), "pour", {source, ScriptValue::from_int(70000)}).as_int(), 30000);
  }
  // The inner block has ended before this read, so the bytes must have reached the file when the
  // stream values went away.
  EXPECT_EQ(read_file(path("poured.bin")), data + data);
  ScriptValue back = filesystem_open(str(path("poured.bin")), str("r"));
  ScriptValue m = new_memory_stream();
  EXPECT_EQ(stream(m).pour_all(stream(back)), 60000u);
  EXPECT_EQ(contents(m), data + data);
}

// Starting a block loop over a file returns two results, both of them the stream itself. The next
// step returns null and closes the file, so what the body wrote is on disk. Breaking out of a loop
// closes the file too.
TEST_F(FileStreamTest, ALoopOverAFileClosesIt) {
  ScriptValue f = filesystem_open(str(path("loop.txt")), str("w"));
  IterationResults first = stream_block_first(stream(f));
  ASSERT_EQ(first.count, 2);
  EXPECT_TRUE(ScriptValue::raw_equal(first[0], f));
  EXPECT_TRUE(ScriptValue::raw_equal(first[1], f));
  call(stream(first[1]), "put_s", {str("body")});
  IterationResults next = stream_block_next(stream(first[0]));
  EXPECT_TRUE(next[0].is_null());
  EXPECT_FALSE(file(f).is_open());
  EXPECT_EQ(read_file(path("loop.txt")), "body");
  ScriptValue g = filesystem_open(str(path("loop.txt")), str("r"));
  stream_block_break(stream(g));
  EXPECT_FALSE(file(g).is_open());
}

TEST_F(FileStreamTest, DestroyingAnOpenFileClosesIt) {
  {
    // No close is called here. Destroying the value at the end of the block has to close the file
    // so the four bytes land.
    ScriptValue f = filesystem_open(str(path("dropped.txt")), str("w"));
    stream(f).write("kept", 4);
  }
  EXPECT_EQ(read_file(path("dropped.txt")), "kept");
}

// Steps a directory listing until block_next gives null first. Each step must hand back the
// listing itself as its first result, and the name given second is collected.
std::vector<std::string> names_of(const ScriptValue& entries) {
  auto& listing = *dynamic_cast<DirectoryEntries*>(as_native_object(entries));
  std::vector<std::string> names;
  for (;;) {
    IterationResults step = listing.block_next();
    if (step[0].is_null()) break;
    EXPECT_TRUE(ScriptValue::raw_equal(step[0], entries));
    names.emplace_back(string_view_of(step[1]));
  }
  return names;
}

TEST_F(FileStreamTest, EntriesListEveryNameUnfiltered) {
  std::ofstream(path("b.txt")) << "b";
  std::ofstream(path("a.txt")) << "a";
  std::filesystem::create_directory(path("sub"));
  // The listing includes "." and "..", and a.txt comes before b.txt even though b.txt was made
  // first. A path that does not exist lists nothing.
  EXPECT_EQ(names_of(filesystem_entries(str(root_))), (std::vector<std::string>{".", "..", "a.txt", "b.txt", "sub"}));
  EXPECT_TRUE(names_of(filesystem_entries(str(path("nowhere")))).empty());
  ScriptValue stopped = filesystem_entries(str(root_));
  auto& listing = *dynamic_cast<DirectoryEntries*>(as_native_object(stopped));
  EXPECT_FALSE(listing.block_next()[0].is_null());
  // block_break ends the listing early, so a later block_next returns null at once.
  listing.block_break();
  EXPECT_TRUE(listing.block_next()[0].is_null());
}

// Only the scratch root counts as a directory here. A plain file and a missing path are both
// false.
TEST_F(FileStreamTest, DirectoryTest) {
  std::ofstream(path("plain.txt")) << "x";
  EXPECT_TRUE(filesystem_is_directory(str(root_)));
  EXPECT_FALSE(filesystem_is_directory(str(path("plain.txt"))));
  EXPECT_FALSE(filesystem_is_directory(str(path("missing"))));
}

}  // namespace
