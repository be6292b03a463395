// vcc_EditBox: a one-line text entry with a blinking cursor: a character,
// or (CursorBlock) a filled block of a character's size; Frame draws a line
// around the box.
#pragma once

#include <cstdint>
#include <string>

#include "VisualComponent.h"

class TFont;

class TEditBox : public TVisualComponent {
public:
    TEditBox();

    int32_t TextAlign = 0;  // 0 left, 1 centred, 2 right
    int32_t TextCase = 0;   // 0 as typed, 1 capitals, 2 small letters
    char PasswordChar = 0;  // when not 0 the text shows as this character repeated
    char CursorChar = '_';
    int32_t MaxLength = 0;  // 0: nothing can be typed
    uint8_t BackgroundR = 0, BackgroundG = 0, BackgroundB = 0;
    bool Transparent = false;
    int32_t FrameColor = -1;       // 0xRRGGBB of the line around the box; -1 none
    bool CursorBlock = false;      // the cursor is a filled block ...
    uint32_t CursorColor = 0xFFFFFF;  // ... of this colour (0xRRGGBB)
    // The edit box keeps its own box in 16-bit unsigned numbers (a box left of
    // or above 0 wraps around); the rectangle of TMouseObject stays untouched.
    uint16_t BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;
    int32_t TextX = 0, TextY = 0;
    TFont* Font = nullptr;  // not owned
    bool Active = false;    // the cursor is shown
    int32_t CursorBlinkRate = 60;
    int32_t BlinkCounter = 0;
    std::string Text;
    bool Done = false;  // Return or Escape was typed; never cleared here

    // Fills the box, prints the text and (when Active) the blinking cursor.
    void Draw() override;
    // Takes at most one typed character from the key buffer.
    virtual void ProcessKeys();
    // Draw, Flip and ProcessKeys until Done.
    virtual void Run();
    // The text as shown (password characters instead of the text).
    std::string ShownText() const;

private:
    void Apply();
};
