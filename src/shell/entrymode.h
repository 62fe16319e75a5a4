#pragma once
// Entry mode: whether an entry dialog adds a record or changes the current one.

#include <QString>

enum class EntryMode { Add, Change };

// The word the dialog shows for its mode: "新增" or "修改".
inline QString entryWord(EntryMode mode)
{
    return mode == EntryMode::Add ? QStringLiteral("新增") : QStringLiteral("修改");
}
