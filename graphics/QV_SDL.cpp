#include "QV_SDL.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Image.h"
#include "Logger.h"
#include "Stream.h"
#include "X11Window.h"

SDL_Surface* ScreenSurface = nullptr;
SDL_Surface* BackSurface = nullptr;
TImage* ScreenImage = nullptr;
TImage* BackImage = nullptr;
bool BackSurfaceInUse = false;
bool Mode2x2 = false;
uint32_t ScreenWidth = 0, ScreenHeight = 0;
uint32_t ScreenBPP = 0;

uint32_t FrameTime = 25;
uint32_t NextFrameTick = 0;
uint32_t FramesFlipped = 0;
uint32_t SpareTimeTotal = 0;

bool FramePacing = true;

namespace {
uint32_t SdlTicks() { return SDL_GetTicks(); }
void SdlDelay(uint32_t ms) { SDL_Delay(ms); }
[[noreturn]] void ExitProgram(int code) { std::exit(code); }
}  // namespace

uint32_t (*VideoGetTicks)() = SdlTicks;
void (*VideoDelay)(uint32_t) = SdlDelay;
void (*VideoHalt)(int) = ExitProgram;

uint8_t KeyStates[KEY_STATE_COUNT];
uint8_t KeyBuffer[KEY_BUFFER_SLOTS];
uint8_t KeyWriteIndex = 0, KeyReadIndex = 0;

uint16_t MouseX = 0, MouseY = 0;
bool MouseDown = false;

SDL_Event CurrentEvent;
TEventHandlers EventHandlers;

uint8_t KeyTaps[KEY_STATE_COUNT];
uint8_t PadHeld[KEY_STATE_COUNT];

int ScaleRequest = 1;
int PictureScale = 1;
int PictureX = 0, PictureY = 0;
bool FullScreenMode = false;
int DesktopWidth = 0, DesktopHeight = 0;

namespace {
const char* const kInit = "QV_SDL, Initialize";

// Ends the program; should a replaced halt routine return, the caller goes on.
void Halt(int code) { VideoHalt(code); }

uint8_t NextIndex(uint8_t i) { return static_cast<uint8_t>(i >= KEY_BUFFER_SLOTS - 1 ? 0 : i + 1); }

// Height kept free of the window for its title bar and the desktop's panels.
constexpr int DesktopBand = 64;
// The flags the screen mode was last set with (for a change of window scale).
uint32_t ModeFlags = 0;

// Which parts of a game controller hold each key now (not cleared with the
// key states, so a control still held after a clear does not act again).
uint8_t PadParts[KEY_STATE_COUNT];
constexpr uint8_t PadButtons = 1, PadHat = 2, PadStick = 4;
// The stick must be pushed past half way to count as a direction.
constexpr int StickDeadZone = 16384;

// Environment for SDL that must be in place before SDL_Init; a value the
// user has set stays. The renderer in software and the plain framebuffer
// keep presenting cheap on machines without a GPU (where an OpenGL renderer
// runs in software at many times the cost); the layer scales by itself, so
// SDL only ever copies pixels 1:1. Game controllers come as joysticks.
void PrepareSdlEnvironment() {
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
}

bool Unset(const char* value) { return !value || !*value; }

// The video driver SDL started with ("" when none). Under SDL 1.2 on SDL 2
// (sdl12-compat), SDL 2 itself is asked: the 1.2 call may say nothing even
// when a driver runs, and SDL_Init may report success with none running.
std::string CurrentVideoDriver() {
    using TGetDriver = const char* (*)();
    static TGetDriver getDriver = nullptr;
    if (!getDriver)
        if (void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD))
            getDriver = reinterpret_cast<TGetDriver>(dlsym(sdl2, "SDL_GetCurrentVideoDriver"));
    if (getDriver) {
        const char* name = getDriver();
        return name ? name : "";
    }
    char name[64] = "";
    if (!SDL_VideoDriverName(name, sizeof name)) return "";
    return name;
}

