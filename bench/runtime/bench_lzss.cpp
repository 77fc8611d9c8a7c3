// LZSS compress and decompress throughput on text-like and random data, with
// zlib at level 1 on the same data as a reference point, and the throughput
// of reading a file through FileStream.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runtime/io/file_stream.h"
#include "runtime/io/lzss_decoder.h"
#include "runtime/io/lzss_encoder.h"
#include "runtime/bind/runtime_start.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Each sample is 1 << 20 = 1048576 bytes. FileFixture writes one TEXT sample 8 times to make its 8
// MB file.
constexpr std::size_t SAMPLE_SIZE = 1 << 20;

// The values match the registered arguments. sample() handles RANDOM and REPETITIVE explicitly and
// treats any other value as TEXT.
enum Sample { RANDOM = 0, TEXT = 1, REPETITIVE = 2 };

// Uniformly random bytes, word-like text with a script's punctuation, or
// very repetitive text: a few source lines over and over, indented by runs
// of spaces, where every comparison of the match finder runs its whole
// length.
Bytes sample(int64_t kind) {
  // The seed is fixed, so every call with the same kind returns the same bytes, and LZSS and zlib
  // see identical input.
  std::mt19937 random(2024);
  Bytes out(SAMPLE_SIZE);
  if (kind == RANDOM) {
    for (auto& b : out) b = static_cast<uint8_t>(random());
    return out;
  }
  if (kind == REPETITIVE) {
    static const char* lines[] = {"    value = value + 1;\n", "        if (value > limit) return value;\n",
                                  "    stream.put_s(\"the same line of text\");\n", "\n"};
    std::size_t i = 0;
    // The lines repeat in the order 0, 1, 2, 3. The inner loop stops in the middle of a line when
    // i reaches the sample size, so the last line may be cut short.
    for (int n = 0; i < out.size(); ++n)
      for (const char* c = lines[n % 4]; *c && i < out.size(); ++c) out[i++] = static_cast<uint8_t>(*c);
    return out;
  }
  static const char* words[] = {"local ", "value ", "= ",      "stream", ".get_s ",    "(",   ") ",  "{\n",
                                "}\n",    "if ",    "return ", "self",   ".position ", "+ 1", ";\n", "class "};
  std::size_t i = 0;
  while (i < out.size())
    for (const char* w = words[random() % 16]; *w && i < out.size(); ++w) out[i++] = static_cast<uint8_t>(*w);
  return out;
}

// Collects everything the encoder emits, in order, into bytes.
struct VectorSink : lzss::ByteSink {
  Bytes bytes;
  void put(const uint8_t* data, std::size_t count) override { bytes.insert(bytes.end(), data, data + count); }
};

// data must be set before the first take and must outlive the source. take returns fewer bytes
// than asked near the end, and 0 once at reaches the size of the data.
struct SpanSource : lzss::ByteSource {
  const Bytes* data;
  std::size_t at = 0;
  std::size_t take(uint8_t* out, std::size_t count) override {
    // at only grows by n, which is at most the bytes left, so data->size() - at never wraps.
    std::size_t n = std::min(count, data->size() - at);
    std::copy_n(data->begin() + static_cast<std::ptrdiff_t>(at), n, out);
    at += n;
    return n;
  }
};

// The reserve covers the input plus an eighth plus 16 bytes; for a 1048576-byte sample that is
// 1179664 bytes. finish is called after the last write and before the sink's bytes are moved out.
Bytes lzss_compress(const Bytes& input) {
  VectorSink sink;
  sink.bytes.reserve(input.size() + input.size() / 8 + 16);
  auto encoder = std::make_unique<LzssEncoder>(sink);
  encoder->write(input.data(), input.size());
  encoder->finish();
  return std::move(sink.bytes);
}

// out must already have the plain length, because read is asked for exactly out.size() bytes.
void lzss_decompress(const Bytes& packed, Bytes& out) {
  SpanSource source;
  source.data = &packed;
  auto decoder = std::make_unique<LzssDecoder>(source);
  benchmark::DoNotOptimize(decoder->read(out.data(), out.size()));
}

Bytes zlib_compress(const Bytes& input) {
  // compressBound gives the worst-case output size. compress2 at level 1 overwrites size with the
  // bytes it actually wrote, and resize trims the buffer to that length.
  uLongf size = compressBound(input.size());
  Bytes out(size);
  compress2(out.data(), &size, input.data(), input.size(), 1);
  out.resize(size);
  return out;
}

void zlib_decompress(const Bytes& packed, Bytes& out) {
  // uncompress receives the capacity of out in size. out is allocated at the sample's length, so
  // the whole sample fits.
  uLongf size = out.size();
  uncompress(out.data(), &size, packed.data(), packed.size());
}

