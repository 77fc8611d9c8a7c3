// The LZSS codecs on their own: the format's worked examples, round trips of
// many sizes and kinds of data, and independence from how data is split.
#include <gtest/gtest.h>

#include <cstring>

#include "lzss_fixture.h"

namespace {

struct Example {
  const char* name;
  Bytes plain;
  Bytes compressed;
};

std::vector<Example> examples() {
  return {
      {"empty", {}, {}},
      {"one literal", {0x41}, {0x01, 0x41}},
      {"twenty zeros", Bytes(20, 0), {0x06, 0xDC, 0xFF, 0x00, 0x00}},
      {"abc four times",
       Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'},
       {0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6}},
  };
}

TEST(Lzss, WorkedExamplesEncode) {
  for (const auto& e : examples()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(lzss_compress(e.plain), e.compressed);
    EXPECT_EQ(lzss_compress(e.plain, 1), e.compressed);
  }
}

TEST(Lzss, WorkedExamplesDecode) {
  for (const auto& e : examples()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(lzss_decompress(e.compressed), e.plain);
    EXPECT_EQ(lzss_decompress(e.compressed, 1), e.plain);
  }
}

// A match item reads positions as it writes them, so a match may copy bytes
// it has just produced: position 4078 is where coding starts.
TEST(Lzss, OverlappingMatchRepeatsItsOwnOutput) {
  Bytes compressed = {0x01, 'x', 0xEE, 0xFF};  // literal x, then 18 from 4078
  EXPECT_EQ(lzss_decompress(compressed), Bytes(19, 'x'));
}

TEST(Lzss, RoundTripsAcrossSizesKindsAndChunkings) {
  const std::size_t sizes[] = {0, 1, 2, 3, 17, 18, 19, 35, 4095, 4096, 4097, 4113, 10000, 100000};
  const SampleKind kinds[] = {SampleKind::random, SampleKind::text, SampleKind::zeros, SampleKind::pattern};
  const long write_chunks[] = {1, 17, 18, 4096, -300};
  for (SampleKind kind : kinds) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " size " << size);
      Bytes plain = lzss_sample(kind, size);
      Bytes whole = lzss_compress(plain);
      for (long chunk : write_chunks) {
        if (size > 10000 && chunk == 1 && kind != SampleKind::text) continue;  // covered by text
        EXPECT_EQ(lzss_compress(plain, chunk), whole) << "write chunk " << chunk;
      }
      EXPECT_EQ(lzss_decompress(whole), plain);
      EXPECT_EQ(lzss_decompress(whole, 1), plain);
      EXPECT_EQ(lzss_decompress(whole, -5000), plain);
      EXPECT_EQ(lzss_decompress(whole, 0, 1), plain) << "source giving one byte at a time";
    }
  }
}

TEST(Lzss, RepetitiveDataShrinks) {
  for (SampleKind kind : {SampleKind::text, SampleKind::zeros, SampleKind::pattern}) {
    Bytes plain = lzss_sample(kind, 100000);
    EXPECT_LT(lzss_compress(plain).size(), plain.size() / 2) << static_cast<int>(kind);
  }
  // Incompressible data costs one flag byte per eight literals at most.
  Bytes noise = lzss_sample(SampleKind::random, 80000);
  EXPECT_LE(lzss_compress(noise).size(), noise.size() + noise.size() / 8 + 1);
}

TEST(Lzss, GroupsAreWrittenOneCallEach) {
  VectorSink sink;
  auto encoder = std::make_unique<LzssEncoder>(sink);
  Bytes plain = lzss_sample(SampleKind::random, 64);  // 64 literals: 8 full groups
  encoder->write(plain.data(), plain.size());
  encoder->finish();
  EXPECT_EQ(sink.groups, 8);
  EXPECT_EQ(sink.bytes.size(), 72u);
}

