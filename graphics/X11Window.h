// The one thing the video layer asks of the X server itself: moving the
// game's window (SDL 1.2 has no call for it). Kept apart because the X
// headers define names (Status, Window...) that clash with the game's own.
#pragma once

// Moves the window SDL shows on an X display so that its top-left corner is
// at (x, y) of the desktop; false when SDL's window is not an X11 one or the
// X library is not loaded.
bool MoveX11Window(int x, int y);
