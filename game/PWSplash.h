// PWSplashUnit: the title picture shown while the game starts: the two logos,
// the credit lines and the version line, composed once on a 640 x 480 image.
#pragma once

#include <memory>
#include <string>

class TImage;

// The six credit lines, top to bottom.
extern const char* const SplashCredits[6];

class TSplashScreen {
public:
    TSplashScreen(const std::string& version, const std::string& build);
    ~TSplashScreen();
    TSplashScreen(const TSplashScreen&) = delete;
    TSplashScreen& operator=(const TSplashScreen&) = delete;

    void Show();  // draws the picture; the caller flips
    void Hide();  // clears the screen to black

    std::unique_ptr<TImage> Picture;
};
