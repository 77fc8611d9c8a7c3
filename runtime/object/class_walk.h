// Walks over a class's bases, depth first, latest base first, each class
// once. The bases form a graph as deep as a script makes it (a loop can
// chain a hundred thousand classes) and as wide as it makes it (a chain of
// diamonds reaches its first class along 2^n paths), so the walks keep
// their own stack instead of nesting native calls, and skip a class they
// have met: everything below it was walked the first time. A chain of
// single bases needs neither stack nor record of what was met.
#pragma once
#include <cstddef>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "runtime/object/class.h"

namespace class_walk {
// A class whose bases are being walked, and the next of them to enter.
struct Step {
  Class* klass;
  Class* const* next;
};

// The steps still to finish; the first levels need no allocation.
class StepStack {
 public:
  bool empty() const { return depth_ == 0; }
  void push(const Step& step) {
    if (depth_ < NEAR)
      near_[depth_] = step;
    else
      far_.push_back(step);
    ++depth_;
  }
  Step pop() {
    --depth_;
    if (depth_ < NEAR) return near_[depth_];
    Step step = far_.back();
    far_.pop_back();
    return step;
  }

 private:
  static constexpr std::size_t NEAR = 8;
  Step near_[NEAR];
  std::vector<Step> far_;
  std::size_t depth_ = 0;
};

// The classes met since the walk first reached a class with several bases.
// Before that it followed one chain, which nothing reaches twice.
class MetClasses {
 public:
  // True the first time `c` comes.
  bool first_meeting(Class* c) {
    if (!far_) {
      for (std::size_t i = 0; i < count_; ++i)
        if (near_[i] == c) return false;
      if (count_ < NEAR) {
        near_[count_++] = c;
        return true;
      }
      far_.emplace(near_, near_ + NEAR);
    }
    return far_->insert(c).second;
  }

 private:
  static constexpr std::size_t NEAR = 16;
  Class* near_[NEAR];
  std::size_t count_ = 0;
  std::optional<std::unordered_set<Class*>> far_;
};

struct NoLeave {
  void operator()(Class*) const {}
};
}  // namespace class_walk

// The one walk under the others: `enter` on each ancestor of `root` (root
// excluded) before its bases, `leave` on each class (root included) after
// them. The first class for which `enter` returns true ends the walk and is
// returned; null when none does. Skipping a class met before keeps the
// order of first meetings of a walk that took every path. Out of line, and
// the wrappers below inline, so that a lookup in a class without bases pays
// one test.
template <class Enter, class Leave = class_walk::NoLeave>
[[gnu::noinline]] Class* walk_bases(Class* root, Enter enter, Leave leave = {}) {
  using namespace class_walk;
  constexpr bool leaves = !std::is_same_v<Leave, NoLeave>;
  if constexpr (!leaves) {
    // Down a chain of single bases, as far as it goes, at the cost of a
    // loop: the common shape, and one nothing reaches twice.
    while (root->bases[0] && !root->bases[1]) {
      root = root->bases[0];
      if (enter(root)) return root;
    }
    if (!root->bases[0]) return nullptr;
  }
  StepStack unfinished;
  MetClasses met;
  bool branched = false;
  Step at{root, root->bases};
  for (;;) {
    if (!*at.next) {
      if constexpr (leaves) leave(at.klass);
      if (unfinished.empty()) return nullptr;
      at = unfinished.pop();
      continue;
    }
    branched = branched || at.next[1];
    Class* c = *at.next++;
    if (branched && !met.first_meeting(c)) continue;
    if (enter(c)) return c;
    // Without `leave`, a finished list has nothing left to do.
    if (leaves || *at.next) unfinished.push(at);
    at = {c, c->bases};
  }
}

// The first ancestor of `root` (root itself excluded) for which `visit`
// returns true, each base before its own bases and those before the next
// base; null when none does.
template <class Visit>
[[gnu::always_inline]] inline Class* find_ancestor(Class* root, Visit&& visit) {
  if (!*root->bases) return nullptr;  // most classes: no walk to set up
  return walk_bases(root, visit);
}

// Calls `visit` on every ancestor of `root` and then on root, each class
// after all of its bases (in their order): the order in which instance
// scopes are laid out.
template <class Visit>
[[gnu::always_inline]] inline void for_each_class_bases_first(Class* root, Visit&& visit) {
  if (!*root->bases) {
    visit(root);
    return;
  }
  walk_bases(
      root, [](Class*) { return false; }, visit);
}
