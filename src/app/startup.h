#pragma once
// Start-up: splash, data module, main window, login, event loop.

#include <QString>

namespace Startup {

struct Options
{
    int splashMs = 1000; // the pause with the splash shown
    QString firstStartNote; // shown before the login: where a new shop's folder was made
};

// Runs the program from the splash to the end; returns the exit code. A database that
// cannot be opened shows its message and returns 1 without offering the login.
int run(const QString &folder, const Options &options = {});

// The start-up without windows: starts the data module on `folder` and says on standard
// output where the shop's data is. Returns 0 when the database opens, 1 when not.
int check(const QString &folder);

} // namespace Startup
