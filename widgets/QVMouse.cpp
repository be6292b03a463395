/*
 * Holds the list of screen objects that SDL events are offered to, topmost first and down to a
 * floor, and the queue that their default handlers post message strings to. Each object's
 * HandleEvent checks the event against its rectangle and turns it into a key, move, enter, leave,
 * press or release call. A release also sets Clicked and calls Click. QVMouseUnitStart creates
 * both globals and hooks the list's dispatch into the video layer; QVMouseUnitEnd frees them.
 */
#include "QVMouse.h"

#include <algorithm>

#include "Logger.h"
#include "QV_SDL.h"

TMouseObjects* MouseObjects = nullptr;
TFIFOStringList* MouseMessages = nullptr;

namespace {
// An empty message stands for "no message": nothing is queued for it, so the
// queue only ever holds messages somebody asked for.
void Post(const std::string& message) {
    if (MouseMessages && !message.empty()) MouseMessages->Add(message);
}
}  // namespace

// ---------------------------------------------------------------------------
// TMouseObject

bool TMouseObject::Contains(int x, int y) const {
    // Negative coordinates wrap to large values: x = -1 becomes 65535, which lies outside any
    // rectangle whose Right is lower.
    const int32_t ux = static_cast<uint16_t>(x);
    const int32_t uy = static_cast<uint16_t>(y);
    return Left <= ux && ux <= Right && Top <= uy && uy <= Bottom;
}

bool TMouseObject::HandleEvent(SDL_Event* Event, bool P2x2) {
    if (!Enabled || !Event) return false;
    // Motion and button events of SDL 1.2 both keep the pointer position in
    // the two 16-bit fields after the first four bytes, and the button (or the
    // button state) in the third byte.
    int x, y, third;
    if (Event->type == SDL_MOUSEMOTION) {
        x = Event->motion.x;
        y = Event->motion.y;
        third = Event->motion.state;
    } else {
        x = Event->button.x;
        y = Event->button.y;
        third = Event->button.button;
    }
    // Halves the coordinates: (640, 301) becomes (320, 150).
    if (P2x2) {
        x = static_cast<uint16_t>(x) >> 1;
        y = static_cast<uint16_t>(y) >> 1;
    }
    switch (Event->type) {
        case SDL_KEYDOWN: return KeyDown(Event->key.keysym.sym);
        case SDL_KEYUP: return KeyUp(Event->key.keysym.sym);
        // On the first motion inside, MouseEnter follows MouseMove and its result replaces
        // MouseMove's. Leaving calls only MouseLeave. Motion that stays outside returns false, so
        // the objects below still get it.
        case SDL_MOUSEMOTION: {
            bool result = false;
            if (Contains(x, y)) {
                result = MouseMove(x, y, third);
                if (!MouseInside) {
                    result = MouseEnter(x, y, third);
                    MouseInside = true;
                }
            } else if (MouseInside) {
                result = MouseLeave(x, y, third);
                MouseInside = false;
            }
            return result;
        }
        // Presses and releases outside the rectangle are declined, so they go on to the objects
        // below.
        case SDL_MOUSEBUTTONDOWN: return Contains(x, y) ? MouseDown(x, y, third) : false;
        case SDL_MOUSEBUTTONUP: return Contains(x, y) ? MouseUp(x, y, third) : false;
        default: return false;
    }
}

bool TMouseObject::MouseDown(int, int, int) {
    Post(OnMouseDown);
    return true;
}

// Every release inside counts as a click; no matching press inside is required.
bool TMouseObject::MouseUp(int x, int y, int button) {
    Post(OnMouseUp);
    Clicked = true;
    Click(x, y, button);
    return true;
}

bool TMouseObject::MouseMove(int, int, int) {
    Post(OnMouseMove);
    return true;
}

bool TMouseObject::MouseEnter(int, int, int) {
    Post(OnMouseEnter);
    return true;
}

bool TMouseObject::MouseLeave(int, int, int) {
    Post(OnMouseLeave);
    return true;
}

bool TMouseObject::Click(int, int, int) {
    Post(OnClick);
    return true;
}

// Key events are declined by default, so they pass down the list.
bool TMouseObject::KeyDown(int) { return false; }
bool TMouseObject::KeyUp(int) { return false; }

// ---------------------------------------------------------------------------
// TMouseObjects

bool TMouseObjects::HandleEvent(SDL_Event* Event, bool P2x2) {
    if (Objects.empty()) return false;
    int taker = -1;
    // The search goes from the top down to FFloor inclusive; objects below the floor never see
    // events.
    for (int i = Count() - 1; i >= static_cast<int>(FFloor); --i) {
        if (Objects[static_cast<size_t>(i)]->HandleEvent(Event, P2x2)) {
            taker = i;
            break;
        }
    }
    if (taker >= 0)
        Log->Trace("Event handled by object number " + std::to_string(taker) + " (" +
                   Objects[static_cast<size_t>(taker)]->Name + ")");
    else
        Log->Trace("Event not handled by any objects.");
    return taker >= 0;
}

void TMouseObjects::Add(TMouseObject* object) {
    if (!object || std::find(Objects.begin(), Objects.end(), object) != Objects.end()) return;
    Objects.push_back(object);
}

void TMouseObjects::Remove(TMouseObject* object) {
    const auto it = std::find(Objects.begin(), Objects.end(), object);
    if (it == Objects.end()) return;
    Objects.erase(it);
    if (FFloor > Objects.size()) FFloor = static_cast<uint16_t>(Objects.size());
}

TMouseObject* TMouseObjects::Get(int index) const {
    return index >= 0 && index < Count() ? Objects[static_cast<size_t>(index)] : nullptr;
}

void TMouseObjects::RaiseFloor() {
    FloorStack.Push4(FFloor);
    // The floor is 16-bit, so it is capped at 0xFFFF.
    FFloor = static_cast<uint16_t>(std::min<size_t>(Objects.size(), 0xFFFF));
}

void TMouseObjects::RestoreFloor() {
    // With nothing saved the floor drops to 0 and every object takes events again. The floor is
    // clamped if objects were removed since it was raised.
    FFloor = FloorStack.Size() >= 4 ? static_cast<uint16_t>(FloorStack.Pop4()) : 0;
    if (FFloor > Objects.size()) FFloor = static_cast<uint16_t>(Objects.size());
}

// ---------------------------------------------------------------------------
// Module start and end

void QVMouseUnitStart() {
    // Ending first frees a list and queue left by an earlier start before new ones replace them.
    QVMouseUnitEnd();
    MouseObjects = new TMouseObjects();
    MouseMessages = new TFIFOStringList();
    // The video layer keeps its handlers until it ends, which may be after this
    // module: the handler goes through the global, which is null by then.
    AddEventHandler([](SDL_Event* event, bool p2x2) {
        return MouseObjects ? MouseObjects->HandleEvent(event, p2x2) : false;
    });
}

void QVMouseUnitEnd() {
    // Only the list itself is freed; the registered objects belong to their owners.
    delete MouseObjects;
    MouseObjects = nullptr;
    delete MouseMessages;
    MouseMessages = nullptr;
}
