#include "platform/draw/graph.h"

#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/error.h"
#include "platform/failed_loads.h"
#include "platform/files/file.h"
#include "platform/draw/graph_store.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

using detail::GraphView;
using detail::PixelGroup;

// A file that was decoded, kept while any graph shows its pixels unchanged,
// so that loading it again takes no more memory. Its bytes are kept to
// compare with exactly: two files are one image only when they are equal.
struct DecodedFile {
  std::vector<uint8_t> bytes;
  std::weak_ptr<Image> image;
};

struct GraphTable {
  std::unordered_map<int, GraphView> graphs;
  int nextHandle = 1;                                    // handles are never reused, so a stale one stays invalid
  std::unordered_multimap<size_t, DecodedFile> decoded;  // by a hash of the bytes
  uint64_t imageBytes = 0;  // pixels of every live image, and the file bytes kept beside them
  FailedLoads failed;       // files that did not decode, by name
};

GraphTable& table() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static GraphTable& t = *new GraphTable;
  return t;
}

// The group learns the handle after the table holds the graph, so that a
// failed insertion leaves the group as it was.
int add(GraphView view) {
  auto& t = table();
  int handle = t.nextHandle;
  PixelGroup& group = *view.group;
  if (group.handles.size() == group.handles.capacity()) group.handles.reserve(2 * group.handles.size() + 4);
  t.graphs.emplace(handle, std::move(view));
  ++t.nextHandle;
  group.handles.push_back(handle);
  ++group.live;
  return handle;
}

// A graph deleted alone leaves its handle in its group's list until the
// stale handles outnumber the live ones; then the list is compacted, so
// deriving and deleting graphs forever keeps the list in proportion. Handles
// are never reused, so one the table still holds is this group's.
void forgetOne(PixelGroup& group) {
  --group.live;
  if (group.handles.size() <= 2 * group.live + 64) return;
  const auto& graphs = table().graphs;
  std::erase_if(group.handles, [&](int handle) { return !graphs.contains(handle); });
}

uint64_t pixelBytes(int64_t width, int64_t height) { return uint64_t(width) * uint64_t(height) * 4; }

// The reason `bytes` more would take image memory past its bound, or "".
std::string memoryProblem(uint64_t bytes) {
  uint64_t live = table().imageBytes;
  if (bytes <= kMaxLiveImageBytes && live <= kMaxLiveImageBytes - bytes) return {};
  return "images would take more than " + std::to_string(kMaxLiveImageBytes >> 20) + " MiB (" +
         std::to_string(live >> 20) + " MiB held, " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB more)";
}

// Counts an image while it lives, with the bytes of its file when they are
// kept under `fileHash` (which go when it does).
std::shared_ptr<Image> counted(Image&& image, uint64_t keptFileBytes, size_t fileHash = 0) {
  uint64_t bytes = pixelBytes(image.width, image.height) + keptFileBytes;
  table().imageBytes += bytes;
  return std::shared_ptr<Image>(new Image(std::move(image)), [bytes, keptFileBytes, fileHash](Image* done) {
    auto& t = table();
    t.imageBytes -= bytes;
    if (keptFileBytes) {
      auto [from, to] = t.decoded.equal_range(fileHash);
      for (auto it = from; it != to;) it = it->second.image.expired() ? t.decoded.erase(it) : std::next(it);
    }
    delete done;
  });
}

int addGroup(std::shared_ptr<Image> image) {
  int width = image->width, height = image->height;
  auto group = std::make_shared<PixelGroup>();
  group->image = std::move(image);
  return add({std::move(group), 0, 0, width, height});
}

size_t hashOf(const std::vector<uint8_t>& bytes) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The live image decoded from exactly these bytes, if there is one.
std::shared_ptr<Image> alreadyDecoded(size_t hash, const std::vector<uint8_t>& bytes) {
  auto [from, to] = table().decoded.equal_range(hash);
  for (auto it = from; it != to; ++it)
    if (it->second.bytes == bytes) return it->second.image.lock();
  return nullptr;
}

// Decodes within the bounds: the image's own, and what all images may take
// (counting the file's bytes when they are to be kept beside it).
std::shared_ptr<Image> decode(const uint8_t* data, size_t size, uint64_t keptFileBytes, size_t fileHash,
                              LoadFailure& failure) {
  Image image;
  auto admit = [&](int width, int height) { return memoryProblem(pixelBytes(width, height) + keptFileBytes); };
  if (!decodeImage(data, size, image, failure, admit)) return nullptr;
  return counted(std::move(image), keptFileBytes, fileHash);
}

int failLoad(const char* name, const std::string& why) {
  return detail::fail(-1, std::string("graph load: ") + (name ? name : "") + ": " + why);
}

// A failed allocation while making a graph is that graph's failure, never an
// exception for the caller: the engine makes graphs from game data.
template <class Make>
int orOutOfMemory(const std::string& what, Make make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    return detail::fail(-1, what + ": out of memory");
  }
}

}  // namespace

