#pragma once
// The X server's stacking order of top-level windows, for tests that run on
// their own Xvfb without a window manager (so every top-level window is a
// direct child of the root window).
class QWindow;

// True when `upper` lies above `lower` among the root window's children;
// false when either is not there (yet). GUI thread.
bool StacksAbove(const QWindow* upper, const QWindow* lower);
