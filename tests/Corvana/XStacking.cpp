/*
 * Opens its own connection to the X server, lists the root window's children and compares the
 * places of the two windows. Each failure gives false, so a test can ask repeatedly until the
 * windows appear.
 */
#include "XStacking.h"

#include <QWindow>

// Last: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

bool StacksAbove(const QWindow* upper, const QWindow* lower) {
    // handle() is checked first because winId() would create a native window that does not exist
    // yet.
    if (!upper || !lower || !upper->handle() || !lower->handle()) return false;
    const Window upper_id = static_cast<Window>(upper->winId());
    const Window lower_id = static_cast<Window>(lower->winId());
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // -1 means not found, which keeps a missing window from comparing as the lower one.
    int upper_at = -1, lower_at = -1;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Bottom first.
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == upper_id) upper_at = static_cast<int>(i);
            if (children[i] == lower_id) lower_at = static_cast<int>(i);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return upper_at >= 0 && lower_at >= 0 && upper_at > lower_at;
}