// Starts SDL's video on the display's own driver when the user chose none
// (VideoDriverChoices). A driver that fails is tried again after growing
// pauses, about 3 s in all (a display server busy enough to turn a client
// away); false after a logged message when none starts.
bool StartSdlVideo() {
    const char* user = std::getenv("SDL_VIDEODRIVER");
    const std::vector<std::string> drivers =
        VideoDriverChoices(user, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (drivers.empty()) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        Log->Error(std::string("Could not initialize SDL : ") + SDL_GetError(), kInit);
        return false;
    }
    std::string failures;
    for (const std::string& driver : drivers) {
        constexpr int Attempts = 6;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            if (attempt > 0) SDL_Delay(100u << (attempt - 1));  // 100, 200, 400, 800, 1600 ms
            // Named only while SDL starts: the user's environment stays as it was.
            setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
            const int result = SDL_Init(SDL_INIT_VIDEO);
            unsetenv("SDL_VIDEODRIVER");
            const std::string error = SDL_GetError();
            // Only the driver named may go on: not another, and not none.
            const std::string started = result == 0 ? CurrentVideoDriver() : std::string();
            if (result == 0 && started == driver) {
                if (failures.empty() && attempt == 0) return true;
                Log->Status("Video driver " + driver + " started at attempt " + std::to_string(attempt + 1), kInit);
                return true;
            }
            SDL_Quit();
            if (attempt == Attempts - 1)
                failures += (failures.empty() ? "" : "; ") + driver + ": " +
                            (result != 0        ? error
                             : started.empty() ? "no driver started" + (error.empty() ? "" : " (" + error + ")")
                                               : "driver " + started + " started instead");
        }
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string where = !Unset(wayland) ? std::string("Wayland display ") + wayland
                                              : std::string("X display ") + (display ? display : "");
    const std::string message = "No window can be opened on the " + where + " (" + failures +
                                "). Set SDL_VIDEODRIVER to choose a video driver.";
    Log->Error(message, kInit);
    std::fprintf(stderr, "Pebblewick: %s\n", message.c_str());
    return false;
}

// Moves the window so that it lies centred on the desktop, unless the user
// placed it (SDL_VIDEO_WINDOW_POS, SDL_VIDEO_CENTERED). SDL keeps a window's
// top-left corner when its size changes; only the X11 driver can be asked to
// move it (a Wayland compositor places windows itself).
void CentreWindow(int width, int height) {
    if (!Unset(std::getenv("SDL_VIDEO_WINDOW_POS")) || !Unset(std::getenv("SDL_VIDEO_CENTERED"))) return;
    if (DesktopWidth <= 0 || DesktopHeight <= 0 || CurrentVideoDriver() != "x11") return;
    int x = 0, y = 0;
    CentredWindowPosition(DesktopWidth, DesktopHeight, width, height, x, y);
    MoveX11Window(x, y);
}

// Every event on its way, taken out of SDL's queue in order.
std::vector<SDL_Event> TakeQueuedEvents() {
    std::vector<SDL_Event> events;
    SDL_PumpEvents();
    SDL_Event batch[64];
    int n;
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_ALLEVENTS)) > 0) events.insert(events.end(), batch, batch + n);
    return events;
}

void OpenGamepads() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) return;  // opened with an earlier mode
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickOpen(i)) {
            const char* name = SDL_JoystickName(i);
            Log->Status(std::string("Game controller: ") + (name ? name : "?"), kInit);
        }
    SDL_JoystickEventState(SDL_ENABLE);
}

// A key going down: held, tapped, and typed as a character when it is one.
void PressKey(int sym, bool shift, uint8_t tap) {
    if (sym < 0 || sym >= KEY_STATE_COUNT) return;
    KeyStates[sym] = 1;
    KeyTaps[sym] |= tap;
    if (tap == TAP_PAD && sym >= 97 && sym <= 122) return;  // a button stands for a key, it types nothing
    if (sym >= 97 && sym <= 122) BufferKey(static_cast<uint8_t>(shift ? sym - 32 : sym));
    else if (sym < 127) BufferKey(static_cast<uint8_t>(sym));
}

void PadSet(int key, uint8_t part, bool down) {
    const uint8_t before = PadParts[key];
    PadParts[key] = down ? static_cast<uint8_t>(before | part) : static_cast<uint8_t>(before & ~part);
    if (!before && PadParts[key]) {
        PadHeld[key] = 1;
        PressKey(key, false, TAP_PAD);
    } else if (before && !PadParts[key]) {
        PadHeld[key] = 0;
        KeyStates[key] = 0;
    }
}

// Buttons in the game controller layout: A, B, X, Y, Back, Guide, Start, the
// two stick buttons, the two shoulders, then the d-pad up, down, left, right.
// Back stands for F10 (leave a map).
int PadButtonKey(int button) {
    switch (button) {
        case 0: return SDLK_RETURN;
        case 1: return SDLK_ESCAPE;
        case 2: return SDLK_z;  // X: undo a move
        case 4: return SDLK_F10;
        case 6: return SDLK_F12;
        case 11: return SDLK_UP;
        case 12: return SDLK_DOWN;
        case 13: return SDLK_LEFT;
        case 14: return SDLK_RIGHT;
        default: return -1;
    }
}

