/*
 * A one-line text entry: Apply copies the widget's settings into fields, Draw paints the box,
 * frame, text and blinking cursor, and ProcessKeys takes one key per call into Text. Run repeats
 * Draw, Flip and ProcessKeys until Return or Escape sets Done. Draw, ProcessKeys and Run each call
 * Apply first while Dirty is set.
 */
#include "EditBox.h"

#include <algorithm>

#include "Logger.h"
#include "QV_SDL.h"
#include "Toolbox.h"
#include "WidgetFonts.h"

TEditBox::TEditBox() { Kind = "EditBox"; }

void TEditBox::Apply() {
    const TBoxPlacement b = PlaceBox();
    TextAlign = b.TextAlign;
    BoxLeft = static_cast<uint16_t>(b.Left);
    BoxTop = static_cast<uint16_t>(b.Top);
    BoxRight = static_cast<uint16_t>(b.Right);
    BoxBottom = static_cast<uint16_t>(b.Bottom);
    TextX = b.TextX;
    Font = WidgetFont(GetInt("Font"));
    // Centres the font inside the box: a 20-pixel-high box with a 12-pixel font gives TextY =
    // BoxTop + offset + 4.
    TextY = BoxTop + GetInt("TextOffsetY") + (b.Height - WidgetFontHeight(Font)) / 2;
    Log->Trace("*** " + GetValue("Transparent"));
    Transparent = GetBool("Transparent");
    if (Transparent) Log->Trace("++Transparent++");
    HexToRGB(GetValue("Background"), BackgroundR, BackgroundG, BackgroundB);
    MaxLength = GetInt("MaxLength");
    // LookupPair yields "1", "2" or the fallback "0", and its first character minus '0' is the
    // number: "upper" gives 1, and any unknown setting gives 0.
    TextCase = LookupPair(GetValue("TextCase"), "UPPER,1,LOWER,2,0", true)[0] - '0';
    PasswordChar = GetChar("PasswordChar");
    CursorChar = Exists("CursorChar") ? GetChar("CursorChar") : '_';
    CursorBlinkRate = Exists("CursorBlinkRate") ? GetInt("CursorBlinkRate") : 60;
    // Without a Frame setting, FrameColor is -1, which Draw takes to mean no frame.
    FrameColor = Exists("Frame") ? static_cast<int32_t>(HexToInt(GetValue("Frame"))) : -1;
    CursorBlock = GetBool("CursorBlock");
    CursorColor = Exists("CursorColor") ? static_cast<uint32_t>(HexToInt(GetValue("CursorColor"))) : 0xFFFFFF;
    BlinkCounter = 0;
    Dirty = false;
}

std::string TEditBox::ShownText() const {
    return PasswordChar != 0 ? StringOfChar(PasswordChar, static_cast<int>(Text.size())) : Text;
}

void TEditBox::Draw() {
    if (Dirty) Apply();
    if (!Transparent) FillBox(BoxLeft, BoxTop, BoxRight, BoxBottom, BackgroundR, BackgroundG, BackgroundB);
    const auto channel = [](uint32_t color, int shift) { return static_cast<uint8_t>((color >> shift) & 0xFF); };
    if (FrameColor >= 0) {
        const uint32_t c = static_cast<uint32_t>(FrameColor);
        FrameRectangle(BoxLeft, BoxTop, BoxRight - BoxLeft + 1, BoxBottom - BoxTop + 1, channel(c, 16), channel(c, 8),
                       channel(c, 0));
    }
    const std::string s = ShownText();
    WidgetOutText(Font, s, TextX, TextY, TextAlign);
    // The cursor shows during the first half of each blink period: with the default rate of 60,
    // frames 0 to 29 show it and frames 30 to 59 hide it.
    if (Active && BlinkCounter < CursorBlinkRate / 2) {
        // The cursor stands at the end of the shown text.
        int32_t x = TextX;
        // Alignments other than 0 and 1 leave x at TextX.
        if (TextAlign == 0)
            x = TextX + WidgetTextWidth(Font, s);
        else if (TextAlign == 1)
            x = TextX + WidgetTextWidth(Font, s) / 2;
        if (CursorBlock) {
            // As wide as a capital M, as high as the font, a pixel clear of the text.
            const int32_t width = std::max(WidgetTextWidth(Font, "M"), 4);
            const int32_t height = std::max(WidgetFontHeight(Font), 4);
            FillRectangle(x + 1, TextY, width, height, channel(CursorColor, 16), channel(CursorColor, 8),
                          channel(CursorColor, 0));
        } else {
            WidgetOutText(Font, std::string(1, CursorChar), x, TextY, 0);
        }
    }
    ++BlinkCounter;
    if (BlinkCounter >= CursorBlinkRate) BlinkCounter = 0;
}

void TEditBox::ProcessKeys() {
    if (Dirty) Apply();
    uint8_t c = ReadKey(false);
    if (c == NO_KEY) return;
    // Case is changed before the key tests below, and only for the letters a to z or A to Z.
    if (TextCase == 1 && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (TextCase == 2 && c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    if (c == 0) {
        // The first byte of an extended key: its second byte is dropped. It is
        // read without waiting, so a lone 0 never stalls the screen.
        ReadKey(false);
    } else if (c == 8) {
        if (!Text.empty()) Text.pop_back();
    } else if (c >= 32) {
        // Every byte from 32 up is appended, including those above 127, but only while Text is
        // shorter than MaxLength.
        if (static_cast<int32_t>(Text.size()) < MaxLength) Text.push_back(static_cast<char>(c));
    }
    // Return (13) and Escape (27) are below 32, so they end input without being typed.
    if (c == 13 || c == 27) Done = true;
}

void TEditBox::Run() {
    if (Dirty) Apply();
    // Keys pressed before the box opened are discarded so they are not typed. Done is not reset,
    // so Run returns at once if an earlier run already finished.
    ClearKeyBuffer();
    while (!Done) {
        Draw();
        Flip();
        ProcessKeys();
    }
}
