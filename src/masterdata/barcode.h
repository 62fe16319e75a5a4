#pragma once
// Barcode encoders for goods labels: EAN-13 with its check digit and Code 128 (code sets B
// and C), each giving the symbol as modules — '1' a bar, '0' a space, one module wide each.

#include <QString>

namespace Barcode {

// The check digit of the first twelve digits of an EAN-13 code; -1 when `code` does not
// start with twelve digits.
int ean13CheckDigit(const QString &code);
// Thirteen digits whose last is the check digit of the others.
bool isEan13(const QString &code);
// The 95 modules of an EAN-13 code, guards included; empty when it is no valid EAN-13.
QString ean13Modules(const QString &code);

// Whether Code 128 can carry the text: one or more printable ASCII characters.
bool code128Encodable(const QString &text);
// The modules of a Code 128 symbol for the text, start, check symbol (mod 103) and stop
// included: code set B, switching to C for runs of digits where that is shorter. Empty when
// the text cannot be encoded.
QString code128Modules(const QString &text);

// A goods code as it goes on a label: EAN-13 for a valid EAN-13 code, Code 128 for any
// other printable code, with the quiet zones a scanner needs on either side. Empty for a
// code no barcode can carry (blank, "无", Chinese characters).
QString labelModules(const QString &code);

} // namespace Barcode
