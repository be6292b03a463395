// PWOptionsUnit: the options screen, a menu over the dimmed current screen
// that sets the music and sound-effect volumes (heard at once) and the
// controls (window size, key taps, keys; PWControls.h), which are saved to
// the settings file when it closes. F12 opens it from every screen of the game.
#pragma once

#include <memory>

class TMenu;

class TOptions {
public:
    // Builds the menu and shows the volumes of the configuration.
    TOptions();
    ~TOptions();
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;

    // Runs the options screen until Escape, or Return or Space on "Back";
    // the screen below is restored as it was.
    void Show();

    std::unique_ptr<TMenu> Menu;
};

// The game's options screen, created and freed by TMain. While it exists, the
// screens' F12 hook shows it.
extern TOptions* Options;

// The option value (0..10) a volume shows: volume x 10, rounded.
int VolumeStep(float volume);
