#pragma once
// Pinyin initials (拼音码) of names: what cashiers type to find goods, members and gifts.

#include <QString>

namespace Pinyin {

// The upper-case initials of each Han character's Mandarin reading (可口可乐 -> "KKKL"), Latin
// letters upper-cased, digits kept, everything else (spaces, punctuation, symbols) dropped;
// full-width letters and digits count as their ASCII forms. A character with several readings
// takes its most common one, except in the few shop words the reading table gets wrong
// (银行 -> "YH", 长城 -> "CC"); the user corrects the rest in the editor.
QString initials(const QString &name);

} // namespace Pinyin
