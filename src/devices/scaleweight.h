#pragma once
// Weights a counter scale sends on its serial line, read as the till takes them: the common
// continuous frames ("ST,GS,+001.234kg": stable or not, gross or net, the weight and unit) and
// plain weight lines ("1.234", " 1234 g"). A plain line says nothing of stability: it counts
// as stable once the same weight came several times in a row.

#include "store/money.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ScaleWeight {

enum class State { Stable, Unstable, Overload };

struct Reading
{
    State state = State::Unstable;
    Money kg;             // the (net) weight in kilograms
    bool flagged = false; // the frame itself said whether it is stable
};

// One line the scale sent, without its line end; nothing when it carries no weight (a tare
// report, noise, an empty line).
std::optional<Reading> parse(QByteArrayView line);

// Gives plain lines their stability: a weight read `needed` times running is stable.
class Steadiness
{
public:
    explicit Steadiness(int needed = 3) : m_needed(needed) {}
    Reading feed(const Reading &r);

private:
    int m_needed;
    int m_count = 0;
    Money m_last;
};

// Why a reading cannot be taken as a quantity; empty when it can.
QString refusal(const Reading &r);

// What the till shows of a reading: "1.234 千克 稳定".
QString text(const Reading &r);

} // namespace ScaleWeight
