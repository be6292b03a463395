// QV_SDL: the game's one connection to SDL 1.2 for the screen, the clock and
// the input events. Free routines and module state, no class.
//
// All drawing happens on the "drawing target": BackImage when a back surface
// is in use, ScreenImage otherwise. Flip copies the back surface to the screen
// once per frame and paces the frames by sleeping.
//
// Scaling: with a back surface, the window shows the picture enlarged by a
// whole factor with sharp pixels (each pixel a square block), and full screen
// uses the desktop's own resolution with the picture at the largest whole
// factor, centred on black (never a mode change). The layer does the
// enlarging itself in Flip, so SDL only ever presents a picture at 1:1.
//
// Game controllers act as keys, so every screen gets them: the d-pad and the
// left stick as the arrow keys, A as Return, B as Escape, Start as F12 and
// Back as F10.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TImage;
class TMemoryStream;

// Flag bits for InitVideo besides SDL's own (SDL_FULLSCREEN is bit 31).
constexpr uint32_t VIDEO_2X2 = 0x08000000;          // every back-surface pixel shows as 2 x 2 (removed before SDL)
constexpr uint32_t VIDEO_BACKSURFACE = 0x04000000;  // draw on an off-screen back surface

// An event handler sees every event before the layer does. P2x2 tells it that
// 2x2 mode is on (mouse coordinates are then twice the drawing-target ones).
// Returning true means "handled": no further handler and no processing here.
using TEventHandlerProc = std::function<bool(SDL_Event* Event, bool P2x2)>;
using TEventHandlers = std::vector<TEventHandlerProc>;

// --- module state ---------------------------------------------------------
extern SDL_Surface* ScreenSurface;  // from SDL_SetVideoMode
extern SDL_Surface* BackSurface;    // off-screen back surface (back surface in use only)
extern TImage* ScreenImage;         // wraps ScreenSurface (does not free it)
extern TImage* BackImage;           // owns BackSurface
extern bool BackSurfaceInUse;
extern bool Mode2x2;
extern uint32_t ScreenWidth, ScreenHeight;  // size of the drawing target
extern uint32_t ScreenBPP;

extern uint32_t FrameTime;       // frame period in ms; 25 until SetFrameRate
extern uint32_t NextFrameTick;   // tick at which the current frame period ends
extern uint32_t FramesFlipped;   // Flip calls since the last Initialize
extern uint32_t SpareTimeTotal;  // ms left in the frames when Flip began, summed

// Frame pacing: when false, Flip never sleeps (tests switch it off).
extern bool FramePacing;
// The clock and the sleep that pacing uses; SDL_GetTicks and SDL_Delay unless
// a test puts its own clock in.
extern uint32_t (*VideoGetTicks)();
extern void (*VideoDelay)(uint32_t ms);
// How a fatal video error (code 1) or a closed window (code 2) ends the
// program; std::exit unless the program or a test puts its own routine in.
extern void (*VideoHalt)(int exitCode);

constexpr int KEY_STATE_COUNT = 512;
constexpr int KEY_BUFFER_SLOTS = 255;  // one slot stays free: at most 254 characters
constexpr uint8_t NO_KEY = 255;        // ReadKey's answer for an empty buffer
extern uint8_t KeyStates[KEY_STATE_COUNT];  // 1 while the key with that SDLK value is down
extern uint8_t KeyBuffer[KEY_BUFFER_SLOTS];
extern uint8_t KeyWriteIndex, KeyReadIndex;

extern uint16_t MouseX, MouseY;  // in drawing-target pixels
extern bool MouseDown;           // between a button press and the next release

extern SDL_Event CurrentEvent;
extern TEventHandlers EventHandlers;

// Taps: a key's entry is set when the key goes down (TAP_KEYBOARD for the
// keyboard, TAP_PAD for a game controller) and stays set after the key is
// released, until it is taken (TakeKeyTap) or the key states are cleared.
// So a key pressed and released between two looks at the keys is not lost.
constexpr uint8_t TAP_KEYBOARD = 1, TAP_PAD = 2;
extern uint8_t KeyTaps[KEY_STATE_COUNT];
// Non-zero while a game controller holds the key (one bit per part of the
// controller: buttons, hat, stick).
extern uint8_t PadHeld[KEY_STATE_COUNT];
// Held now, or tapped since its tap was last taken.
inline bool KeyHeldOrTapped(int key) { return KeyStates[key] != 0 || KeyTaps[key] != 0; }
// The key's tap bits; the tap is gone afterwards.
uint8_t TakeKeyTap(int key);

