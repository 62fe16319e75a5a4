#pragma once
// The face reports are drawn with: a copy of the system's Chinese face whose character map
// gives each glyph one character, so the text of a saved PDF reads as the page does.
//
// A PDF's text layer is the embedded font's glyph-to-character map, which Qt derives by
// reading the font's character map backwards and taking the lowest character that names a
// glyph. Noto Sans CJK names the glyph of 金 also by the Kangxi radical ⾦ (U+2FA6), that of
// the ideographic space by the em space, that of 胶 by an Extension A look-alike, and so
// on; and its contextual forms (the digits after Latin letters) are named by no character
// at all, so they fall out of the text. The copy drops those look-alike names from the map
// and leaves out the glyph substitutions, so every glyph drawn is the one its character
// names, and that character is the only one naming it.

#include <QByteArray>
#include <QMap>
#include <QString>

class QRawFont;

namespace ReportFonts {

// The family of the copied faces (regular and bold), registered with the application on
// the first call; empty when no Chinese face was found or the copy could not be made.
QString family();

// The character map of an sfnt 'cmap' table: character -> glyph (formats 4 and 12).
QMap<char32_t, quint32> readCharacterMap(const QByteArray &cmap);

// The characters to drop from a map: a look-alike (control character, radical, Extension A
// ideograph, general punctuation or symbol, wave dash) that shares its glyph with a
// character outside those ranges.
QList<char32_t> lookAlikes(const QMap<char32_t, quint32> &map);

// An OpenType font rebuilt from the tables of `font` under the name `family`/`style`, with
// the look-alikes dropped from its character map and without glyph substitution.
// Empty when the font has no usable character map.
QByteArray oneToOne(const QRawFont &font, const QString &family, const QString &style);

} // namespace ReportFonts
