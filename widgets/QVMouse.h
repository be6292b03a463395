// QVMouse: screen objects with a rectangle that turn raw SDL events into calls
// of their own handlers, and the list that offers every event to them,
// topmost first.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Toolbox.h"

class TMouseObject {
public:
    TMouseObject() = default;
    virtual ~TMouseObject() = default;
    TMouseObject(const TMouseObject&) = delete;
    TMouseObject& operator=(const TMouseObject&) = delete;

    // The rectangle, both corners inclusive.
    int32_t Left = -1;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool MouseInside = false;  // the pointer was inside at the last motion event

    // Messages the default handlers put into MouseMessages.
    std::string OnClick, OnMouseDown, OnMouseUp, OnMouseEnter, OnMouseLeave, OnMouseMove;
    std::string Name;  // shown in the dispatch trace
    bool Clicked = false;
    bool Enabled = true;  // a disabled object takes no events

    // Left <= x <= Right and Top <= y <= Bottom, x and y taken as 16-bit unsigned.
    bool Contains(int x, int y) const;

    // Turns an SDL event into one of the calls below; true when handled.
    virtual bool HandleEvent(SDL_Event* Event, bool P2x2);
    virtual bool MouseDown(int x, int y, int button);
    virtual bool MouseUp(int x, int y, int button);
    virtual bool MouseMove(int x, int y, int state);
    virtual bool MouseEnter(int x, int y, int state);
    virtual bool MouseLeave(int x, int y, int state);
    virtual bool Click(int x, int y, int button);
    virtual bool KeyDown(int key);
    virtual bool KeyUp(int key);
    virtual void Draw() = 0;
};

// The registered objects, bottom first (not owned). Events go to the topmost
// object first, down to the floor; the first one that takes it ends the search.
class TMouseObjects {
public:
    // The dispatch routine registered with the video layer.
    bool HandleEvent(SDL_Event* Event, bool P2x2);

    // Registers an object on top of the others (once; a second Add does nothing).
    void Add(TMouseObject* object);
    // Takes an object out of the list; nothing when it is not in it. The floor
    // is kept within the list.
    void Remove(TMouseObject* object);
    int Count() const { return static_cast<int>(Objects.size()); }
    TMouseObject* Get(int index) const;

    // A modal layer: saves the floor and raises it to the current count, so
    // that only objects added afterwards take events. RestoreFloor goes back to
    // the saved floor (floor 0 when none was saved).
    void RaiseFloor();
    void RestoreFloor();
    uint16_t Floor() const { return FFloor; }

private:
    std::vector<TMouseObject*> Objects;
    TStack FloorStack;
    uint16_t FFloor = 0;
};

// The module's list and message queue, created by QVMouseUnitStart (which also
// registers the list's dispatch with the video layer) and freed by QVMouseUnitEnd.
extern TMouseObjects* MouseObjects;
extern TFIFOStringList* MouseMessages;
void QVMouseUnitStart();
void QVMouseUnitEnd();
