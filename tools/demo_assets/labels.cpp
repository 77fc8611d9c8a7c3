// The texts and their lettering.
#include "tools/demo_assets/labels.h"

#include "tools/demo_assets/art.h"

namespace pitvane::demo_assets {

Canvas Label::picture() const {
  // Titles are shaded gold to orange from top to bottom, and other lines white to light blue.
  if (title) return label(text, scale, rgb(255, 236, 140), rgb(255, 140, 40));
  return label(text, scale, rgb(255, 255, 255), rgb(150, 200, 255));
}

const std::vector<Label>& demoLabels() {
  // Built once, on first use. Each name becomes the image file name and the motion name, and
  // textPreset takes entry 1 ("start") as the blinking prompt, so the order matters.
  static const std::vector<Label> labels = {
      {"logo", "PITVANE", 10, true},
      {"start", "Z: PLAY", 3, false},
      {"versus", "X: HOST   C: JOIN", 3, false},
      {"waiting", "WAITING FOR PLAYER 2", 3, false},
      {"linked", "BOTH PLAYERS HERE!  Z: START", 3, false},
      {"clear", "STAGE CLEAR!", 6, true},
      {"score", "SCORE", 3, false},
      {"stop_hosting", "X: STOP HOSTING", 3, false},
      {"joining", "JOINING...", 3, false},
      {"left", "THE OTHER PLAYER LEFT", 3, true},
      {"join_failed", "JOINING FAILED", 3, true},
      {"host_failed", "HOSTING FAILED", 3, true},
  };
  return labels;
}

}  // namespace pitvane::demo_assets
