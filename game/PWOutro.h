// PWOutroUnit: the game-end cut-scene. The hero hands the diamonds to the
// villain in his castle, the villain lets the hero's family go, they all walk
// out, and a closing message congratulates the player. Holding Space cuts
// every wait and movement short; the closing message waits for a fresh Space.
// Escape leaves the scene at once.
#pragma once

#include <memory>
#include <string>

class TImage;
class TImageCollection;

// Plays the whole outro with the "GameEnd" music and returns on Space (or at
// once on Escape).
void PlayOutro();

// The outro's steps, public so that tests can follow it.
class TOutro {
public:
    TOutro();
    ~TOutro();
    TOutro(const TOutro&) = delete;
    TOutro& operator=(const TOutro&) = delete;

    void Play();

    // Where the outro stands: 0 before the script, 1..20 the script's
    // actions, ClosingStep while the closing message waits for Space,
    // FinishedStep once it has returned.
    static constexpr int ClosingStep = 21;
    static constexpr int FinishedStep = 22;
    int Step = 0;
    // Diamonds that reached the villain and figures that left the screen.
    int DiamondsArrived = 0;
    int FiguresOut = 0;
    // Escape was pressed: the scene ends without its closing message.
    bool Leaving = false;

    // The scene's building blocks.
    void Wait(int frames);
    void Walk(int x1, int y1, int x2, int y2, int steps, const std::string& imageName);
    void Say(const std::string& text, int x, int y, int tailX, int tail, int alignment);
    void SaveBackground();
    void RestoreBackground();
    void DrawStage();
    void DiamondFlight();
    void FamilyExit();
    void ClosingMessage();
    // Space held cuts the current wait or movement short; Escape, held or
    // tapped once, every one that is left.
    bool CutShort();

private:
    TImage* Image(const std::string& name);
    void Show(const std::string& name, int x, int y);
    std::unique_ptr<TImageCollection> Images;
    std::unique_ptr<TImage> Background;
    std::string Song;
};