// Joystick events become key states; true when the event was one of them.
bool PadEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int key = PadButtonKey(e.jbutton.button);
            if (key >= 0) PadSet(key, PadButtons, e.type == SDL_JOYBUTTONDOWN);
            return true;
        }
        case SDL_JOYHATMOTION:
            if (e.jhat.hat == 0) {
                PadSet(SDLK_UP, PadHat, (e.jhat.value & SDL_HAT_UP) != 0);
                PadSet(SDLK_DOWN, PadHat, (e.jhat.value & SDL_HAT_DOWN) != 0);
                PadSet(SDLK_LEFT, PadHat, (e.jhat.value & SDL_HAT_LEFT) != 0);
                PadSet(SDLK_RIGHT, PadHat, (e.jhat.value & SDL_HAT_RIGHT) != 0);
            }
            return true;
        case SDL_JOYAXISMOTION:
            if (e.jaxis.axis == 0) {
                PadSet(SDLK_LEFT, PadStick, e.jaxis.value < -StickDeadZone);
                PadSet(SDLK_RIGHT, PadStick, e.jaxis.value > StickDeadZone);
            } else if (e.jaxis.axis == 1) {
                PadSet(SDLK_UP, PadStick, e.jaxis.value < -StickDeadZone);
                PadSet(SDLK_DOWN, PadStick, e.jaxis.value > StickDeadZone);
            }
            return true;
        default: return false;
    }
}

// The size of the screen mode for a width x height picture, and where the
// picture lies on it (PictureScale, PictureX, PictureY).
void ChooseMode(int width, int height, bool fullScreen, int& modeWidth, int& modeHeight) {
    PictureScale = 1;
    PictureX = PictureY = 0;
    modeWidth = width;
    modeHeight = height;
    if (fullScreen) {
        // The desktop's own resolution: no mode change, whatever modes exist.
        if (DesktopWidth >= width && DesktopHeight >= height) {
            modeWidth = DesktopWidth;
            modeHeight = DesktopHeight;
        }
        PictureScale = FullScreenScale(modeWidth, modeHeight, width, height);
        PictureX = (modeWidth - width * PictureScale) / 2;
        PictureY = (modeHeight - height * PictureScale) / 2;
        return;
    }
    if (ScaleRequest >= 1) {
        // A request larger than the desktop allows is shown at the largest
        // factor that fits (said once for each request).
        const int limit = DesktopWidth > 0 && DesktopHeight > 0
                              ? AutoWindowScale(DesktopWidth, DesktopHeight, width, height)
                              : MAX_WINDOW_SCALE;
        PictureScale = std::min({ScaleRequest, MAX_WINDOW_SCALE, limit});
        static int toldRequest = 0;
        if (PictureScale < ScaleRequest && toldRequest != ScaleRequest) {
            toldRequest = ScaleRequest;
            Log->Warning("Window scale " + std::to_string(ScaleRequest) + " does not fit the " +
                             std::to_string(DesktopWidth) + "x" + std::to_string(DesktopHeight) + " desktop; scale " +
                             std::to_string(PictureScale) + " is used",
                         "QV_SDL, Window scale");
        }
    } else {
        PictureScale = AutoWindowScale(DesktopWidth, DesktopHeight, width, height);
    }
    modeWidth = width * PictureScale;
    modeHeight = height * PictureScale;
}

// The picture as last shown (32-bit back surfaces only), to find what the
// next frame changed; invalid after every change of mode.
std::vector<uint32_t> ShownPicture;
bool ShownPictureValid = false;
std::vector<SDL_Rect> ShownRects;
constexpr int Tile = 16;

void ForgetShownPicture() { ShownPictureValid = false; }

// Copies the part r (drawing-target pixels) of source, enlarged factor times,
// to destination at (x0, y0) + factor * (r.x, r.y). Both surfaces hold 32-bit
// pixels of the same format (checked by the caller).
void ZoomPart(SDL_Surface* source, SDL_Surface* destination, int factor, int x0, int y0, const SDL_Rect& r) {
    const size_t rowBytes = static_cast<size_t>(r.w) * factor * 4;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                               static_cast<size_t>(y) * source->pitch) + r.x;
        uint8_t* first = static_cast<uint8_t*>(destination->pixels) +
                         static_cast<size_t>(y0 + factor * y) * destination->pitch +
                         static_cast<size_t>(x0 + factor * r.x) * 4;
        uint32_t* d = reinterpret_cast<uint32_t*>(first);
        for (int x = 0; x < r.w; ++x)
            for (int k = 0; k < factor; ++k) *d++ = s[x];
        for (int k = 1; k < factor; ++k) std::memcpy(first + static_cast<size_t>(k) * destination->pitch, first, rowBytes);
    }
}

