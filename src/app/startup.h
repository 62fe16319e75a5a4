#pragma once
// Start-up: splash, data module, main window, login, event loop.

#include <QString>

namespace Startup {

struct Options
{
    int splashMs = 1000; // the pause with the splash shown
};

// Runs the program from the splash to the end; returns the exit code. A database that
// cannot be opened shows its message and returns 1 without offering the login.
int run(const QString &folder, const Options &options = {});

} // namespace Startup
