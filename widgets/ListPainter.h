// TListPainter: draws the frames of a screen built around a list box only as
// far as they change. Most frames of a list screen differ from the one before
// only in the colour of the pulsing cursor bar; such a frame is drawn with
// the drawing target clipped to the selected row, and only that row is
// compared with the picture shown. The pixels come out exactly as a full
// drawing would make them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ListBox.h"

class TListPainter {
public:
    // Draws one frame with draw (everything the screen draws in a frame, the
    // box included) and shows it (Flip or FlipPart):
    // - all of it on the first frame, after Forget, or when the box's
    //   selection, scroll position or items changed, or the key (whatever
    //   else the frame shows, in the caller's words) is another;
    // - only the selected row when just the cursor bar's colour changed;
    // - nothing when nothing changed: the frame is only waited for.
    void Frame(TListBox& box, const std::function<void()>& draw, const std::string& key = std::string());
    // Something else drew on the screen: the next frame is drawn and
    // compared in full.
    void Forget() { Valid = false; }

private:
    bool Valid = false;
    int32_t ItemIndex = 0, TopItem = 0;
    std::vector<std::string> Items;
    std::string Key;
    TListBoxColor Cursor;
};

// Runs draw with the drawing target clipped to the rectangle: nothing
// outside it changes.
void DrawClipped(int x, int y, int width, int height, const std::function<void()>& draw);
