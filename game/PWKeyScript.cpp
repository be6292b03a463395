/*
 * Plays a test script of key and controller events into the game. Parse turns each text line into
 * TKeyScriptStep records, and Frame, called through ScreenFrameHook, walks them: it pushes SDL
 * events, saves screenshots or counts down waits. StartKeyScript reads the file the environment
 * names and parses all of it, and only when every line parses does it keep the script in
 * ActiveScript and hook Frame in. StopKeyScript removes the hook before it frees the script. Once
 * the steps run out, Frame counts idle frames and pushes one quit event when IdleLimit is reached.
 */
#include "PWKeyScript.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "Logger.h"
#include "PWScreens.h"
#include "QV_SDL.h"
#include "SDLKeyNames.h"
#include "Toolbox.h"

namespace {
// Source tag that StartKeyScript's log messages carry.
const char* const ScriptSource = "PWKeyScriptUnit, StartKeyScript";
// Idle frames after the last step before Frame pushes a quit. The check is ==, so the quit is
// pushed once, on the 10000th idle frame.
constexpr int IdleLimit = 10000;

// Owns the running script. The frame hook reaches it only through this pointer, so it must stay
// set while the hook is installed.
std::unique_ptr<TKeyScript> ActiveScript;

// The SDL key of a name, or -1. A single character stands for its own key.
int KeyOf(const std::string& name, bool& shift) {
    shift = false;
    if (name.size() == 1) {
        char c = name[0];
        // An upper-case letter is sent as the lower-case key with shift held: "A" gives 'a' with
        // shift true, and "a" gives 'a' with shift false.
        if (c >= 'A' && c <= 'Z') {
            shift = true;
            c = static_cast<char>(c - 'A' + 'a');
        }
        // Any other single character, digits and punctuation included, is its own byte value. It
        // is read as unsigned so that bytes above 127 stay positive.
        return static_cast<unsigned char>(c);
    }
    // Longer names go through SDLKeyCode, which gives the code as decimal text. An empty answer
    // means the name is unknown.
    const std::string code = SDLKeyCode(name);
    if (code.empty()) return -1;
    return std::atoi(code.c_str());
}

void PushKey(int key, bool down, bool shift) {
    // The value-initialised event keeps every field not set below at zero.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(key);
    e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&e);
}

// A small whole number written with digits only, or -1.
int SmallNumber(const std::string& text) {
    // At most three digits, so the result is 0..999. Callers bound it further: buttons below 256
    // and hats below 16.
    if (text.empty() || text.size() > 3) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::atoi(text.c_str());
}

// A controller button by name or number, or -1.
int ButtonOf(const std::string& name) {
    // A name's position in this list is its button number, so A is 0 and DPRIGHT is 14. Any other
    // text is tried as a plain number.
    static const char* const Names[] = {"A",         "B",          "X",           "Y",           "BACK",
                                        "GUIDE",     "START",      "LEFTSTICK",   "RIGHTSTICK",  "LEFTSHOULDER",
                                        "RIGHTSHOULDER", "DPUP",   "DPDOWN",      "DPLEFT",      "DPRIGHT"};
    for (int i = 0; i < 15; ++i)
        if (SameText(name, Names[i])) return i;
    return SmallNumber(name);
}

int HatOf(const std::string& name) {
    // Names map to SDL's hat constants. Other text is tried as a number, which Parse then limits
    // to 0..15.
    static const std::pair<const char*, int> Names[] = {
        {"CENTERED", SDL_HAT_CENTERED}, {"UP", SDL_HAT_UP}, {"DOWN", SDL_HAT_DOWN}, {"LEFT", SDL_HAT_LEFT},
        {"RIGHT", SDL_HAT_RIGHT}};
    for (const auto& [n, v] : Names)
        if (SameText(name, n)) return v;
    return SmallNumber(name);
}