// Lists the runs of 16 x 16 tiles in which the back surface differs from
// the picture last shown (and takes them into it). False when the frame
// cannot be compared (another pixel format, a surface that must be locked,
// or the first frame of a mode): then everything is shown.
// Only the tiles that meet `within` (drawing-target pixels) are compared.
bool ChangedParts(std::vector<SDL_Rect>& rects, const SDL_Rect& within) {
    SDL_Surface* b = BackSurface;
    SDL_Surface* d = ScreenSurface;
    const SDL_PixelFormat* bf = b->format;
    const SDL_PixelFormat* df = d->format;
    if (bf->BytesPerPixel != 4 || df->BytesPerPixel != 4 || bf->Rmask != df->Rmask || bf->Gmask != df->Gmask ||
        bf->Bmask != df->Bmask || SDL_MUSTLOCK(b) || SDL_MUSTLOCK(d) || !b->pixels || !d->pixels ||
        PictureX + b->w * PictureScale > d->w || PictureY + b->h * PictureScale > d->h)
        return false;
    const size_t w = static_cast<size_t>(b->w), h = static_cast<size_t>(b->h);
    const bool all = !ShownPictureValid || ShownPicture.size() != w * h;
    ShownPicture.resize(w * h);
    // The whole picture while nothing is known of what was shown.
    const int x0 = all ? 0 : std::clamp<int>(within.x, 0, b->w), y0 = all ? 0 : std::clamp<int>(within.y, 0, b->h);
    const int x1 = all ? b->w : std::clamp<int>(within.x + within.w, x0, b->w);
    const int y1 = all ? b->h : std::clamp<int>(within.y + within.h, y0, b->h);
    const int xEnd = x1 > x0 ? std::min(b->w, (x1 + Tile - 1) / Tile * Tile) : 0;
    for (int ty = y0 / Tile * Tile; ty < y1 && x1 > x0; ty += Tile) {
        const int th = std::min(Tile, b->h - ty);
        int runStart = -1;
        for (int tx = x0 / Tile * Tile; tx <= xEnd; tx += Tile) {
            bool changed = false;
            const int tw = std::min(Tile, b->w - tx);
            if (tx < xEnd) {
                for (int y = ty; y < ty + th; ++y) {
                    const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) +
                                                                            static_cast<size_t>(y) * b->pitch) + tx;
                    uint32_t* old = ShownPicture.data() + static_cast<size_t>(y) * w + tx;
                    if (all || std::memcmp(src, old, static_cast<size_t>(tw) * 4) != 0) {
                        changed = true;
                        break;
                    }
                }
                if (changed)
                    for (int y = ty; y < ty + th; ++y)
                        std::memcpy(ShownPicture.data() + static_cast<size_t>(y) * w + tx,
                                    static_cast<const uint8_t*>(b->pixels) + static_cast<size_t>(y) * b->pitch + tx * 4,
                                    static_cast<size_t>(tw) * 4);
            }
            if (changed && runStart < 0) runStart = tx;
            if (!changed && runStart >= 0) {
                rects.push_back(SDL_Rect{static_cast<Sint16>(runStart), static_cast<Sint16>(ty),
                                         static_cast<Uint16>(std::min(tx, b->w) - runStart), static_cast<Uint16>(th)});
                runStart = -1;
            }
        }
    }
    if (all) {
        // The first frame of a mode shows the whole screen, borders included.
        ShownPictureValid = true;
        rects.clear();
        return false;
    }
    return true;
}
}  // namespace

void QV_SDLUnitStart() {
    ScreenSurface = BackSurface = nullptr;
    ScreenImage = BackImage = nullptr;
    BackSurfaceInUse = Mode2x2 = false;
    ScreenWidth = ScreenHeight = ScreenBPP = 0;
    FrameTime = 25;
    NextFrameTick = FramesFlipped = SpareTimeTotal = 0;
    std::memset(KeyStates, 0, sizeof KeyStates);
    std::memset(KeyBuffer, 0, sizeof KeyBuffer);
    KeyWriteIndex = KeyReadIndex = 0;
    MouseX = MouseY = 0;
    MouseDown = false;
    std::memset(&CurrentEvent, 0, sizeof CurrentEvent);
    EventHandlers.clear();
    std::memset(KeyTaps, 0, sizeof KeyTaps);
    std::memset(PadHeld, 0, sizeof PadHeld);
    std::memset(PadParts, 0, sizeof PadParts);
    ScaleRequest = 1;
    PictureScale = 1;
    PictureX = PictureY = 0;
    FullScreenMode = false;
    DesktopWidth = DesktopHeight = 0;
}

void QV_SDLUnitEnd() { EventHandlers.clear(); }

// ---------------------------------------------------------------------------
// Set-up and frame

