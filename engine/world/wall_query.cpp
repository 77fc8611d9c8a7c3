// The two wall queries of actor movement. The walls are sorted by their
// coordinate, and the answer is the first wall in scan order that lies
// strictly inside the box; so instead of scanning the whole list, a binary
// search skips the walls that lie before the box's near edge and the scan
// stops at its far edge. Both give the same wall as a scan from the start:
// every wall skipped fails the strict test on the coordinate.
#include <algorithm>

#include "engine/geometry.h"
#include "engine/world/map_geometry.h"

namespace pitvane::engine {

namespace {

// Walks the walls whose coordinate lies strictly between `low` and `high`,
// ascending or descending, and returns the coordinate of the first one that
// `overlaps` accepts.
template <class Wall, class Key, class Overlaps>
std::optional<double> firstInside(const std::vector<Wall>& walls, Key key, double low, double high, bool descending,
                                  Overlaps overlaps) {
  auto less = [&](const Wall& w, double v) { return key(w) < v; };
  auto greater = [&](double v, const Wall& w) { return v < key(w); };
  if (!descending) {
    for (auto it = std::upper_bound(walls.begin(), walls.end(), low, greater); it != walls.end(); ++it) {
      if (!(key(*it) < high)) break;
      if (overlaps(*it)) return key(*it);
    }
    return std::nullopt;
  }
  for (auto it = std::lower_bound(walls.begin(), walls.end(), high, less); it != walls.begin();) {
    --it;
    if (!(key(*it) > low)) break;
    if (overlaps(*it)) return key(*it);
  }
  return std::nullopt;
}

}  // namespace

// A box moving right meets the leftmost wall inside it, one moving left the
// rightmost; walls on the box's edges do not count.
std::optional<double> findWallX(const std::vector<VerticalWall>& walls, double left, double bottom, double right,
                                double top, bool leftward) {
  return firstInside(
      walls, [](const VerticalWall& w) { return w.x; }, left, right, leftward,
      [&](const VerticalWall& w) { return w.top < bottom && w.bottom > top; });
}

// A floor wall in the box wins over a slope, even a nearer one; slopes are
// only consulted moving down, so a jump passes up through them.
std::optional<double> findWallY(const std::vector<HorizontalWall>& walls, const std::vector<Slope>& slopes, double left,
                                double bottom, double right, double top, double x, bool upward) {
  auto wall = firstInside(
      walls, [](const HorizontalWall& w) { return w.y; }, top, bottom, upward,
      [&](const HorizontalWall& w) { return w.left < right && w.right > left; });
  if (wall || upward) return wall;
  for (const Slope& s : slopes)
    if (segmentHitsRect(s.x1, s.y1, s.x2, s.y2, left, top, right, bottom)) return (x - s.x1) * s.gradient + s.y1;
  return std::nullopt;
}

}  // namespace pitvane::engine
