// Mouse objects: event decoding, dispatch topmost first, the trace lines,
// the default handlers' messages and the floor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetTestSupport.h"

namespace {
// Records the calls it gets; each handler answers what the test sets.
class TProbe : public TMouseObject {
public:
    // The name given here is the one the list's trace lines print after the object's number.
    TProbe(int l, int t, int r, int b, const std::string& name) {
        Left = l, Top = t, Right = r, Bottom = b;
        Name = name;
    }
    std::vector<std::string> Calls;
    // Each handler answers the matching field, so a test can make an object decline, for example
    // DownResult = false, and let dispatch fall through to the object below. Moves answer false by
    // default; downs, enters and leaves answer true.
    bool DownResult = true, MoveResult = false, EnterResult = true, LeaveResult = true;
    // These keep the arguments of the latest call and stay -1 until the first one; for KeyDown the
    // key code lands in LastX.
    int LastX = -1, LastY = -1, LastArg = -1;

    bool MouseDown(int x, int y, int b) override { return Note("down", x, y, b, DownResult); }
    bool MouseMove(int x, int y, int s) override { return Note("move", x, y, s, MoveResult); }
    bool MouseEnter(int x, int y, int s) override { return Note("enter", x, y, s, EnterResult); }
    bool MouseLeave(int x, int y, int s) override { return Note("leave", x, y, s, LeaveResult); }
    // Keys are recorded with the key code as x and are always taken, so an enabled probe answers
    // true to every key event.
    bool KeyDown(int key) override { return Note("key", key, 0, 0, true); }
    void Draw() override {}

private:
    // Every handler goes through here: it logs the call's name, stores its arguments and hands
    // back the preset answer unchanged.
    bool Note(const std::string& what, int x, int y, int a, bool result) {
        Calls.push_back(what);
        LastX = x, LastY = y, LastArg = a;
        return result;
    }
};

// A plain object that keeps the default handlers.
class TPlain : public TMouseObject {
public:
    // The box spans 0..99 on both axes and the default handlers stay in place; the tests show that
    // these queue the On... messages and do not take keys.
    TPlain() { Left = 0, Top = 0, Right = 99, Bottom = 99; }
    void Draw() override {}
};

// The event is zero-initialised, so fields not set here read 0; the button number reaches
// MouseDown as its third argument.
SDL_Event Button(uint8_t type, uint16_t x, uint16_t y, uint8_t button = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    return e;
}
// The button mask in state reaches MouseMove, MouseEnter and MouseLeave as their third argument.
SDL_Event Motion(uint16_t x, uint16_t y, uint8_t state = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}
}  // namespace

class MouseTest : public WidgetFixture {};

