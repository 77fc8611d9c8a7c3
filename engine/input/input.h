// The engine's input manager (placeholder until the input part lands: it
// only watches Esc).
#pragma once

class CInput {
 public:
  static CInput& instance();
  // Once per frame, before the camera and the scene: reads the devices; Esc
  // ends the process with exit code 0.
  void update();
};
