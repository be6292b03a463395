/*
 * Asks SDL for its window-manager info and, only on X11 with a display, calls XMoveWindow and
 * XFlush from the X library already in the process, with SDL's lock held around them.
 */
#include "X11Window.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <dlfcn.h>

bool MoveX11Window(int x, int y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
    // The X library SDL loaded (the game does not link it itself).
    using TXMoveWindow = int (*)(Display*, Window, int, int);
    using TXFlush = int (*)(Display*);
    // RTLD_NOLOAD returns a handle only for a library already loaded; the result, even null, is
    // kept for every later call.
    static void* const xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return false;
    const auto move = reinterpret_cast<TXMoveWindow>(dlsym(xlib, "XMoveWindow"));
    const auto flush = reinterpret_cast<TXFlush>(dlsym(xlib, "XFlush"));
    if (!move || !flush) return false;
    const Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    if (info.info.x11.lock_func) info.info.x11.lock_func();
    move(info.info.x11.display, window, x, y);
    flush(info.info.x11.display);
    if (info.info.x11.unlock_func) info.info.x11.unlock_func();
    return true;
}