// Throughput counts plain bytes for both compression and decompression. ratio is packed over
// plain; for example, 262144 packed bytes of 1048576 give 0.25, and a value above 1 means the data
// grew.
void report(benchmark::State& state, std::size_t plain, std::size_t packed) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(plain);
}

using Compress = Bytes (*)(const Bytes&);
using Decompress = void (*)(const Bytes& packed, Bytes& out);

// LZSS and zlib go through the same loops on the same samples, so that their
// numbers compare.
void run_compress(benchmark::State& state, Compress compress) {
  // packed keeps the output size of the last iteration, and that is the figure report uses.
  Bytes input = sample(state.range(0));
  std::size_t packed = 0;
  for (auto _ : state) {
    Bytes out = compress(input);
    packed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  report(state, input.size(), packed);
}

void run_decompress(benchmark::State& state, Compress compress, Decompress decompress) {
  // Compression runs once, outside timing, and out is reused across iterations, so only
  // decompression is timed.
  Bytes input = sample(state.range(0));
  Bytes packed = compress(input);
  Bytes out(input.size());
  for (auto _ : state) {
    decompress(packed, out);
    benchmark::DoNotOptimize(out.data());
  }
  // The comparison runs after the loop, so it checks only the output of the final iteration.
  if (out != input) state.SkipWithError("decompressed data differs");
  report(state, input.size(), packed.size());
}

void BM_LzssCompress(benchmark::State& state) { run_compress(state, lzss_compress); }
void BM_LzssDecompress(benchmark::State& state) { run_decompress(state, lzss_compress, lzss_decompress); }
void BM_Zlib1Compress(benchmark::State& state) { run_compress(state, zlib_compress); }
void BM_Zlib1Decompress(benchmark::State& state) { run_decompress(state, zlib_compress, zlib_decompress); }

// A runtime with the real file system and an 8 MB file in a scratch folder.
class FileFixture {
 public:
  // 8 << 20 = 8388608 bytes, which is exactly 8 samples.
  static constexpr std::size_t FILE_SIZE = 8 << 20;
  FileFixture() {
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer. On failure it returns
    // null, root_ stays empty and ready() reports false.
    std::string pattern = (std::filesystem::temp_directory_path() / "pitvane-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    Bytes data = sample(TEXT);
    std::ofstream out(path(), std::ios::binary);
    // FILE_SIZE / data.size() is 8, so the file holds eight copies of the TEXT sample.
    for (std::size_t i = 0; i < FILE_SIZE / data.size(); ++i)
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The runtime starts only after the file is written and closed, with files_ as its file
    // system.
    PlatformSetting setting;
    setting.filesystem_lib = &files_;
    start_runtime(setting);
  }
  ~FileFixture() {
    stop_runtime();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  bool ready() const { return !root_.empty(); }
  std::string path() const { return root_ + "/data.bin"; }

 private:
  xylo::WinFilesystemLib files_;
  std::string root_;
};

void BM_FileStreamReadBlocks(benchmark::State& state) {
  FileFixture fixture;
  // Returning SkipWithError ends the benchmark before the timed loop when no scratch folder was
  // made.
  if (!fixture.ready()) return state.SkipWithError("no scratch folder");
  std::vector<char> block(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Each iteration opens the file anew and reads until read returns 0, so every pass covers the
    // whole file.
    ScriptValue file = new_file_stream(fixture.path().c_str(), "r");
    Stream& stream = *as_stream(file);
    std::size_t total = 0;
    while (std::size_t got = stream.read(block.data(), block.size())) total += got;
    benchmark::DoNotOptimize(total);
  }
  // The byte count assumes the full 8 MB file is read in every iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileFixture::FILE_SIZE));
}

void BM_FileStreamGetSAll(benchmark::State& state) {
  FileFixture fixture;
  if (!fixture.ready()) return state.SkipWithError("no scratch folder");
  for (auto _ : state) {
    ScriptValue file = new_file_stream(fixture.path().c_str(), "r");
    ScriptValue text = as_stream(file)->get_s_all();
    benchmark::DoNotOptimize(text.payload);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileFixture::FILE_SIZE));
}

}  // namespace

// Argument 1: text-like data; 0: random bytes; 2: very repetitive text.
BENCHMARK(BM_LzssCompress)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecompress)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1Compress)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib1Decompress)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
// Argument: the read size in bytes.
BENCHMARK(BM_FileStreamReadBlocks)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileStreamGetSAll)->Unit(benchmark::kMillisecond);
