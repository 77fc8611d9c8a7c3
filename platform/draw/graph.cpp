#include "platform/draw/graph.h"

#include <unordered_map>

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/draw/graph_store.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

struct GraphTable {
  std::unordered_map<int, detail::GraphView> graphs;
  int nextHandle = 1;  // handles are never reused, so a stale one stays invalid
};

GraphTable& table() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static GraphTable& t = *new GraphTable;
  return t;
}

int add(detail::GraphView view) {
  auto& t = table();
  int handle = t.nextHandle++;
  t.graphs.emplace(handle, std::move(view));
  return handle;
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
}  // namespace detail

int loadGraphFromMemory(const void* data, int size, const char* name) {
  auto image = std::make_shared<Image>();
  std::string why;
  if (!data || size <= 0) why = "no data";
  if (why.empty() && decodeImage(static_cast<const uint8_t*>(data), static_cast<size_t>(size), *image, why)) {
    return add({image, 0, 0, image->width, image->height});
  }
  return detail::fail(-1, std::string("graph load: ") + (name ? name : "") + ": " + why);
}

int loadGraph(const char* path) {
  if (!path) return detail::fail(-1, "graph load: no path");
  auto bytes = readWholeFile(path);
  if (!bytes) return detail::fail(-1, "graph load: " + lastError());
  return loadGraphFromMemory(bytes->data(), static_cast<int>(bytes->size()), toNativePath(path).c_str());
}

int deriveGraph(int x, int y, int width, int height, int source) {
  detail::GraphView src;
  if (!detail::findGraph(source, src)) {
    return detail::fail(-1, "derive graph: unknown graph " + std::to_string(source));
  }
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > src.width || y + height > src.height) {
    return detail::fail(-1, "derive graph: rectangle (" + std::to_string(x) + ", " + std::to_string(y) +
                                ", " + std::to_string(width) + ", " + std::to_string(height) +
                                ") leaves graph " + std::to_string(source));
  }
  return add({src.image, src.x + x, src.y + y, width, height});
}

int makeGraph(int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    return detail::fail(-1, "make graph: bad size " + std::to_string(width) + " x " + std::to_string(height));
  }
  auto image = std::make_shared<Image>();
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  return add({image, 0, 0, width, height});
}

int getGraphSize(int graph, int* width, int* height) {
  detail::GraphView g;
  if (!detail::findGraph(graph, g)) return detail::fail(-1, "graph size: unknown graph " + std::to_string(graph));
  if (width) *width = g.width;
  if (height) *height = g.height;
  return 0;
}

int deleteGraph(int graph) {
  return table().graphs.erase(graph) ? 0 : detail::fail(-1, "delete graph: unknown graph " + std::to_string(graph));
}

int deleteSharingGraph(int graph) {
  detail::GraphView g;
  if (!detail::findGraph(graph, g)) {
    return detail::fail(-1, "delete graph: unknown graph " + std::to_string(graph));
  }
  std::erase_if(table().graphs, [&](const auto& entry) { return entry.second.image == g.image; });
  return 0;
}

void deleteAllGraphs() { table().graphs.clear(); }

int graphCount() { return static_cast<int>(table().graphs.size()); }

}  // namespace pitvane::platform