TEST(Lzss, FinishIsFinal) {
  VectorSink sink;
  auto encoder = std::make_unique<LzssEncoder>(sink);
  encoder->finish();
  EXPECT_TRUE(sink.bytes.empty()) << "an encoder given nothing writes nothing";
  encoder->finish();
  uint8_t byte = 'q';
  encoder->write(&byte, 1);
  encoder->finish();
  EXPECT_TRUE(sink.bytes.empty());
  EXPECT_TRUE(encoder->finished());
}

TEST(Lzss, DestroyingWithoutFinishLosesOnlyThePendingItems) {
  VectorSink sink;
  {
    auto encoder = std::make_unique<LzssEncoder>(sink);
    Bytes plain = lzss_sample(SampleKind::random, 100);
    encoder->write(plain.data(), plain.size());
  }
  EXPECT_EQ(sink.bytes.size() % 9, 0u) << "only whole groups of eight literals";
  EXPECT_GT(sink.bytes.size(), 0u);
}

// Whatever the cut, the decoder gives a prefix of the data and then ends.
TEST(Lzss, TruncatedDataDecodesAPrefix) {
  Bytes plain = lzss_sample(SampleKind::text, 3000);
  Bytes compressed = lzss_compress(plain);
  for (std::size_t cut = 0; cut <= compressed.size(); cut += 7) {
    Bytes part(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(cut));
    Bytes out = lzss_decompress(part, -64);
    ASSERT_LE(out.size(), plain.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin())) << "cut at " << cut;
  }
  // Cut right after a flag byte: the items before it come through.
  Bytes cut_after_flag = {0x03, 'h', 'i', 0x01};
  EXPECT_EQ(lzss_decompress(cut_after_flag), (Bytes{'h', 'i'}));
  // Cut inside a match item: the half item is dropped.
  Bytes cut_in_match = {0x01, 'h', 0xEE};
  EXPECT_EQ(lzss_decompress(cut_in_match), (Bytes{'h'}));
}

// The same few source lines over and over, indented by runs of spaces: the
// input on which every comparison of the match finder runs the whole length.
Bytes repetitive_text(std::size_t size) {
  static const char* lines[] = {"    value = value + 1;\n", "        if (value > limit) return value;\n",
                                "    stream.put_s(\"the same line of text\");\n", "\n"};
  Bytes out;
  for (std::size_t i = 0; out.size() < size; ++i) {
    const char* line = lines[i % 4];
    out.insert(out.end(), line, line + std::strlen(line));
  }
  out.resize(size);
  return out;
}

uint64_t fnv1a(const Bytes& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// A megabyte of repetitive text codes to exactly the bytes it always has
// (its size and hash recorded from the encoder as first written), however
// the writes are split, and decodes back.
TEST(Lzss, RepetitiveMegabyteKeepsItsBytes) {
  Bytes plain = repetitive_text(1 << 20);
  Bytes compressed = lzss_compress(plain);
  EXPECT_EQ(compressed.size(), 123873u);
  EXPECT_EQ(fnv1a(compressed), 0x86fd077bbfe4fa15ull);
  EXPECT_EQ(lzss_compress(plain, -70000), compressed);
  EXPECT_EQ(lzss_decompress(compressed), plain);
}

TEST(Lzss, DecoderKnowsTheEndOnceTheLastByteIsOut) {
  Bytes plain = lzss_sample(SampleKind::pattern, 500);
  VectorSource source(lzss_compress(plain));
  auto decoder = std::make_unique<LzssDecoder>(source);
  Bytes out(plain.size());
  EXPECT_EQ(decoder->read(out.data(), 0), 0u);
  EXPECT_FALSE(decoder->ended());
  EXPECT_EQ(decoder->read(out.data(), out.size()), plain.size());
  EXPECT_EQ(out, plain);
  EXPECT_TRUE(decoder->ended());
  EXPECT_EQ(decoder->read(out.data(), 10), 0u);
}

}  // namespace