TEST_F(MouseTest, EmptyListTakesNothingAndWritesNothing) {
    TLogCapture cap;
    SDL_Event e = Button(SDL_MOUSEBUTTONDOWN, 5, 5);
    EXPECT_FALSE(MouseObjects->HandleEvent(&e, false));
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(MouseTest, TopmostObjectTakesTheEventFirst) {
    // The boxes overlap in 50..100 on both axes, so (60,70) lies in both. The trace numbers
    // objects by their place in the list: low is 0 and high, added later, is 1.
    TProbe low(0, 0, 100, 100, "low"), high(50, 50, 150, 150, "high");
    MouseObjects->Add(&low);
    MouseObjects->Add(&high);
    TLogCapture cap;

    SDL_Event inOverlap = Button(SDL_MOUSEBUTTONDOWN, 60, 70, 3);
    EXPECT_TRUE(MouseObjects->HandleEvent(&inOverlap, false));
    EXPECT_EQ(high.Calls, std::vector<std::string>{"down"});
    EXPECT_EQ(high.LastArg, 3);
    EXPECT_TRUE(low.Calls.empty());
    EXPECT_TRUE(cap.Contains("< Trace > Event handled by object number 1 (high)"));

    // When the top one declines, the one below gets it.
    high.DownResult = false;
    EXPECT_TRUE(MouseObjects->HandleEvent(&inOverlap, false));
    EXPECT_EQ(low.Calls, std::vector<std::string>{"down"});
    EXPECT_TRUE(cap.Contains("< Trace > Event handled by object number 0 (low)"));

    SDL_Event outside = Button(SDL_MOUSEBUTTONDOWN, 300, 300);
    EXPECT_FALSE(MouseObjects->HandleEvent(&outside, false));
    EXPECT_TRUE(cap.Contains("< Trace > Event not handled by any objects."));
}

TEST_F(MouseTest, MotionEntersMovesAndLeaves) {
    TProbe p(10, 10, 20, 20, "p");
    SDL_Event in = Motion(15, 15, 1);
    // Entering answers with MouseEnter's result, not MouseMove's.
    EXPECT_TRUE(p.HandleEvent(&in, false));
    // On entering, MouseMove runs first and then MouseEnter, whose answer decides the result.
    EXPECT_EQ(p.Calls, (std::vector<std::string>{"move", "enter"}));
    EXPECT_EQ(p.LastArg, 1);
    EXPECT_TRUE(p.MouseInside);

    p.Calls.clear();
    // Still inside, only MouseMove runs, so the answer is MoveResult, which is false.
    EXPECT_FALSE(p.HandleEvent(&in, false));  // MoveResult
    EXPECT_EQ(p.Calls, std::vector<std::string>{"move"});

    p.Calls.clear();
    SDL_Event out = Motion(30, 30);
    // Leaving calls MouseLeave alone, without MouseMove.
    EXPECT_TRUE(p.HandleEvent(&out, false));
    EXPECT_EQ(p.Calls, std::vector<std::string>{"leave"});
    EXPECT_FALSE(p.MouseInside);

    p.Calls.clear();
    // Outside and already outside, no handler runs and the event is not taken.
    EXPECT_FALSE(p.HandleEvent(&out, false));
    EXPECT_TRUE(p.Calls.empty());
}

TEST_F(MouseTest, HalvesPositionsIn2x2Mode) {
    // Right and Bottom are inclusive, so this box holds only the point (100,50).
    TProbe p(100, 50, 100, 50, "dot");
    // In 2x2 mode the position is halved with integer division: 201/2 = 100 and 101/2 = 50.
    // Without halving, (201,101) misses the box.
    SDL_Event click = Button(SDL_MOUSEBUTTONDOWN, 201, 101);
    EXPECT_FALSE(p.HandleEvent(&click, false));
    EXPECT_TRUE(p.HandleEvent(&click, true));
    EXPECT_EQ(p.LastX, 100);
    EXPECT_EQ(p.LastY, 50);
}

TEST_F(MouseTest, KeysDisabledObjectsAndOtherEvents) {
    TProbe p(0, 0, 10, 10, "p");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_UP;
    // Keys go to KeyDown whatever the position.
    EXPECT_TRUE(p.HandleEvent(&key, false));
    EXPECT_EQ(p.LastX, SDLK_UP);

    SDL_Event other{};
    other.type = SDL_ACTIVEEVENT;
    EXPECT_FALSE(p.HandleEvent(&other, false));

    // While disabled, neither clicks nor keys reach a handler, and both answer false.
    p.Enabled = false;
    p.Calls.clear();
    SDL_Event click = Button(SDL_MOUSEBUTTONDOWN, 5, 5);
    EXPECT_FALSE(p.HandleEvent(&click, false));
    EXPECT_FALSE(p.HandleEvent(&key, false));
    EXPECT_TRUE(p.Calls.empty());

    // The plain object does not take keys.
    TPlain plain;
    EXPECT_FALSE(plain.HandleEvent(&key, false));
}

TEST_F(MouseTest, DefaultHandlersQueueTheirMessages) {
    TPlain o;
    o.OnMouseDown = "down";
    o.OnMouseUp = "up";
    o.OnClick = "click";
    o.OnMouseEnter = "enter";
    // The move enters the box and queues OnMouseEnter. The down queues OnMouseDown. The up queues
    // OnMouseUp, and because it follows a down inside the box it also sets Clicked and queues
    // OnClick.
    SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, 5, 5), up = Button(SDL_MOUSEBUTTONUP, 5, 5), move = Motion(5, 5);
    EXPECT_TRUE(o.HandleEvent(&move, false));
    EXPECT_TRUE(o.HandleEvent(&down, false));
    EXPECT_FALSE(o.Clicked);
    EXPECT_TRUE(o.HandleEvent(&up, false));
    EXPECT_TRUE(o.Clicked);
    // OnMouseMove is empty: nothing is queued for it.
    std::vector<std::string> got;
    while (!MouseMessages->Empty()) got.push_back(MouseMessages->Get());
    EXPECT_EQ(got, (std::vector<std::string>{"enter", "down", "up", "click"}));
}