void Initialize(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags) {
    Mode2x2 = (flags & VIDEO_2X2) != 0;
    flags &= ~VIDEO_2X2;
    PrepareSdlEnvironment();
    // SDL may already run (full screen follows a window without stopping it).
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !StartSdlVideo()) {
        SDL_Quit();
        Halt(1);
        return;
    }
    if (DesktopWidth <= 0 || DesktopHeight <= 0) {
        // Before the first mode is set, SDL reports the desktop's size.
        if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
            DesktopWidth = info->current_w;
            DesktopHeight = info->current_h;
        }
    }
    ScreenWidth = width;
    ScreenHeight = height;
    FullScreenMode = (flags & SDL_FULLSCREEN) != 0;
    int modeWidth = width, modeHeight = height;
    if (BackSurfaceInUse && !Mode2x2) ChooseMode(width, height, FullScreenMode, modeWidth, modeHeight);
    else PictureScale = 1, PictureX = PictureY = 0;
    ModeFlags = BackSurfaceInUse ? flags : flags | SDL_HWSURFACE | SDL_DOUBLEBUF;
    ScreenSurface = SDL_SetVideoMode(modeWidth, modeHeight, bpp, ModeFlags);
    if (!ScreenSurface && PictureScale > 1 && !FullScreenMode) {
        Log->Warning("No " + std::to_string(modeWidth) + "x" + std::to_string(modeHeight) +
                         " window; the picture is shown unscaled.",
                     kInit);
        PictureScale = 1;
        modeWidth = width;
        modeHeight = height;
        ScreenSurface = SDL_SetVideoMode(modeWidth, modeHeight, bpp, ModeFlags);
    }
    if (!ScreenSurface) {
        Log->Error("Couldn't set " + std::to_string(modeWidth) + "x" + std::to_string(modeHeight) + "x" +
                       std::to_string(bpp) + " video mode : " + SDL_GetError(),
                   kInit);
        SDL_Quit();
        Halt(1);
        return;
    }
    // A full screen that follows a window covers the desktop from its corner
    // (SDL keeps the window where it was).
    if (FullScreenMode && CurrentVideoDriver() == "x11") MoveX11Window(0, 0);
    ScreenImage = new TImage();
    ScreenImage->SetSurface(ScreenSurface, false);  // SDL owns the screen
    if (BackSurfaceInUse) {
        if (Mode2x2) {
            ScreenWidth >>= 1;
            ScreenHeight >>= 1;
        }
        BackSurface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(ScreenWidth),
                                           static_cast<int>(ScreenHeight), bpp, 0, 0, 0, 0);
        if (!BackSurface) {
            Log->Error(std::string("Couldn't create secondary surface: ") + SDL_GetError(), kInit);
            delete ScreenImage;
            ScreenImage = nullptr;
            ScreenSurface = nullptr;
            SDL_Quit();
            Halt(1);
            return;
        }
        BackImage = new TImage();
        BackImage->SetSurface(BackSurface, true);
    }
    ScreenBPP = bpp;
    SDL_WM_SetCaption("QVANTOR SDL Application", nullptr);
    OpenGamepads();
    ForgetShownPicture();
    FramesFlipped = 0;
    SpareTimeTotal = 0;
}

int AutoWindowScale(int desktopWidth, int desktopHeight, int width, int height) {
    if (desktopWidth <= 0 || desktopHeight <= 0 || width <= 0 || height <= 0) return 1;
    int scale = MAX_WINDOW_SCALE;
    while (scale > 1 && (width * scale > desktopWidth || height * scale > desktopHeight - DesktopBand)) --scale;
    return scale;
}

int WindowScaleLimit() {
    if (DesktopWidth <= 0 || DesktopHeight <= 0) return MAX_WINDOW_SCALE;
    const int width = ScreenWidth > 0 ? static_cast<int>(ScreenWidth) : 640;
    const int height = ScreenHeight > 0 ? static_cast<int>(ScreenHeight) : 480;
    return AutoWindowScale(DesktopWidth, DesktopHeight, width, height);
}

namespace {
void ReleaseMode();
}  // namespace

void CentredWindowPosition(int desktopWidth, int desktopHeight, int width, int height, int& x, int& y) {
    x = std::max(0, (desktopWidth - width) / 2);
    y = std::max(0, (desktopHeight - height) / 2);
}

std::vector<std::string> VideoDriverChoices(const char* userDriver, const char* display, const char* waylandDisplay) {
    std::vector<std::string> drivers;
    if (!Unset(userDriver)) return drivers;
    if (!Unset(waylandDisplay)) drivers.push_back("wayland");
    if (!Unset(display)) drivers.push_back("x11");
    return drivers;
}

int FullScreenScale(int screenWidth, int screenHeight, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return std::max(1, std::min(screenWidth / width, screenHeight / height));
}

void SetWindowScale(int request) {
    ScaleRequest = request;
    if (!ScreenSurface || !BackSurfaceInUse || Mode2x2 || FullScreenMode) return;
    const int oldScale = PictureScale;
    int w, h;
    ChooseMode(static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight), false, w, h);
    if (PictureScale == oldScale) return;
    // The events already sent (keys pressed while the options screen drew
    // its frame) are kept aside while the mode changes and go back in front
    // of whatever the change itself brings.
    std::vector<SDL_Event> pending = TakeQueuedEvents();
    SDL_Surface* surface = SDL_SetVideoMode(w, h, static_cast<int>(ScreenBPP), ModeFlags);
    if (!surface) {
        Log->Warning("No " + std::to_string(w) + "x" + std::to_string(h) + " window: " + SDL_GetError(),
                     "QV_SDL, SetWindowScale");
        PictureScale = oldScale;
        surface = SDL_SetVideoMode(static_cast<int>(ScreenWidth) * oldScale, static_cast<int>(ScreenHeight) * oldScale,
                                   static_cast<int>(ScreenBPP), ModeFlags);
        if (!surface) {
            Log->Error(std::string("Couldn't set the video mode again: ") + SDL_GetError(), "QV_SDL, SetWindowScale");
            Halt(1);
            return;
        }
    }
    ScreenSurface = surface;
    ScreenImage->SetSurface(surface, false);
    ForgetShownPicture();
    CentreWindow(surface->w, surface->h);
    std::vector<SDL_Event> arrived = TakeQueuedEvents();
    pending.insert(pending.end(), arrived.begin(), arrived.end());
    for (SDL_Event& e : pending) SDL_PushEvent(&e);
}

