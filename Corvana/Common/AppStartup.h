#pragma once
// The program's start-up, event loop and shut-down in their fixed order.
#include <functional>
#include <string>

class IAppRuntime;
class RvGuiApplication;

struct AppStartupOptions {
    // Runs once the join window is shown, just before the event loop (tests).
    std::function<void(RvGuiApplication*)> on_shown;
};

// The event loop's exit code after a completed start-up, else -1; the
// shut-down steps run in both cases.
int RunCorvana(int argc, char** argv, IAppRuntime& runtime, const AppStartupOptions& options = AppStartupOptions());

// The directory of the running executable, with a trailing "/"; components
// are loaded from there, never from the current directory.
std::string ExecutableDirectory();
