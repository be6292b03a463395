// PWKeyScriptUnit: for tests only. Plays a script of key events into the game
// so that it can run headless from start to end.
//
// When the environment variable PEBBLEWICK_KEYSCRIPT names a file, every frame
// of every screen takes the script's next step; the events are pushed as SDL
// events and the event pump handles them like real keys on the next frame.
// PEBBLEWICK_NOPACING=1 switches frame pacing off so that frames run at full
// speed. One command per line ('#' starts a comment):
//   wait N          let N frames pass
//   down KEY        key down (KEY: an SDL key name without "SDLK_", e.g.
//   up KEY          RETURN, SPACE, UP, F12, a; any letter case)
//   press KEY [N]   down, N frames (default 2), up
//   type TEXT       each character of TEXT pressed in turn
//   shot FILE       save the screen as it now shows as a BMP picture
//   quit            close the window
// and the same for a game controller (controller 0, as SDL reports it):
//   joydown BUTTON  button down (BUTTON: A, B, X, Y, BACK, GUIDE, START,
//   joyup BUTTON    LEFTSTICK, RIGHTSTICK, LEFTSHOULDER, RIGHTSHOULDER,
//   joypress BUTTON [N]   DPUP, DPDOWN, DPLEFT, DPRIGHT, or its number)
//   joyhat DIR      hat 0 to DIR (CENTERED, UP, DOWN, LEFT, RIGHT, or a number)
//   joyaxis AXIS V  axis AXIS (0 = left stick x, 1 = left stick y) to V
//                   (-32768 .. 32767)
// Once the script is used up and 10000 more frames have passed, the window is
// closed, so that a script that ends too early never leaves the game hanging.
#pragma once

#include <string>
#include <vector>

struct TKeyScriptStep {
    enum TKind { Wait, Down, Up, Shot, Quit, JoyDown, JoyUp, JoyHat, JoyAxis } Kind = Wait;
    int Value = 0;     // frames for Wait, the SDL key for Down and Up, the button, hat value or axis
    int Value2 = 0;    // the axis value for JoyAxis
    bool Shift = false;
    std::string File;  // for Shot
};

class TKeyScript {
public:
    // Reads the script text; false (and the line in error) when a line is bad.
    bool Parse(const std::string& text, std::string& error);
    // One frame: runs the steps due now.
    void Frame();
    bool Finished() const { return Next >= Steps.size(); }

    std::vector<TKeyScriptStep> Steps;
    size_t Next = 0;
    int WaitLeft = 0;
    int IdleFrames = 0;
};

// Installs the script named by PEBBLEWICK_KEYSCRIPT (if any) as the screens'
// frame hook and applies PEBBLEWICK_NOPACING. Logs what it did.
void StartKeyScript();
void StopKeyScript();
