// The demo stage as a Tiled map (JSON, Tiled's object-style properties):
// a fixed sky and a parallax hill layer, ground and decoration tile layers,
// a collision grid, a hill of slopes as collision polylines, and the slimes
// placed in an object layer.
#pragma once
#include <string>

namespace pitvane::demo_assets {

constexpr int kStageColumns = 100;
constexpr int kStageRows = 15;
constexpr int kGroundRow = 12;  // the first solid row of the ground
constexpr int kGoalColumn = 95;

std::string stageMapJson();

}  // namespace pitvane::demo_assets
