/*
 * Brings the game up and hands control to the game flow. TMain's constructor reads the command
 * line and the saved controls, opens video and audio, mounts the archive that DataArchiveFile
 * finds, and shows the splash. It then loads sounds, playlists and music and creates the options
 * screen. Run applies the saved volumes and waits on the blinking "Press Space!" title unless a
 * test map was asked for. It then frees the splash and starts either the full game or the play of
 * one test map, with an optional recording. ParseGameCommandLine returns a plain TCommandLine that
 * ParseCommandLine copies into TMain's fields.
 */
#include "PWMain.h"

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "FontCollection.h"
#include "InstallFolders.h"
#include "Logger.h"
#include "MusicCollection.h"
#include "PWConfig.h"
#include "PWControls.h"
#include "PWFolders.h"
#include "PWGame.h"
#include "PWHelp.h"
#include "PWKeyScript.h"
#include "PWOptions.h"
#include "PWScreens.h"
#include "PWSplash.h"
#include "Parameters.h"
#include "Playlist.h"
#include "QVAudio.h"
#include "QVStream.h"
#include "QV_SDL.h"
#include "Stream.h"
#include "Toolbox.h"
#include "VEV4HighLevel.h"
#include "VEV4LowLevel.h"
#include "WaveCollection.h"

const char* const GameVersion = "1.06";
const char* const GameBuild = "0002";
const char* const GameDate = "2018.12.17";

namespace {
// Source tag for the log messages of the constructor and MountDataArchive.
const char* const CreateSource = "PWMainUnit, TMain.Create";
}

std::string CaptionText(const std::string& version, const std::string& build, const std::string& date) {
    return "Pebblewick V" + version + " Build " + build + " (" + date + ")";
}

char PressSpaceFont(int frame) {
    // Positions 1..16 of the cycle, 8 frames each; 14 and 16 flash in font 4.
    static const char Fonts[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 4, 7, 4};
    // Any frame, negative ones included, is folded into 0..127, and each entry covers 8 frames.
    // Frame 104 gives entry 13 (font 4), frame 100 gives entry 12 (font 7), and frame -1 folds to
    // 127, which is entry 15 (font 4).
    return Fonts[((frame % 128 + 128) % 128) / 8];
}

// Throws instead of exiting, so the stack unwinds through the callers' handlers and destructors.
void HaltProgram(int code) { throw TProgramHalt{code}; }

std::string DataArchiveFile() {
    const std::string beside = ExecutableFolder() + "Pebblewick.vev4";
    if (FileExists(beside)) return beside;
    std::error_code ec;
    // The running program's path comes from /proc. When that link cannot be read, the first
    // command-line parameter is used.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string program = ec ? Parameters->Param(0) : self.string();
    // An installed game keeps its data with its other shared files.
    if (!HasAppendedArchive(program)) {
        const std::string shared = InstalledDataFolder();
        if (!shared.empty() && FileExists(shared + "Pebblewick.vev4")) return shared + "Pebblewick.vev4";
    }
    // If the data is appended to the executable, or no archive was found elsewhere, the executable
    // itself is returned.
    return program;
}

