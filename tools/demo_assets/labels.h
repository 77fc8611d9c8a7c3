// The demo's lines of text, each drawn once as an image of the text actor.
#pragma once
#include <string>
#include <vector>

#include "tools/demo_assets/canvas.h"

namespace pitvane::demo_assets {

struct Label {
  std::string name;  // the image "<name>.png" and the motion showing it
  std::string text;
  int scale;
  bool title;  // gold title lettering, else white and blue
  Canvas picture() const;
};

// In a fixed order; the second is the title's prompt.
const std::vector<Label>& demoLabels();

}  // namespace pitvane::demo_assets