void PushJoy(const TKeyScriptStep& s) {
    // Zero-initialised, so the device index, the hat index and the unused fields are 0: every
    // event comes from the first device and its first hat.
    SDL_Event e{};
    switch (s.Kind) {
        case TKeyScriptStep::JoyDown:
        case TKeyScriptStep::JoyUp:
            e.type = s.Kind == TKeyScriptStep::JoyDown ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
            e.jbutton.type = e.type;
            e.jbutton.button = static_cast<Uint8>(s.Value);
            e.jbutton.state = s.Kind == TKeyScriptStep::JoyDown ? SDL_PRESSED : SDL_RELEASED;
            break;
        case TKeyScriptStep::JoyHat:
            e.type = e.jhat.type = SDL_JOYHATMOTION;
            e.jhat.value = static_cast<Uint8>(s.Value);
            break;
        // Of the steps Frame passes here, only JoyAxis falls through to this branch. Value is the
        // axis and Value2 its position.
        default:
            e.type = e.jaxis.type = SDL_JOYAXISMOTION;
            e.jaxis.axis = static_cast<Uint8>(s.Value);
            e.jaxis.value = static_cast<Sint16>(s.Value2);
            break;
    }
    SDL_PushEvent(&e);
}

void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}
}  // namespace

bool TKeyScript::Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Appends one step. File is filled only for Shot, and Value2 is set afterwards by the caller
    // for JoyAxis.
    auto add = [this](TKeyScriptStep::TKind kind, int value, bool shift = false, const std::string& file = "") {
        TKeyScriptStep s;
        s.Kind = kind;
        s.Value = value;
        s.Shift = shift;
        s.File = file;
        Steps.push_back(s);
    };
    while (std::getline(in, line)) {
        number++;
        // A trailing CR from Windows line ends is dropped before trimming.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = TrimSpaces(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // The command is the first word, matched in any case. The rest is everything after the
        // first blank, trimmed.
        const size_t blank = trimmed.find(' ');
        const std::string command = LowerCase(trimmed.substr(0, blank));
        const std::string rest = blank == std::string::npos ? "" : TrimSpaces(trimmed.substr(blank + 1));
        std::istringstream args(rest);
        std::string key;
        int frames = 2;
        bool shift = false;
        bool ok = true;
        if (command == "wait") {
            ok = static_cast<bool>(args >> frames) && frames >= 0;
            if (ok) add(TKeyScriptStep::Wait, frames);
        } else if (command == "down" || command == "up" || command == "press") {
            ok = static_cast<bool>(args >> key);
            // A failed read of the optional count can leave frames at 0, so it is set back to the
            // default of 2.
            if (ok && command == "press" && !(args >> frames)) frames = 2;
            const int code = ok ? KeyOf(key, shift) : -1;
            // A name SDLKeyCode does not know gives -1 and fails here. A known code must also lie
            // below KEY_STATE_COUNT.
            ok = ok && code >= 0 && code < KEY_STATE_COUNT && frames >= 0;
            // "down" adds only Down, "up" only Up, and "press" adds Down, Wait N, Up. For example,
            // "press RETURN 5" becomes three steps.
            if (ok && command != "up") add(TKeyScriptStep::Down, code, shift);
            if (ok && command == "press") add(TKeyScriptStep::Wait, frames);
            if (ok && command != "down") add(TKeyScriptStep::Up, code, shift);
        } else if (command == "joydown" || command == "joyup" || command == "joypress") {
            std::string name;
            ok = static_cast<bool>(args >> name);
            if (ok && command == "joypress" && !(args >> frames)) frames = 2;
            const int button = ok ? ButtonOf(name) : -1;
            ok = ok && button >= 0 && button < 256 && frames >= 0;
            if (ok && command != "joyup") add(TKeyScriptStep::JoyDown, button);
            if (ok && command == "joypress") add(TKeyScriptStep::Wait, frames);
            if (ok && command != "joydown") add(TKeyScriptStep::JoyUp, button);
        } else if (command == "joyhat") {
            // joyhat reads the whole rest of the line as one name or number.
            const int value = HatOf(rest);
            ok = value >= 0 && value < 16;
            if (ok) add(TKeyScriptStep::JoyHat, value);
        } else if (command == "joyaxis") {
            int axis = -1;
            long value = 0;
            // The value is read as long so that numbers beyond Sint16 are caught by the range
            // check rather than wrapped.
            ok = static_cast<bool>(args >> axis >> value) && axis >= 0 && axis < 256 && value >= -32768 &&
                 value <= 32767;
            if (ok) {
                add(TKeyScriptStep::JoyAxis, axis);
                // Sets the axis position on the step that add has just appended.
                Steps.back().Value2 = static_cast<int>(value);
            }
        } else if (command == "type") {
            // Each character, spaces included, becomes down, wait 1, up, wait 1. For example,
            // "type ab" gives eight steps spread over four frames.
            for (char c : rest) {
                const int code = KeyOf(std::string(1, c), shift);
                add(TKeyScriptStep::Down, code, shift);
                add(TKeyScriptStep::Wait, 1);
                add(TKeyScriptStep::Up, code, shift);
                add(TKeyScriptStep::Wait, 1);
            }
        } else if (command == "shot") {
            // shot needs a file name. The rest is kept whole, spaces included.
            ok = !rest.empty();
            if (ok) add(TKeyScriptStep::Shot, 0, false, rest);
        } else if (command == "quit") {
            add(TKeyScriptStep::Quit, 0);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": " + trimmed;
            return false;
        }
    }
    return true;
}

