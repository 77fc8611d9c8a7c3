// The window and the frame: start-up settings, initialisation, the message
// pump, clearing and presenting the back screen.
//
// Geometry: the game draws into a back screen of the graph-mode size. In a
// window, the window has exactly that size and shows the whole back screen.
// In full screen, the display area rectangle of the back screen (for example
// (0, 0)-(800, 450), or (0, -75)-(800, 525) for a letter-boxed view) is scaled
// onto the whole display keeping its shape; what lies outside the back screen
// shows black, and the bars left by a display of another shape are black.
#pragma once
#include <cstdint>

namespace pitvane::platform {

// ---- Settings taken before init() (later calls change nothing until the next init) ----

// Window icon by resource number. Resource 101 is the icon built into the
// layer; other numbers leave SDL's default icon.
void setWindowIconResource(int resourceId);
// Window title in Shift_JIS; also changes an open window's title.
void setWindowTitle(const char* sjisTitle);
// The back-screen rectangle shown on the whole display in full screen.
void setFullScreenDisplayArea(int x1, int y1, int x2, int y2);
// Back-screen size; colour depth must be 32 (or 0 for the default) and the
// refresh rate is only a wish (60 Hz pacing comes from present()). 0 or -1.
int setGraphMode(int width, int height, int colourBits, int refreshRate);
// true: a fixed-size window; false: full screen on the desktop's resolution.
void setWindowMode(bool windowed);

// The start-up flags. The layer writes no log file whatever the first says;
// the second makes present() wait for the vertical blank; the application
// always keeps running when its window is inactive; resizable(false), the
// default, keeps the window at its size; the floating-point precision flag is
// meaningless on x86-64 (SSE arithmetic) and several instances may always run.
void setLogOutput(bool on);
void setWaitVSync(bool on);
void setRunWhenInactive(bool on);
void setWindowResizable(bool on);
void setKeepFpuPrecision(bool on);
void setAllowMultipleInstances(bool on);

// ---- Life cycle ----

// Opens the window, renderer, audio device and input. 0, or -1 when no window
// can be made (lastError says why). Audio that cannot open leaves the layer
// working without sound.
int init();
// Closes everything and frees all graphs, sounds, open files and archives.
void shutdown();
bool isInitialised();

// Handles pending window messages. 0 normally; -1 once the window has been
// closed (or before init), and from then on until shutdown.
int processMessages();

// ---- Frame ----

int setDrawScreenBack();  // the back screen is the only draw target: always 0
void setBackgroundColour(int red, int green, int blue);
// Draw area (clip) x1 <= x < x2, y1 <= y < y2, clamped to the screen.
int setDrawArea(int x1, int y1, int x2, int y2);
// Fills the draw area with the background colour.
int clearDrawScreen();
// Shows the back screen. With the vertical-sync flag it waits for the next
// vertical blank; a renderer that cannot wait (software, headless) is paced
// to 60 frames per second instead. 0, or -1 before init.
int present();

// ---- Reading the back screen (tests, screenshots) ----

// The pixels (0xAARRGGBB, row-major) and size, or null before init.
const uint32_t* backScreenPixels(int* width, int* height);
// One pixel, or 0 outside the screen.
uint32_t backScreenPixel(int x, int y);

}  // namespace pitvane::platform
