#pragma once
// Opens the member picker for a caller tag; the chosen card number goes to `sink`.

#include <QString>
#include <functional>

class QWidget;

void pickMember(const QString &callerTag, QWidget *parent, std::function<void(const QString &)> sink);
