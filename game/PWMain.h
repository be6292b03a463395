// PWMainUnit: the game application. TMain brings the services up (video,
// audio, data archive, fonts, sounds, music, options), shows the title with
// its "Press Space!" wait and hands over to the game flow, or in test mode
// straight to the play of one map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TSplashScreen;

// The game's identification.
extern const char* const GameVersion;  // "1.06"
extern const char* const GameBuild;    // "0002"
extern const char* const GameDate;     // "2018.12.17"

// "Pebblewick V1.06 Build 0002 (2018.12.17)": the caption and the log banner.
std::string CaptionText(const std::string& version, const std::string& build, const std::string& date);

// The font-select character of the "Press Space!" prompt in frame c (0..127)
// of its colour cycle: font 7, briefly font 4 twice near the end.
char PressSpaceFont(int frame);

// The title's "Press Space!" wait, below the title picture (null: a black
// screen): the blinking prompt and the help hint until Space is held. H
// shows the "How to play" page and then the title again.
void PressSpaceWait(TSplashScreen* splash);

// What the command line asks for.
struct TCommandLine {
    std::string TestPackFile;  // empty unless a test map was asked for
    int32_t TestMapIndex = -1; // -1: normal start
    bool FullScreen = false;
    int Scale = 0;             // "-scale N": 1..4; 0 when not given (or not valid)
    std::string RecordFile;    // "-record FILE" with a test map: where its completed run goes
};
// Reads the global parameters: traces each, removes the word "FullScreen"
// (any case) and "-scale N" (a bad N is logged and ignored), and decodes
// "-testmap CODE PACK" ("/" works too) with an optional "-record FILE". A code of
// another check number, of the wrong length or that is not hexadecimal, or a
// missing pack argument, gives a normal start.
TCommandLine ParseGameCommandLine();

class TMain {
public:
    TMain(const std::string& version, const std::string& build, const std::string& date);
    ~TMain();
    TMain(const TMain&) = delete;
    TMain& operator=(const TMain&) = delete;

    void Run();

    // Fills the command-line fields from the global parameters.
    void ParseCommandLine();

    std::string TestPackFile;
    int32_t TestMapIndex = -1;
    bool FullScreen = false;
    int Scale = 0;
    std::string RecordFile;
    std::unique_ptr<TSplashScreen> Splash;

private:
    void MountDataArchive();
    void PressSpace();
};

// The file holding the game's data: Pebblewick.vev4 beside the executable
// when it exists, else the executable itself when data is appended to it,
// else Pebblewick.vev4 in the shared data folder of an installed game, else
// the executable (which then holds no data).
std::string DataArchiveFile();

// Thrown by the video layer's halt (window closed: code 2, no video: code 1)
// so that the program still ends its units in reverse order. Not derived from
// std::exception, so that no handler for ordinary errors swallows it.
struct TProgramHalt {
    int Code;
};
[[noreturn]] void HaltProgram(int code);