TEST_F(MouseTest, ContainsTakesCoordinatesAs16BitUnsigned) {
    TPlain o;
    o.Left = 0, o.Top = 0, o.Right = 65535, o.Bottom = 10;
    // Only the point's coordinates are taken as unsigned 16-bit: -1 becomes 65535, which lies
    // inside 0..65535 across but outside 0..10 down. A Left of -1 on a fresh object still lets x =
    // 0 in.
    EXPECT_TRUE(o.Contains(-1, 5));  // -1 is 65535
    EXPECT_FALSE(o.Contains(5, -1));
    TPlain fresh;
    fresh.Left = -1;  // a new object's left edge
    EXPECT_TRUE(fresh.Contains(0, 0));
}

TEST_F(MouseTest, VideoLayerOffersEventsToTheList) {
    TProbe p(0, 0, 639, 479, "screen");
    MouseObjects->Add(&p);
    // Pumping offers each queued event to MouseObjects first; an event the list takes never sets
    // ::MouseDown, KeyStates or the ReadKey queue.
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushKey(SDLK_a);
    PumpEvents();
    EXPECT_EQ(p.Calls, (std::vector<std::string>{"down", "key"}));
    // Taken events never reach the layer's own state.
    EXPECT_FALSE(::MouseDown);
    EXPECT_EQ(KeyStates[SDLK_a], 0);
    EXPECT_EQ(ReadKey(false), NO_KEY);

    MouseObjects->Remove(&p);
    PushKey(SDLK_a);
    PumpEvents();
    EXPECT_EQ(KeyStates[SDLK_a], 1);
}

TEST_F(MouseTest, FloorKeepsLowerObjectsOutOfDispatch) {
    TProbe low(0, 0, 100, 100, "low"), dialog(200, 200, 300, 300, "dialog");
    MouseObjects->Add(&low);
    // Objects below the raised floor, here index 0, are left out of dispatch, so a click on low
    // finds no taker.
    MouseObjects->RaiseFloor();
    MouseObjects->Add(&dialog);
    EXPECT_EQ(MouseObjects->Floor(), 1);
    SDL_Event click = Button(SDL_MOUSEBUTTONDOWN, 5, 5);
    EXPECT_FALSE(MouseObjects->HandleEvent(&click, false));
    EXPECT_TRUE(low.Calls.empty());

    MouseObjects->Remove(&dialog);
    // RestoreFloor returns to the floor saved by RaiseFloor; with nothing saved it stays at 0.
    MouseObjects->RestoreFloor();
    EXPECT_EQ(MouseObjects->Floor(), 0);
    EXPECT_TRUE(MouseObjects->HandleEvent(&click, false));
    EXPECT_EQ(low.Calls, std::vector<std::string>{"down"});
    MouseObjects->RestoreFloor();  // nothing saved: stays at 0
    EXPECT_EQ(MouseObjects->Floor(), 0);
}
