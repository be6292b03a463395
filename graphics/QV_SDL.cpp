#include "QV_SDL.h"

#include <cstdlib>
#include <cstring>

#include "Image.h"
#include "Logger.h"
#include "Stream.h"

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

namespace {
const char* const kInit = "QV_SDL, Initialize";

// Ends the program; should a replaced halt routine return, the caller goes on.
void Halt(int code) { VideoHalt(code); }

uint8_t NextIndex(uint8_t i) { return static_cast<uint8_t>(i >= KEY_BUFFER_SLOTS - 1 ? 0 : i + 1); }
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
}

void QV_SDLUnitEnd() { EventHandlers.clear(); }

// ---------------------------------------------------------------------------
// Set-up and frame

void Initialize(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags) {
    Mode2x2 = (flags & VIDEO_2X2) != 0;
    flags &= ~VIDEO_2X2;
    if (SDL_Init(SDL_INIT_VIDEO) == -1) {
        Log->Error(std::string("Could not initialize SDL : ") + SDL_GetError(), kInit);
        SDL_Quit();
        Halt(1);
        return;
    }
    ScreenWidth = width;
    ScreenHeight = height;
    if (BackSurfaceInUse) ScreenSurface = SDL_SetVideoMode(width, height, bpp, flags);
    else ScreenSurface = SDL_SetVideoMode(width, height, bpp, flags | SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!ScreenSurface) {
        Log->Error("Couldn't set " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bpp) +
                       " video mode : " + SDL_GetError(),
                   kInit);
        SDL_Quit();
        Halt(1);
        return;
    }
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
    FramesFlipped = 0;
    SpareTimeTotal = 0;
}

void InitVideo(uint16_t width, uint16_t height, uint16_t bpp, uint32_t flags) {
    BackSurfaceInUse = (flags & VIDEO_BACKSURFACE) != 0;
    Initialize(width, height, bpp, flags & ~uint32_t(SDL_FULLSCREEN));
    if (flags & SDL_FULLSCREEN) {
        // Full screen comes only after a windowed mode has been opened and closed.
        Finalize();
        Initialize(width, height, bpp, flags | SDL_FULLSCREEN);
    }
    ImageDepth = bpp;
}

void Finalize() {
    delete ScreenImage;
    ScreenImage = nullptr;
    ScreenSurface = nullptr;
    if (BackSurfaceInUse) {
        delete BackImage;  // frees BackSurface
        BackImage = nullptr;
        BackSurface = nullptr;
    }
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

void Flip() {
    if (BackSurfaceInUse && BackSurface && ScreenSurface) {
        if (Mode2x2) {
            Zoom2x2(BackSurface, ScreenSurface);
        } else if (SDL_UpperBlit(BackSurface, nullptr, ScreenSurface, nullptr) != 0) {
            Log->Warning("Flip Blit failed...", "QV_SDL, Flip");
        }
    }
    SpareTimeTotal += FrameTimeLeft();
    if (FramePacing)
        while (FrameTimeLeft() > 0) VideoDelay(FrameTimeLeft());
    if (ScreenSurface) SDL_Flip(ScreenSurface);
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
        bool handled = false;
        // By index, so that a handler may register another one while it runs.
        for (size_t i = 0; i < EventHandlers.size() && !handled; ++i) {
            const TEventHandlerProc h = EventHandlers[i];
            handled = h && h(&CurrentEvent, Mode2x2);
        }
        if (handled) continue;
        switch (CurrentEvent.type) {
            case SDL_KEYDOWN: {
                const int sym = CurrentEvent.key.keysym.sym;
                if (sym >= 0 && sym < KEY_STATE_COUNT) KeyStates[sym] = 1;
                if (sym >= 97 && sym <= 122) {
                    const bool shift = (CurrentEvent.key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
                    BufferKey(static_cast<uint8_t>(shift ? sym - 32 : sym));
                } else if (sym >= 0 && sym < 127) {
                    BufferKey(static_cast<uint8_t>(sym));
                }
                break;
            }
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
void ClearKeyStates() { std::memset(KeyStates, 0, sizeof KeyStates); }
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
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = image->GetPixel(x, y);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
        }
        stream->WriteBuffer(row.data(), w);
    }
    return stream;
}

void Zoom2x2(SDL_Surface* source, SDL_Surface* destination) {
    if (!source || !destination) return;
    if (destination->w < 2 * source->w || destination->h < 2 * source->h) return;
    const bool lockSource = SDL_MUSTLOCK(source), lockDest = SDL_MUSTLOCK(destination);
    if (lockSource && SDL_LockSurface(source) != 0) return;
    if (lockDest && SDL_LockSurface(destination) != 0) {
        if (lockSource) SDL_UnlockSurface(source);
        return;
    }
    const int bpp = source->format->BytesPerPixel;
    if (bpp >= 1 && bpp <= 4 && destination->format->BytesPerPixel == bpp) {
        for (int y = 0; y < source->h; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(source->pixels) + static_cast<size_t>(y) * source->pitch;
            uint8_t* d0 = static_cast<uint8_t*>(destination->pixels) + static_cast<size_t>(2 * y) * destination->pitch;
            uint8_t* d1 = d0 + destination->pitch;
            for (int x = 0; x < source->w; ++x) {
                const uint8_t* s = src + x * bpp;
                uint8_t* a = d0 + 2 * x * bpp;
                uint8_t* b = d1 + 2 * x * bpp;
                std::memcpy(a, s, static_cast<size_t>(bpp));
                std::memcpy(a + bpp, s, static_cast<size_t>(bpp));
                std::memcpy(b, s, static_cast<size_t>(bpp));
                std::memcpy(b + bpp, s, static_cast<size_t>(bpp));
            }
        }
    }
    if (lockDest) SDL_UnlockSurface(destination);
    if (lockSource) SDL_UnlockSurface(source);
}