void WindowToPicture(int& x, int& y) {
    const int s = PictureScale > 0 ? PictureScale : 1;
    x = std::clamp((x - PictureX) / s, 0, std::max(0, static_cast<int>(ScreenWidth) - 1));
    y = std::clamp((y - PictureY) / s, 0, std::max(0, static_cast<int>(ScreenHeight) - 1));
}

void InitVideo(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags) {
    BackSurfaceInUse = (flags & VIDEO_BACKSURFACE) != 0;
    Initialize(width, height, bpp, flags & ~uint32_t(SDL_FULLSCREEN));
    if (flags & SDL_FULLSCREEN) {
        // Full screen comes only after a windowed mode has been opened and
        // closed. SDL keeps running in between: stopped and started again in
        // one process, it may come back without its video driver and then
        // take another one that shows nothing.
        ReleaseMode();
        Initialize(width, height, bpp, flags | SDL_FULLSCREEN);
    }
    ImageDepth = bpp;
}

namespace {
// Frees the images of the mode; SDL goes on running.
void ReleaseMode() {
    ForgetShownPicture();
    delete ScreenImage;
    ScreenImage = nullptr;
    ScreenSurface = nullptr;
    if (BackSurfaceInUse) {
        delete BackImage;  // frees BackSurface
        BackImage = nullptr;
        BackSurface = nullptr;
    }
}
}  // namespace

void Finalize() {
    ReleaseMode();
    SDL_Quit();
    if (FramesFlipped > 0)
        Log->Status("QV_SDL: Average ms remaining in each frame: " + std::to_string(SpareTimeTotal / FramesFlipped),
                    "QV_SDL, Finalize");
}

uint32_t FrameTimeLeft() {
    const uint32_t now = VideoGetTicks();
    if (NextFrameTick > now) return NextFrameTick - now;
    NextFrameTick = now + FrameTime;
    return 0;
}

void Flip() { FlipPart(0, 0, static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight)); }

void FlipPart(int x, int y, int width, int height) {
    // The rectangles of the screen to show; all of it when none is listed.
    std::vector<SDL_Rect>& shown = ShownRects;
    shown.clear();
    if (BackSurfaceInUse && BackSurface && ScreenSurface) {
        const SDL_Rect within{static_cast<Sint16>(std::clamp(x, 0, 32767)), static_cast<Sint16>(std::clamp(y, 0, 32767)),
                              static_cast<Uint16>(std::clamp(width - std::max(0, -x), 0, 65535)),
                              static_cast<Uint16>(std::clamp(height - std::max(0, -y), 0, 65535))};
        if (Mode2x2) {
            Zoom2x2(BackSurface, ScreenSurface);
        } else if (!ChangedParts(shown, within)) {
            // Not comparable: the whole picture, as it is.
            if (PictureScale > 1) {
                ZoomBy(BackSurface, ScreenSurface, PictureScale, PictureX, PictureY);
            } else {
                SDL_Rect at{static_cast<Sint16>(PictureX), static_cast<Sint16>(PictureY), 0, 0};
                if (SDL_UpperBlit(BackSurface, nullptr, ScreenSurface, &at) != 0)
                    Log->Warning("Flip Blit failed...", "QV_SDL, Flip");
            }
        } else {
            // Only what changed since the last frame goes to the screen: SDL's
            // cost of showing a frame grows with the pixels it is handed.
            for (SDL_Rect& r : shown) {
                ZoomPart(BackSurface, ScreenSurface, PictureScale, PictureX, PictureY, r);
                r.x = static_cast<Sint16>(PictureX + r.x * PictureScale);
                r.y = static_cast<Sint16>(PictureY + r.y * PictureScale);
                r.w = static_cast<Uint16>(r.w * PictureScale);
                r.h = static_cast<Uint16>(r.h * PictureScale);
            }
            if (shown.empty()) shown.push_back(SDL_Rect{0, 0, 0, 0});  // nothing changed: nothing to show
        }
    }
    SpareTimeTotal += FrameTimeLeft();
    if (FramePacing)
        while (FrameTimeLeft() > 0) VideoDelay(FrameTimeLeft());
    if (ScreenSurface) {
        if (shown.empty()) SDL_Flip(ScreenSurface);
        else if (shown[0].w > 0) SDL_UpdateRects(ScreenSurface, static_cast<int>(shown.size()), shown.data());
    }
    ++FramesFlipped;
}

