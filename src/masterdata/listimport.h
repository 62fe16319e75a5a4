#pragma once
// Opens the spreadsheet import for a list window's mode ("sp", "ghs", "kh", "zp") and
// refreshes the list's status bar after every attempt.

class ListWindow;
class QString;

void importInto(ListWindow *list, const QString &mode);
