#include "PWOptions.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Image.h"
#include "Menu.h"
#include "MusicCollection.h"
#include "PWConfig.h"
#include "PWControls.h"
#include "PWScreens.h"
#include "PWSettings.h"
#include "QV_SDL.h"
#include "WaveCollection.h"

TOptions* Options = nullptr;

namespace {
// The menu box: 520 pixels wide, as high as the rows shown, centred on the
// 640 x 480 screen (520 x 144 for four rows).
constexpr int BoxX = 60, BoxWidth = 520, BoxHeight = 144, RowHeight = 36;

const char* const OptionList = "{0%=0|10%=1|20%=2|30%=3|40%=4|50%=5|60%=6|70%=7|80%=8|90%=9|100%=10}";

// The volume an option value text stands for (0..10 -> 0.0..1.0).
float VolumeOf(const std::string& value) {
    try {
        return static_cast<float>(std::stoi(value)) / 10.0f;
    } catch (const std::exception&) {
        return 0.0f;
    }
}
}  // namespace

int VolumeStep(float volume) { return static_cast<int>(std::lround(volume * 10.0f)); }

TOptions::TOptions() : Menu(std::make_unique<TMenu>()) {
    Menu->Setup("X=" + std::to_string(320) + "|Y=" + std::to_string(240) + "|Width=" + std::to_string(BoxWidth) +
                "|Height=" + std::to_string(BoxHeight) + "|AlignX=center|AlignY=center|CycleOptions=N|" +
                "Font1=0|Font2=5|Font3=3|TextAlign=Center|TextOffsetY=0|RowHeight=36|" +
                "KeyUp=Up|KeyDown=Down|KeyLeft=Left|KeyRight=Right|KeySelect=Return|KeyEscape=Escape");
    // Two-way items (key taps, rewind, movement) flip with Left, Right or
    // Return; the selected row has arrows besides its colour.
    Menu->Setup("ToggleTwoOptions=Y|SelectedMark=FFC040|SelectedBackground=2A2010");
    Menu->Setup(std::string("ItemExt=\"@OPTIONS\" \"Back=B\" \"%MV%Music volume: ") + OptionList + "\"");
    Menu->Setup(std::string("ItemExt=\"%SV%Effects volume ") + OptionList + "\"");
    Menu->Setup(ControlItemsSetup());
    const float music = Config ? Config->MusicVolume : 1.0f;
    const float sound = Config ? Config->SoundVolume : 1.0f;
    Menu->SetOptionValue("MV", std::to_string(VolumeStep(music)));
    Menu->SetOptionValue("SV", std::to_string(VolumeStep(sound)));
    ShowControls(*Menu);
}

TOptions::~TOptions() = default;

void TOptions::Show() {
    Menu->Finished = false;
    ShowControls(*Menu);
    Menu->SelectItem("B");
    const float musicBefore = Config ? Config->MusicVolume : 0.0f;
    const float soundBefore = Config ? Config->SoundVolume : 0.0f;

    // The screen as it was, at half brightness behind the menu.
    auto backdrop = std::make_unique<TImage>(640, 480);
    GrabScreen(0, 0, backdrop.get());
    SDL_SetAlpha(backdrop->Surface, SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWACCEL, 128);
    ClearScreen(0, 0, 0);
    DrawImage(0, 0, backdrop.get());

    int boxHeight = 0;
    // What the box showed when last drawn: a frame that would draw the same
    // is only waited for.
    std::string shown;
    for (;;) {
        Menu->ProcessKeys();
        const float music = VolumeOf(Menu->GetOptionValue("MV"));
        if (Config && music != Config->MusicVolume) {
            Config->MusicVolume = music;
            if (MusicCollection) MusicCollection->SetMasterVolume(music);
        }
        const float sound = VolumeOf(Menu->GetOptionValue("SV"));
        if (Config && sound != Config->SoundVolume) {
            Config->SoundVolume = sound;
            if (WaveCollection) WaveCollection->SetMasterVolume(sound);
        }
        ApplyControlOptions(*Menu);
        const auto drawFrame = [&] {
            // The box grows with the rows of the level shown; when it
            // shrinks, the dimmed screen comes back around it.
            const int height = std::max(BoxHeight, static_cast<int>(Menu->ShownItems.size()) * RowHeight);
            std::string look = std::to_string(height) + ' ' + std::to_string(Menu->Cursor);
            for (size_t r = 0; r < Menu->ShownItems.size(); ++r)
                look += '\n' + std::to_string(Menu->Items[static_cast<size_t>(Menu->ShownItems[r])].ItemKind) +
                        Menu->RowText(static_cast<int32_t>(r));
            if (look == shown) {
                FlipPart(0, 0, 0, 0);
                PumpEvents();
                ScreenFrameDone();
                return;
            }
            shown = look;
            if (height < boxHeight) {
                ClearScreen(0, 0, 0);
                DrawImage(0, 0, backdrop.get());
            }
            boxHeight = height;
            Menu->Top = 240 - height / 2;
            Menu->Bottom = Menu->Top + height - 1;
            FillRectangle(BoxX + 1, Menu->Top + 1, BoxWidth - 2, height - 2, 0, 0, 0);
            FrameRectangle(BoxX, Menu->Top, BoxWidth, height, 112, 112, 112);
            Menu->Draw();
            Flip();
            PumpEvents();
            ScreenFrameDone();
        };
        drawFrame();
        if (ChooseControlItem(*Menu, drawFrame)) continue;
        if (Menu->Finished) {
            const std::string id = Menu->SelectedID();
            // Selecting a volume item does not leave the screen.
            if ((Menu->EndKey == SDLK_SPACE || Menu->EndKey == SDLK_RETURN) && (id == "MV" || id == "SV"))
                Menu->Finished = false;
            else
                break;
        }
    }

    SDL_SetAlpha(backdrop->Surface, SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWACCEL, 255);
    DrawImage(0, 0, backdrop.get());
    StoreControls();
    SaveSettings();
    // Kept at once, so that a crash or a killed window later loses nothing.
    if (Config && (Config->MusicVolume != musicBefore || Config->SoundVolume != soundBefore)) Config->Save();
}
