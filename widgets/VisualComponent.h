// VisualComponentUnit: the base of every widget. A widget has a unique number,
// its kind, and is configured through the global setup command handler with
// setup strings that it reads back with the getters below. Settings are
// applied lazily: Setup only stores them and sets Dirty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QVMouse.h"

// A widget's box and text anchor computed from its X, Y, Width, Height,
// AlignX, AlignY and TextAlign settings (shared by every widget kind).
struct TBoxPlacement {
    int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
    int32_t Width = 0, Height = 0;
    int32_t TextAlign = 0;  // 0 left, 1 centred, 2 right
    int32_t TextX = 0;      // anchor x of the text for that alignment
};

class TVisualComponent : public TMouseObject {
public:
    TVisualComponent();
    // Forgets every setting of the widget.
    ~TVisualComponent() override;

    int32_t ID;        // unique, counted up from 0 per widget made
    std::string Kind;  // "EditBox", "ListBox" or "Menu"
    bool Dirty = false;

    // The widget's name in the setup command handler: its ID in decimal.
    std::string InstanceName() const { return std::to_string(ID); }

    // Stores the settings of text and sets Dirty; a bad item raises the
    // handler's error (items before it stay stored).
    void Setup(const std::string& text);
    void ClearSetup();

    bool Exists(const std::string& key) const;
    std::string GetValue(const std::string& key) const;               // empty when absent
    std::vector<std::string> GetValues(const std::string& key) const;  // every value of a collecting key
    int32_t GetInt(const std::string& key) const;  // 0 when absent or not a whole number
    bool GetBool(const std::string& key) const;    // YES, Y, I, TRUE, 1 in any case
    char GetChar(const std::string& key) const;    // first character; 0 when absent or empty

protected:
    // The box placement rule: AlignX CENTER or RIGHT moves the box left by
    // half or all of its width (anything else: X is the left edge), AlignY
    // CENTER or BOTTOM moves it up likewise; the text anchor is the left edge,
    // the middle or the right edge by TextAlign.
    TBoxPlacement PlaceBox() const;
};

// The number the next widget gets.
extern int32_t NextVisualComponentID;
