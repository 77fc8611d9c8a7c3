// Graphs: images the engine draws, named by int handles. A derived graph is a
// rectangle of another graph's pixels (tiles of a tile sheet, animation
// cells); it shares them, so filtering into a graph changes what its
// relatives show. Handle 0 is never a graph (the map code uses 0 for "no
// tile"); -1 is the failure value.
#pragma once
#include <cstdint>

namespace pitvane::platform {

// All live images together take at most this much memory (their pixels, and
// the file bytes kept to recognise a file loaded again): a load or made graph
// that would go past it fails. Loading a file again while a graph still shows
// it shares its pixels and takes nothing more.
inline constexpr uint64_t kMaxLiveImageBytes = uint64_t(256) << 20;

// Loads an image file (PNG, JPEG or BMP, told apart by content) through the
// file layer, so from disk or from a data archive. -1 on failure, with a
// message naming the file in lastError(). Images are bounded in size
// (kMaxImageSide, kMaxImagePixels in image.h) and together (above).
int loadGraph(const char* path);

// The same for an image file already in memory; `name` labels messages.
int loadGraphFromMemory(const void* data, int size, const char* name = "image in memory");

// A graph showing the rectangle (x, y, width, height) of `source`'s pixels.
// -1 when the source is unknown or the rectangle leaves it.
int deriveGraph(int x, int y, int width, int height, int source);

// A new graph of the given size, every pixel transparent black.
int makeGraph(int width, int height);

// 0 and the size, or -1 for an unknown handle.
int getGraphSize(int graph, int* width, int* height);

// Deletes one graph; graphs derived from it keep their pixels. 0 or -1.
int deleteGraph(int graph);

// Deletes a graph and every graph that shares its pixels (derived from it,
// or from which it was derived), but not other loads of the same file. 0 or -1.
int deleteSharingGraph(int graph);

// Deletes every graph (shut-down).
void deleteAllGraphs();

// Number of live graphs (for leak checks in tests and tools).
int graphCount();

// Bytes that live images take now, as counted against kMaxLiveImageBytes.
uint64_t imageMemory();

}  // namespace pitvane::platform