void SetFrameRate(uint32_t framesPerSecond) {
    if (framesPerSecond < 1) framesPerSecond = 1;
    FrameTime = 1000 / framesPerSecond;
}

void SetCaption(const std::string& text) { SDL_WM_SetCaption(text.c_str(), nullptr); }

TImage* DrawingTarget() { return BackSurfaceInUse ? BackImage : ScreenImage; }

// ---------------------------------------------------------------------------
// Input

void BufferKey(uint8_t c) {
    KeyBuffer[KeyWriteIndex] = c;
    KeyWriteIndex = NextIndex(KeyWriteIndex);
    if (KeyWriteIndex == KeyReadIndex) KeyReadIndex = NextIndex(KeyReadIndex);  // full: drop the oldest
}

void PumpEvents() {
    while (SDL_PollEvent(&CurrentEvent) > 0) {
        // Mouse positions arrive in window pixels; everyone sees them in
        // drawing-target pixels.
        if (PictureScale != 1 || PictureX != 0 || PictureY != 0) {
            if (CurrentEvent.type == SDL_MOUSEMOTION) {
                int x = CurrentEvent.motion.x, y = CurrentEvent.motion.y;
                WindowToPicture(x, y);
                CurrentEvent.motion.x = static_cast<Uint16>(x);
                CurrentEvent.motion.y = static_cast<Uint16>(y);
            } else if (CurrentEvent.type == SDL_MOUSEBUTTONDOWN || CurrentEvent.type == SDL_MOUSEBUTTONUP) {
                int x = CurrentEvent.button.x, y = CurrentEvent.button.y;
                WindowToPicture(x, y);
                CurrentEvent.button.x = static_cast<Uint16>(x);
                CurrentEvent.button.y = static_cast<Uint16>(y);
            }
        }
        bool handled = false;
        // By index, so that a handler may register another one while it runs.
        for (size_t i = 0; i < EventHandlers.size() && !handled; ++i) {
            const TEventHandlerProc h = EventHandlers[i];
            handled = h && h(&CurrentEvent, Mode2x2);
        }
        if (handled) continue;
        if (PadEvent(CurrentEvent)) continue;
        switch (CurrentEvent.type) {
            case SDL_KEYDOWN:
                PressKey(CurrentEvent.key.keysym.sym, (CurrentEvent.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0,
                         TAP_KEYBOARD);
                break;
            case SDL_KEYUP: {
                const int sym = CurrentEvent.key.keysym.sym;
                if (sym >= 0 && sym < KEY_STATE_COUNT) KeyStates[sym] = 0;
                break;
            }
            case SDL_MOUSEMOTION:
                MouseX = Mode2x2 ? static_cast<uint16_t>(CurrentEvent.motion.x >> 1) : CurrentEvent.motion.x;
                MouseY = Mode2x2 ? static_cast<uint16_t>(CurrentEvent.motion.y >> 1) : CurrentEvent.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN: MouseDown = true; break;
            case SDL_MOUSEBUTTONUP: MouseDown = false; break;
            case SDL_QUIT:
                SDL_Quit();
                Halt(2);
                return;
            case SDL_VIDEOEXPOSE:
            case SDL_ACTIVEEVENT:
                // The window may have lost what it showed: all of it again.
                ForgetShownPicture();
                break;
            default: break;
        }
    }
}

uint8_t ReadKey(bool wait) {
    for (;;) {
        PumpEvents();
        if (KeyReadIndex != KeyWriteIndex) {
            const uint8_t c = KeyBuffer[KeyReadIndex];
            KeyReadIndex = NextIndex(KeyReadIndex);
            return c;
        }
        if (!wait) return NO_KEY;
        SDL_Delay(1);  // waiting for a key need not keep a core busy
    }
}

void ClearKeyBuffer() { KeyWriteIndex = KeyReadIndex = 0; }
void ClearKeyStates() {
    std::memset(KeyStates, 0, sizeof KeyStates);
    std::memset(KeyTaps, 0, sizeof KeyTaps);
    std::memset(PadHeld, 0, sizeof PadHeld);
}

uint8_t TakeKeyTap(int key) {
    if (key < 0 || key >= KEY_STATE_COUNT) return 0;
    const uint8_t tap = KeyTaps[key];
    KeyTaps[key] = 0;
    return tap;
}
void AddEventHandler(TEventHandlerProc handler) { EventHandlers.push_back(std::move(handler)); }

// ---------------------------------------------------------------------------
// Drawing shortcuts

void DrawImage(int x, int y, const TImage* image) {
    if (TImage* t = DrawingTarget()) t->Draw(x, y, image);
}

void DrawImagePart(int x, int y, int x1, int y1, int x2, int y2, const TImage* image) {
    if (TImage* t = DrawingTarget()) t->CopyFrom(x, y, x1, y1, x2 - x1 + 1, y2 - y1 + 1, image);
}

void DrawImageRect(int x, int y, int sourceX, int sourceY, int width, int height, const TImage* image) {
    if (TImage* t = DrawingTarget()) t->CopyFrom(x, y, sourceX, sourceY, width, height, image);
}

void DrawImageFile(int x, int y, const std::string& fileName) {
    TImage* t = DrawingTarget();
    if (!t) return;
    TImage temp(fileName);
    t->Draw(x, y, &temp);
}

void GrabScreen(int x, int y, TImage* image) {
    TImage* t = DrawingTarget();
    if (!t || !image) return;
    image->CopyFrom(0, 0, x, y, image->Width(), image->Height(), t);
}

void FillBox(int x1, int y1, int x2, int y2, uint8_t red, uint8_t green, uint8_t blue) {
    if (TImage* t = DrawingTarget()) t->FillRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, red, green, blue);
}

