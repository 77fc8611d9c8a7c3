// Walks over a class's bases, depth first, latest base first. The bases
// form a graph as deep as a script makes it (a loop can chain a hundred
// thousand classes), so the walks keep their own stack instead of nesting
// native calls; a chain of single bases needs no stack at all.
#pragma once
#include <cstddef>
#include <vector>

#include "runtime/object/class.h"

// The first ancestor of `root` (root itself excluded) for which `visit`
// returns true, each base before its own bases and those before the next
// base; null when none does. A class reached along several paths is
// visited once per path.
template <class Visit>
Class* find_ancestor(Class* root, Visit&& visit) {
  if (!*root->bases) return nullptr;  // most classes: no stack to set up
  std::vector<Class* const*> later;   // the next sibling of each class entered
  Class* const* next = root->bases;
  for (;;) {
    if (!*next) {
      if (later.empty()) return nullptr;
      next = later.back();
      later.pop_back();
      continue;
    }
    Class* c = *next;
    if (visit(c)) return c;
    if (next[1]) later.push_back(next + 1);
    next = c->bases;
  }
}

// Calls `visit` on every ancestor of `root` and then on root, each class
// after all of its bases (in their order): the order in which instance
// scopes are laid out. The first few levels need no allocation.
template <class Visit>
void for_each_class_bases_first(Class* root, Visit&& visit) {
  if (!*root->bases) {
    visit(root);
    return;
  }
  struct Step {
    Class* klass;
    Class* const* next;
  };
  constexpr std::size_t INLINE = 8;
  Step near[INLINE];
  std::vector<Step> far;
  std::size_t depth = 0;
  auto at = [&](std::size_t i) -> Step& { return i < INLINE ? near[i] : far[i - INLINE]; };
  auto push = [&](Class* c) {
    if (depth < INLINE)
      near[depth] = {c, c->bases};
    else
      far.push_back({c, c->bases});
    ++depth;
  };
  push(root);
  while (depth > 0) {
    Step& top = at(depth - 1);
    if (*top.next) {
      Class* base = *top.next++;
      push(base);
      continue;
    }
    Class* done = top.klass;
    --depth;
    if (depth >= INLINE) far.pop_back();
    visit(done);
  }
}