// Window scale. ScaleRequest (SCALE_AUTO, else 1..MAX_WINDOW_SCALE; 1 until
// the program asks for another) is read by Initialize; the layer then shows the picture at PictureScale with its
// top-left corner at (PictureX, PictureY) of ScreenSurface.
constexpr int MAX_WINDOW_SCALE = 4;
constexpr int SCALE_AUTO = 0;
extern int ScaleRequest;
extern int PictureScale;
extern int PictureX, PictureY;
extern bool FullScreenMode;
extern int DesktopWidth, DesktopHeight;  // as SDL reported it before the first mode was set
// The largest whole factor (1..MAX_WINDOW_SCALE) at which a window showing a
// width x height picture fits the desktop's usable area (the desktop less a
// band for the title bar and panels); 1 when the desktop is unknown.
int AutoWindowScale(int desktopWidth, int desktopHeight, int width, int height);
// The largest factor a window may have on this desktop: AutoWindowScale of
// the drawing target (640 x 480 before the first mode), MAX_WINDOW_SCALE
// while the desktop is unknown. A larger request is shown at this factor.
int WindowScaleLimit();
// The largest whole factor at which the picture fits the screen (at least 1).
int FullScreenScale(int screenWidth, int screenHeight, int width, int height);
// Changes the window's scale while the game runs (or SCALE_AUTO); in full
// screen the request is kept for the next windowed start. The window stays
// centred on the desktop, and no event on its way is lost to the change.
void SetWindowScale(int request);
// Where a window of that size lies centred on the desktop (never above or
// left of its top-left corner).
void CentredWindowPosition(int desktopWidth, int desktopHeight, int width, int height, int& x, int& y);

// --- the video driver -------------------------------------------------------
// With a display to show on and no driver chosen by the user, the game names
// SDL the display's own driver, so that SDL never falls back to one that shows
// nothing (a console framebuffer, an off-screen driver). The drivers to try,
// in order, for the environment's values (null or empty for unset): none when
// the user chose one (SDL_VIDEODRIVER) or no display is set; else "wayland"
// for WAYLAND_DISPLAY, then "x11" for DISPLAY (XWayland on a Wayland desktop).
std::vector<std::string> VideoDriverChoices(const char* userDriver, const char* display, const char* waylandDisplay);
// A window position mapped back to the drawing target, clamped to it.
void WindowToPicture(int& x, int& y);

// --- start and end of the module --------------------------------------------
void QV_SDLUnitStart();  // resets the module state
void QV_SDLUnitEnd();    // clears the handlers

// --- set-up and frame ---------------------------------------------------------
// Opens the mode (windowed first; full screen afterwards when asked). Ends the
// program with code 1 when SDL cannot start or the mode cannot be set.
void InitVideo(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags);
void Initialize(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags);
// Frees the images, quits SDL and writes the frame statistics.
void Finalize();
// Shows the finished frame, then waits for the end of the frame period.
void Flip();
// Flip for a frame that changed the drawing target at most inside the
// rectangle (x, y, width, height): only that part is compared with the
// picture shown, so a frame that drew nothing costs little more than its
// wait. The whole picture goes out when the window lost what it showed.
void FlipPart(int x, int y, int width, int height);
// Milliseconds left in the frame period; 0 (and a new period starts) when over.
uint32_t FrameTimeLeft();
void SetFrameRate(uint32_t framesPerSecond);
void SetCaption(const std::string& text);
// The surface everything draws on (BackImage or ScreenImage); may be null
// before InitVideo.
TImage* DrawingTarget();

// --- input ------------------------------------------------------------------
void PumpEvents();
// The oldest typed character; NO_KEY when none and wait is false.
uint8_t ReadKey(bool wait);
void ClearKeyBuffer();
void ClearKeyStates();
void AddEventHandler(TEventHandlerProc handler);
// Puts one character into the key buffer (the oldest is dropped when full).
void BufferKey(uint8_t c);

// --- drawing shortcuts on the drawing target --------------------------------
// Rectangles given by corners include both corners.
void DrawImage(int x, int y, const TImage* image);
void DrawImagePart(int x, int y, int x1, int y1, int x2, int y2, const TImage* image);
void DrawImageRect(int x, int y, int sourceX, int sourceY, int width, int height, const TImage* image);
void DrawImageFile(int x, int y, const std::string& fileName);
void GrabScreen(int x, int y, TImage* image);
void FillBox(int x1, int y1, int x2, int y2, uint8_t red, uint8_t green, uint8_t blue);
void FillBoxValue(int x1, int y1, int x2, int y2, uint32_t pixel);
void FillRectangle(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue);
void FrameRectangle(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue);
void HorizontalLine(int x1, int y, int x2, uint8_t red, uint8_t green, uint8_t blue);
void ClearScreen(uint8_t red, uint8_t green, uint8_t blue);

// A grey map of the image: 16-bit width, 16-bit height, then one grey byte
// (30 R + 59 G + 11 B) div 100 per pixel, row by row. The stream is left at
// its end. An image without a surface gives a 0 x 0 map.
std::unique_ptr<TMemoryStream> ImageToGreyMap(const TImage* image);

// Copies every source pixel to a 2 x 2 block of the destination; nothing when a
// surface is missing or the destination is too small.
void Zoom2x2(SDL_Surface* source, SDL_Surface* destination);
// The same for any whole factor, with the enlarged picture's top-left corner
// at (x, y) of the destination; nothing when it does not fit.
void ZoomBy(SDL_Surface* source, SDL_Surface* destination, int factor, int x, int y);