TMain::TMain(const std::string& version, const std::string& build, const std::string& date) {
    if (StreamOpener) StreamOpener->CacheEnabled = false;
    // Seeds rand from the steady clock's milliseconds, so PWRandom's draws differ from run to run.
    std::srand(static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    const std::string caption = CaptionText(version, build, date);
    Log->Banner(caption, CreateSource);
    ParseCommandLine();
    LoadControls();
    // A valid -scale wins over the saved WindowScale. Scale 0 means none was given.
    ScaleRequest = Scale > 0 ? Scale : Controls.WindowScale;

    // A 640x480, 32-bit screen, full screen only when the FullScreen word was given.
    InitVideo(640, 480, 32, VIDEO_BACKSURFACE | (FullScreen ? SDL_FULLSCREEN : 0));
    Init_Audio();
    SetCaption(caption);
    SDL_ShowCursor(0);
    SetFrameRate(60);
    MountDataArchive();
    // In test-map mode, audio is marked not ready once the archive is mounted.
    if (TestMapIndex != -1) AudioReady = false;

    if (FontCollection) FontCollection->Load("controls.ini", "Game.Fonts");
    // The splash is shown and flipped before the sounds, playlists and music load, so the title is
    // on screen while they load.
    Splash = std::make_unique<TSplashScreen>(version, build);
    Splash->Show();
    Flip();

    if (WaveCollection) WaveCollection->Load("controls.ini", "Waves");
    if (PlayLists) PlayLists->Load("controls.ini", "PlayLists");
    if (MusicCollection) {
        MusicCollection->Load("controls.ini", "Music");
        MusicCollection->ListSongs();
    }
    Options = new TOptions();
    // The hook captures nothing and reads the global Options on each call, so it does nothing once
    // Options is null.
    OptionsScreenHook = [] {
        if (Options) Options->Show();
    };
}

TMain::~TMain() {
    // The hook is cleared before Options is deleted and set to null. The splash goes next, and
    // Finalize runs last.
    OptionsScreenHook = nullptr;
    delete Options;
    Options = nullptr;
    Splash.reset();
    Finalize();
}

void TMain::MountDataArchive() {
    const std::string file = DataArchiveFile();
    // Without Volumes nothing is mounted. A mount failure is only logged, and start-up continues.
    if (!Volumes) return;
    try {
        Volumes->Mount(file, 100, true);
    } catch (const std::exception& e) {
        Log->Error("Cannot open the data archive " + file + ": " + e.what(), CreateSource);
    }
}

TCommandLine ParseGameCommandLine() {
    TCommandLine result;
    // Every parameter is traced as "index. value" before any of them is removed.
    for (int i = 0; i < Parameters->Count(); i++) Log->Trace(std::to_string(i) + ". " + Parameters->Param(i));
    result.FullScreen = Parameters->Extract("FullScreen");
    if (Parameters->FindSwitch("scale", false) >= 0) {
        // Only a valid number is taken with the switch, so a bad one never
        // swallows the argument after it.
        const std::string n = Parameters->SwitchValue("scale", false);
        // Only one digit from 1 to MAX_WINDOW_SCALE is taken. With a maximum of 4, "-scale 3"
        // gives 3, while "-scale 0" or "-scale 12" logs a warning and leaves the value among the
        // parameters.
        if (n.size() == 1 && n[0] >= '1' && n[0] <= '0' + MAX_WINDOW_SCALE) {
            result.Scale = n[0] - '0';
            Parameters->SwitchValue("scale", true);
        } else {
            // At most 20 characters of the bad value go into the log.
            Log->Warning("Window scale ignored: '" + n.substr(0, 20) + "' (a whole number from 1 to " +
                             std::to_string(MAX_WINDOW_SCALE) + " must follow -scale)",
                         "PWMainUnit, TMain.ParseCommandLine");
            Parameters->FindSwitch("scale", true);
        }
    }
    if (Parameters->FindSwitch("record", false) >= 0) {
        result.RecordFile = Parameters->SwitchValue("record", true);
        // -record without a value logs a warning and leaves RecordFile empty.
        if (result.RecordFile.empty())
            Log->Warning("-record needs a file name; the run is not recorded", "PWMainUnit, TMain.ParseCommandLine");
    }
    const int s = Parameters->FindSwitch("testmap", false);
    // Test mode needs the switch followed by two parameters, the code and the pack. With fewer,
    // the start is normal.
    if (s < 0 || Parameters->Count() < s + 3) return result;
    result.TestPackFile = StartPath(Parameters->Param(s + 2));
    Log->Trace(result.TestPackFile);
    uint32_t v;
    try {
        TCoder1732 coder;
        // Decode throws on a code it cannot read. The catch below turns that into a normal start.
        v = static_cast<uint32_t>(coder.Decode(Parameters->Param(s + 1)));
    } catch (const std::exception& e) {
        // A code that is not hexadecimal: a normal start.
        Log->Warning(std::string("Test map code ignored: ") + e.what(), "PWMainUnit, TMain.ParseCommandLine");
        return result;
    }
    Log->Trace(static_cast<long long>(v));
    // The bits above the lowest 10 must equal TestMapCheck, and the low 10 bits give the map index
    // 0..1023. For example, TestMapCheck * 1024 + 37 selects map 37. Any other high part leaves
    // TestMapIndex at -1.
    if ((v >> 10) == static_cast<uint32_t>(TestMapCheck)) result.TestMapIndex = static_cast<int32_t>(v & 1023);
    return result;
}

void TMain::ParseCommandLine() {
    const TCommandLine c = ParseGameCommandLine();
    TestPackFile = c.TestPackFile;
    TestMapIndex = c.TestMapIndex;
    FullScreen = c.FullScreen;
    Scale = c.Scale;
    RecordFile = c.RecordFile;
}

void PressSpaceWait(TSplashScreen* splash) {
    // The prompt's row, and under it the help hint.
    auto drawPromptRow = [] {
        // Clears the 44-pixel band from y 436 to the bottom (436 + 44 = 480) and puts the help
        // hint at y 464.
        FillRectangle(0, 436, 640, 44, 0, 0, 0);
        DrawHelpHint(320, 464, ALIGN_CENTER);
    };
    drawPromptRow();
    int c = 0;
    // Only the prompt's row changes from frame to frame: the rest is
    // compared with the picture shown only on the first frame and after help.
    bool whole = true;
    do {
        // The prefix character from PressSpaceFont selects the font. c runs 0..127 to match its
        // table and wraps to 0 at 128.
        if (FontCollection) FontCollection->OutText(std::string(1, PressSpaceFont(c)) + "Press Space!", 320, 436, 1);
        // Flip paces the frame: no other wait here.
        if (whole) Flip();
        else FlipPart(0, 436, 640, 44);
        whole = false;
        if (++c == 128) c = 0;
        PumpEvents();
        ScreenFrameDone();
        // After the help page the whole picture is rebuilt: the splash or a black screen, then the
        // prompt row, then a full flip.
        if (HelpKeyHeld()) {
            ShowHowToPlay();
            if (splash) splash->Show();
            else ClearScreen(0, 0, 0);
            drawPromptRow();
            whole = true;
        }
    } while (!KeyHeldOrTapped(SDLK_SPACE));  // a tap within one slow frame counts too
}

void TMain::PressSpace() { PressSpaceWait(Splash.get()); }

void TMain::Run() {
    if (Config) {
        if (MusicCollection) MusicCollection->SetMasterVolume(Config->MusicVolume);
        if (WaveCollection) WaveCollection->SetMasterVolume(Config->SoundVolume);
    }
    // Test mode skips the title wait entirely.
    if (TestMapIndex == -1) PressSpace();
    if (Splash) Splash->Hide();
    // The splash is freed before the game starts, in both modes.
    Splash.reset();

    TGame game;
    // TestMapIndex -1 runs the full game flow. Otherwise one map of TestPackFile is played, with
    // RecordFile passed along.
    if (TestMapIndex == -1) game.Run();
    else game.PlayTestMap(TestPackFile, TestMapIndex, RecordFile);
}
