#pragma once
// Scale barcodes: the codes a label scale prints for loose goods, carrying the scale's item
// code and the amount (or the weight). The shop sets which leading digits mark such a code and
// the layout of its digits; decoding is a pure function, so a scale code costs a scan no more
// than an ordinary one.

#include "store/money.h"

#include <QString>
#include <QStringList>
#include <optional>

class Dataset;

namespace ScaleCode {

// The layout letters: F the flag digits the code starts with, I the scale item code, P the
// amount, W the weight in grams, C the check digit; X a digit nobody reads.
struct Layout
{
    QString name;    // what the settings show
    QString pattern; // e.g. "FFIIIIIPPPPPC"
};
// The usual label layouts: 13 digits (2-digit flag, 5-digit item, 5-digit amount, check) and
// 18 digits (flag, item, amount, weight, check).
QList<Layout> presets();

// The unit of the amount digits.
enum class AmountUnit { Fen, Jiao };
QString unitWord(AmountUnit u);                   // "分", "角"
AmountUnit unitOf(const QString &word);           // anything but "角" is fen

struct Rules
{
    QStringList flags; // the flag digit strings, each as long as the layout's F run
    QString pattern;
    AmountUnit unit = AmountUnit::Fen;

    // No flags or no layout: the shop has no scale codes.
    bool isSet() const { return !flags.isEmpty() && !pattern.isEmpty(); }
};

// The flags as typed in the settings: single flags and ranges, "21-29" or "21,22,28" (full-
// width commas and dashes taken too). Empty on a malformed text.
std::optional<QStringList> parseFlags(const QString &text);
// The rules as the shop row keeps them (cmqz, cmgs, cmdw).
Rules rulesOf(const QString &flags, const QString &pattern, const QString &unit);
// The rules of the shop row (ATdanwei1).
Rules shopRules(const Dataset *shop);
// Why the settings cannot be saved, empty when they can (always, without flags: the shop has
// no scale codes): a layout of other letters, without
// an item code or without an amount or weight; flags not as long as the F run; flags of a
// 13-digit layout that cover the in-store codes (thirteen digits starting with "20").
QString refusal(const QString &flags, const QString &pattern);

// The GS1 check digit (weights 3,1 from the right) of `digits`.
int checkDigit(QStringView digits);

// What a scale code carries.
struct Reading
{
    QString item;
    std::optional<Money> amount;   // in yuan
    std::optional<Money> weightKg; // in kilograms, three decimals
};

struct Decoded
{
    bool isScaleCode = false; // the code has a scale flag and the layout's length
    QString error;            // "条码校验错误！" on a wrong check digit
    Reading reading;
};
// Reads `code` by the rules. Not a scale code (isScaleCode false) when the rules are not set,
// the code is not all digits, not the layout's length or not flagged.
Decoded decode(const QString &code, const Rules &rules);

// A code by the rules for `item` with `amount` (and `weightKg` when the layout has a weight),
// its check digit computed; for tests and the settings' example.
QString encode(const Rules &rules, const QString &flag, const QString &item, Money amount,
               std::optional<Money> weightKg = std::nullopt);

// A weighed sale's quantity in the goods' unit, from a reading and the unit price: the
// weight when the code carries one, else the amount divided by the price, to three decimals.
// Goods sold by the jin (斤, 500克) count a kilogram as 2. Nothing when neither can be known
// (no weight and no price).
std::optional<Money> quantity(const Reading &r, Money unitPrice, const QString &goodsUnit);

// A scale item code as goods keep it: the number without its leading zeros ("00012" → "12",
// "000" → "0"), so a label's digits and a code typed either way name the same goods.
QString itemKey(const QString &digits);

// What the settings' "测试" field shows for a typed code.
QString describe(const QString &code, const Rules &rules);

} // namespace ScaleCode