namespace detail {
bool findGraph(int handle, GraphView& out) {
  auto& t = table();
  auto it = t.graphs.find(handle);
  if (it == t.graphs.end()) return false;
  out = it->second;
  return true;
}

// The other groups that share the image keep it as the file decoded it; a
// group that has it alone writes in place, and the image stops standing for
// its file.
bool writableGraph(int handle, GraphView& out, const char* what) {
  auto& t = table();
  auto it = t.graphs.find(handle);
  if (it == t.graphs.end()) {
    fail(-1, std::string(what) + ": unknown graph " + std::to_string(handle));
    return false;
  }
  PixelGroup& group = *it->second.group;
  if (group.image.use_count() > 1) {
    std::string problem = memoryProblem(pixelBytes(group.image->width, group.image->height));
    if (!problem.empty()) {
      fail(-1, std::string(what) + ": graph " + std::to_string(handle) + ": " + problem);
      return false;
    }
    int copied = orOutOfMemory(std::string(what) + ": graph " + std::to_string(handle), [&] {
      Image copy = *group.image;
      group.image = counted(std::move(copy), 0);
      return 0;
    });
    if (copied != 0) return false;
  } else {
    std::erase_if(t.decoded, [&](const auto& entry) {
      return !entry.second.image.owner_before(group.image) && !group.image.owner_before(entry.second.image);
    });
  }
  out = it->second;
  return true;
}
}  // namespace detail

int loadGraphFromMemory(const void* data, int size, const char* name) {
  if (!data || size <= 0) return failLoad(name, "no data");
  return orOutOfMemory(std::string("graph load: ") + (name ? name : ""), [&] {
    LoadFailure failure;
    auto image = decode(static_cast<const uint8_t*>(data), static_cast<size_t>(size), 0, 0, failure);
    return image ? addGroup(std::move(image)) : failLoad(name, failure.why);
  });
}

// Loading a file whose exact bytes already show in a live graph shares the
// decoded image: the same picture named by several layers or lists costs
// its memory once. Each load still makes a group of its own (see
// deleteSharingGraph and writableGraph). A file that did not decode fails
// again at once while it keeps its name and size (FailedLoads), unless it
// failed only for want of room.
int loadGraph(const char* path) {
  if (!path) return detail::fail(-1, "graph load: no path");
  std::string name = toNativePath(path);
  auto& t = table();
  if (t.failed.named(name))
    if (const std::string* earlier = t.failed.again(name, fileSize(path))) return detail::fail(-1, *earlier);
  auto bytes = readWholeFile(path);
  if (!bytes) return detail::fail(-1, "graph load: " + lastError());
  if (bytes->empty()) return failLoad(name.c_str(), "no data");
  return orOutOfMemory("graph load: " + name, [&] {
    size_t hash = hashOf(*bytes);
    if (auto shared = alreadyDecoded(hash, *bytes)) return addGroup(std::move(shared));
    LoadFailure failure;
    auto image = decode(bytes->data(), bytes->size(), bytes->size(), hash, failure);
    if (!image) {
      int failed = failLoad(name.c_str(), failure.why);
      if (!failure.forNow) t.failed.remember(name, int64_t(bytes->size()), 0, lastError());
      return failed;
    }
    t.failed.forget(name);
    t.decoded.emplace(hash, DecodedFile{std::move(*bytes), image});
    return addGroup(std::move(image));
  });
}

// Positions and sizes come from scripts and files: they are compared in
// 64-bit arithmetic, where no sum of two ints wraps.
int deriveGraph(int x, int y, int width, int height, int source) {
  GraphView src;
  if (!detail::findGraph(source, src)) {
    return detail::fail(-1, "derive graph: unknown graph " + std::to_string(source));
  }
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > src.width ||
      int64_t(y) + height > src.height) {
    return detail::fail(-1, "derive graph: rectangle (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                std::to_string(width) + ", " + std::to_string(height) + ") leaves graph " +
                                std::to_string(source));
  }
  return orOutOfMemory("derive graph", [&] { return add({src.group, src.x + x, src.y + y, width, height}); });
}

int makeGraph(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      int64_t(width) * height > kMaxImagePixels) {
    return detail::fail(-1, "make graph: bad size " + std::to_string(width) + " x " + std::to_string(height));
  }
  std::string problem = memoryProblem(pixelBytes(width, height));
  if (!problem.empty()) return detail::fail(-1, "make graph: " + problem);
  return orOutOfMemory("make graph", [&] {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    return addGroup(counted(std::move(image), 0));
  });
}

int getGraphSize(int graph, int* width, int* height) {
  GraphView g;
  if (!detail::findGraph(graph, g)) return detail::fail(-1, "graph size: unknown graph " + std::to_string(graph));
  if (width) *width = g.width;
  if (height) *height = g.height;
  return 0;
}

int deleteGraph(int graph) {
  auto& graphs = table().graphs;
  auto it = graphs.find(graph);
  if (it == graphs.end()) return detail::fail(-1, "delete graph: unknown graph " + std::to_string(graph));
  std::shared_ptr<PixelGroup> group = std::move(it->second.group);
  graphs.erase(it);
  forgetOne(*group);
  return 0;
}

// The graph's group: the load or made graph it comes from and every graph
// derived from that, but not other loads of the same file. Only the group's
// own handles are visited, so freeing many groups beside a large one costs
// their graphs, not the table's.
int deleteSharingGraph(int graph) {
  GraphView g;
  if (!detail::findGraph(graph, g)) {
    return detail::fail(-1, "delete graph: unknown graph " + std::to_string(graph));
  }
  auto& graphs = table().graphs;
  for (int handle : g.group->handles) graphs.erase(handle);
  g.group->handles.clear();
  g.group->live = 0;
  return 0;
}

void deleteAllGraphs() {
  auto& t = table();
  t.graphs.clear();
  t.decoded.clear();
  t.failed.clear();
}

int graphCount() { return static_cast<int>(table().graphs.size()); }

uint64_t imageMemory() { return table().imageBytes; }

}  // namespace pitvane::platform