void TKeyScript::Frame() {
    // A pending wait uses up the whole frame, so no step runs in it.
    if (WaitLeft > 0) {
        WaitLeft--;
        return;
    }
    while (Next < Steps.size()) {
        const TKeyScriptStep& s = Steps[Next++];
        switch (s.Kind) {
            case TKeyScriptStep::Wait:
                if (s.Value > 0) {
                    // The wait's own frame counts as its first. With "wait 3" this frame returns
                    // with WaitLeft 2, the next two frames only count down, and steps resume on
                    // the fourth frame. "wait 0" goes straight on in the same frame.
                    WaitLeft = s.Value - 1;
                    return;
                }
                break;
            case TKeyScriptStep::Down: PushKey(s.Value, true, s.Shift); break;
            case TKeyScriptStep::Up: PushKey(s.Value, false, s.Shift); break;
            // A failed save is logged and the script goes on. With no ScreenSurface the step is
            // skipped without a message.
            case TKeyScriptStep::Shot:
                if (ScreenSurface && SDL_SaveBMP(ScreenSurface, s.File.c_str()) != 0)
                    Log->Error("Cannot save " + s.File, "PWKeyScriptUnit, TKeyScript.Frame");
                break;
            // Quit ends this frame's steps. Any later steps still run on the following frames.
            case TKeyScriptStep::Quit: PushQuit(); return;
            case TKeyScriptStep::JoyDown:
            case TKeyScriptStep::JoyUp:
            case TKeyScriptStep::JoyHat:
            case TKeyScriptStep::JoyAxis: PushJoy(s); break;
        }
    }
    // Reached only on frames that end with every step used, so idle counting starts once the
    // script is done.
    if (++IdleFrames == IdleLimit) {
        Log->Warning("Key script used up; closing the window.", "PWKeyScriptUnit, TKeyScript.Frame");
        PushQuit();
    }
}

void StartKeyScript() {
    // Pacing is switched off only for exactly "1", and it is checked whether or not a script is
    // named.
    if (const char* pacing = std::getenv("PEBBLEWICK_NOPACING"); pacing && std::string(pacing) == "1") {
        FramePacing = false;
        Log->Status("Frame pacing off.", ScriptSource);
    }
    const char* file = std::getenv("PEBBLEWICK_KEYSCRIPT");
    // An unset or empty variable means no script.
    if (!file || !*file) return;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto script = std::make_unique<TKeyScript>();
    std::string error;
    // If the file cannot be read, in is failed and error stays empty, so the log line has no
    // bracketed part. A parse error adds "(line N: ...)".
    if (!in || !script->Parse(text.str(), error)) {
        Log->Error(std::string("Key script not used: ") + file + (error.empty() ? "" : " (" + error + ")"),
                   ScriptSource);
        return;
    }
    Log->Status(std::string("Key script: ") + file, ScriptSource);
    // The script is stored before the hook is set, so the hook never finds ActiveScript empty.
    ActiveScript = std::move(script);
    ScreenFrameHook = [] { ActiveScript->Frame(); };
}

void StopKeyScript() {
    // The hook is cleared before the script is freed, so no frame can call Frame on a destroyed
    // script.
    ScreenFrameHook = nullptr;
    ActiveScript.reset();
}