void FillBoxValue(int x1, int y1, int x2, int y2, uint32_t pixel) {
    if (TImage* t = DrawingTarget()) t->FillRectValue(x1, y1, x2 - x1 + 1, y2 - y1 + 1, pixel);
}

void FillRectangle(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    if (TImage* t = DrawingTarget()) t->FillRect(x, y, width, height, red, green, blue);
}

void FrameRectangle(int x, int y, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    if (TImage* t = DrawingTarget()) t->FrameRect(x, y, width, height, red, green, blue);
}

void HorizontalLine(int x1, int y, int x2, uint8_t red, uint8_t green, uint8_t blue) {
    if (TImage* t = DrawingTarget()) t->FillRect(x1, y, x2 - x1 + 1, 1, red, green, blue);
}

void ClearScreen(uint8_t red, uint8_t green, uint8_t blue) {
    TImage* t = DrawingTarget();
    if (!t || !t->Surface) return;
    SDL_FillRect(t->Surface, nullptr, SDL_MapRGB(t->Surface->format, red, green, blue));
}

std::unique_ptr<TMemoryStream> ImageToGreyMap(const TImage* image) {
    auto stream = std::make_unique<TMemoryStream>();
    const int w = image ? image->Width() : 0;
    const int h = image ? image->Height() : 0;
    stream->WriteU16(static_cast<uint16_t>(w));
    stream->WriteU16(static_cast<uint16_t>(h));
    std::vector<uint8_t> row(static_cast<size_t>(w));
    SDL_Surface* s = image ? image->Surface : nullptr;
    // The surface is read in place when it can be; GetPixel otherwise.
    const bool direct = s && s->pixels && !SDL_MUSTLOCK(s) && s->format->BytesPerPixel == 4;
    for (int y = 0; y < h; ++y) {
        const uint32_t* line =
            direct ? reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch)
                   : nullptr;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line ? line[x] : image->GetPixel(x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
        }
        stream->WriteBuffer(row.data(), w);
    }
    return stream;
}

void Zoom2x2(SDL_Surface* source, SDL_Surface* destination) { ZoomBy(source, destination, 2, 0, 0); }

void ZoomBy(SDL_Surface* source, SDL_Surface* destination, int factor, int x0, int y0) {
    if (!source || !destination || factor < 1 || x0 < 0 || y0 < 0) return;
    if (destination->w < x0 + factor * source->w || destination->h < y0 + factor * source->h) return;
    const bool lockSource = SDL_MUSTLOCK(source), lockDest = SDL_MUSTLOCK(destination);
    if (lockSource && SDL_LockSurface(source) != 0) return;
    if (lockDest && SDL_LockSurface(destination) != 0) {
        if (lockSource) SDL_UnlockSurface(source);
        return;
    }
    const int bpp = source->format->BytesPerPixel;
    if (bpp >= 1 && bpp <= 4 && destination->format->BytesPerPixel == bpp) {
        const size_t rowBytes = static_cast<size_t>(source->w) * factor * bpp;
        for (int y = 0; y < source->h; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(source->pixels) + static_cast<size_t>(y) * source->pitch;
            uint8_t* first = static_cast<uint8_t*>(destination->pixels) +
                             static_cast<size_t>(y0 + factor * y) * destination->pitch + static_cast<size_t>(x0) * bpp;
            // One enlarged row, then copies of it for the rest of the block.
            if (bpp == 4) {
                const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
                uint32_t* d = reinterpret_cast<uint32_t*>(first);
                for (int x = 0; x < source->w; ++x)
                    for (int k = 0; k < factor; ++k) *d++ = s[x];
            } else {
                uint8_t* d = first;
                for (int x = 0; x < source->w; ++x)
                    for (int k = 0; k < factor; ++k, d += bpp) std::memcpy(d, src + x * bpp, static_cast<size_t>(bpp));
            }
            for (int k = 1; k < factor; ++k) std::memcpy(first + static_cast<size_t>(k) * destination->pitch, first, rowBytes);
        }
    }
    if (lockDest) SDL_UnlockSurface(destination);
    if (lockSource) SDL_UnlockSurface(source);
}
