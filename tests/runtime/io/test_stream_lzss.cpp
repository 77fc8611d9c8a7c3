// CompressEncoder and CompressDecoder over memory streams.
#include "lzss_fixture.h"
#include "runtime/object/full_collection.h"
#include "runtime/io/lzss_streams.h"
#include "stream_fixture.h"

namespace {

using CompressStreamTest = StreamTest;

// Copies the fixture's Bytes into a std::string so they compare directly with stream output.
std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Compresses through an encoder stream, writing pieces of `piece` bytes.
std::string compress_through_stream(const std::string& plain, std::size_t piece) {
  // Feeds the encoder in pieces of `piece` bytes, with the last piece shorter when the size is not
  // a multiple. This checks that the output does not depend on how the writes are split. The
  // memory stream is read only after close has flushed what was pending.
  ScriptValue out = new_memory_stream();
  ScriptValue encoder = new_compress_encoder(out);
  for (std::size_t at = 0; at < plain.size(); at += piece) {
    std::size_t n = std::min(piece, plain.size() - at);
    EXPECT_EQ(as_stream(encoder)->write(plain.data() + at, n), n);
  }
  // Without this close, items still pending stay inside the encoder, as
  // DroppingAnEncoderLosesPendingItems shows, and the result would be short.
  as_stream(encoder)->close();
  return std::string(string_view_of(as_memory_stream(out)->to_s()));
}

// Fixed expected bytes for a zero run written in one piece and a repeated pattern written one byte
// at a time. Empty input must produce no bytes at all.
TEST_F(CompressStreamTest, EncoderWritesTheFormat) {
  EXPECT_EQ(compress_through_stream(std::string(20, '\0'), 20), std::string("\x06\xDC\xFF\x00\x00", 5));
  EXPECT_EQ(compress_through_stream("abcabcabcabc", 1),
            "\x07"
            "abc\xEE\xF6");
  EXPECT_EQ(compress_through_stream("", 1), "");
}

TEST_F(CompressStreamTest, RoundTripsThroughStreams) {
  // For each sample kind and size, the stream encoder fed in 333-byte pieces must match
  // lzss_compress byte for byte. Decoding must then give back every plain byte and leave the
  // decoder at its end.
  for (SampleKind kind : {SampleKind::text, SampleKind::random}) {
    for (std::size_t size : {0, 1, 17, 18, 4096, 4097, 100000}) {
      std::string plain = as_text(lzss_sample(kind, size));
      std::string packed = compress_through_stream(plain, 333);
      EXPECT_EQ(packed, as_text(lzss_compress(lzss_sample(kind, size)))) << size;
      ScriptValue decoder = new_compress_decoder(memory_with(packed));
      ScriptValue out = new_memory_stream();
      EXPECT_EQ(stream(out).pour_all(stream(decoder)), plain.size());
      EXPECT_EQ(contents(out), plain) << size;
      EXPECT_TRUE(stream(decoder).eos());
    }
  }
}

// Three decoders read the same data three ways. The first reads it all at once. The second reads
// 10 characters, then asks for INT32_MAX, which must stop at the data's end. The third reads
// single bytes until a read returns 0, after which read_chars yields no characters.
TEST_F(CompressStreamTest, DecoderTextReadersEndWithTheData) {
  std::string plain = as_text(lzss_sample(SampleKind::text, 5000));
  std::string packed = compress_through_stream(plain, 5000);
  ScriptValue all = new_compress_decoder(memory_with(packed));
  EXPECT_FALSE(stream(all).eos());
  EXPECT_EQ(text(stream(all).get_s_all()), plain);
  EXPECT_TRUE(stream(all).eos());
  ScriptValue pieces = new_compress_decoder(memory_with(packed));
  std::string joined = text(stream(pieces).get_s(10));
  joined += text(stream(pieces).get_s(INT32_MAX));
  EXPECT_EQ(joined, plain);
  ScriptValue bytewise = new_compress_decoder(memory_with(packed));
  std::string read_one_by_one;
  char c;
  while (stream(bytewise).read(&c, 1) == 1) read_one_by_one += c;
  EXPECT_EQ(read_one_by_one, plain);
  ScriptValue slots[8];
  EXPECT_EQ(stream(bytewise).read_chars(slots, 8), 0);
}

// Closing an encoder that was never written to puts out nothing. A second close adds nothing, and
// a write after close returns 0.
TEST_F(CompressStreamTest, CloseFlushesOnceAndEndsTheEncoder) {
  ScriptValue out = new_memory_stream();
  ScriptValue encoder = new_compress_encoder(out);
  stream(encoder).close();
  EXPECT_EQ(stream(out).size(), 0) << "nothing written, nothing out";
  stream(encoder).close();
  EXPECT_EQ(stream(encoder).write("abc", 3), 0u) << "closed encoders take nothing";
  EXPECT_EQ(stream(out).size(), 0);
}

// Thirty random bytes are written, and the encoder is dropped without a close. Only what it had
// already completed may reach the inner stream, so the size must be a multiple of 9.
TEST_F(CompressStreamTest, DroppingAnEncoderLosesPendingItems) {
  ScriptValue out = new_memory_stream();
  {
    ScriptValue encoder = new_compress_encoder(out);
    std::string noise = as_text(lzss_sample(SampleKind::random, 30));
    stream(encoder).write(noise.data(), noise.size());
  }
  EXPECT_EQ(stream(out).size() % 9, 0) << "only finished groups reached the inner stream";
}

// Reading from an encoder, or writing to a decoder, returns 0 with XRE1015 pending. Neither call
// disturbs the stream: the encoder's eos stays false and the decoder still yields "A".
TEST_F(CompressStreamTest, FiltersOnlyGoOneWay) {
  ScriptValue encoder = new_compress_encoder(new_memory_stream());
  char b;
  EXPECT_EQ(stream(encoder).read(&b, 1), 0u);
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  EXPECT_FALSE(stream(encoder).eos());
  ScriptValue decoder =
      new_compress_decoder(memory_with("\x01"
                                       "A"));
  EXPECT_EQ(stream(decoder).write("x", 1), 0u);
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  EXPECT_EQ(text(stream(decoder).get_s_all()), "A");
}

// After close, a decoder reads nothing and reports its end, although its input still held data.
TEST_F(CompressStreamTest, ClosedDecoderReadsNothing) {
  ScriptValue decoder =
      new_compress_decoder(memory_with("\x01"
                                       "A"));
  stream(decoder).close();
  char b;
  EXPECT_EQ(stream(decoder).read(&b, 1), 0u);
  EXPECT_TRUE(stream(decoder).eos());
}

TEST_F(CompressStreamTest, FiltersKeepTheirInnerStreamAlive) {
  ScriptValue decoder;
  ScriptValue encoder;
  ScriptValue out = new_memory_stream();
  {
    // The decoder's source memory stream has no other reference once this line ends. After the
    // full collection below it must still be readable, and out must still receive the encoder's
    // bytes.
    decoder = new_compress_decoder(memory_with("\x03hi"));
    encoder = new_compress_encoder(out);
  }
  full_gc();
  EXPECT_EQ(text(stream(decoder).get_s_all()), "hi");
  stream(encoder).write("zz", 2);
  stream(encoder).close();
  EXPECT_EQ(contents(out), "\x03zz");
}

}  // namespace
