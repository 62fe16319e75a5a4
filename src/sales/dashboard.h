#pragma once
// The shop's business at a glance: the day's takings and sales, slips and returns, average sale and gross profit
// beside yesterday's and the same weekday last week, the daily takings of the last 30 days,
// the best-selling goods of the week, the goods running low, the coming birthdays and how often
// today each act of the owner's log happened.
// Plain functions over the data module; the dashboard window shows what they return.

#include "shop/payments.h"
#include "store/money.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TDM1;

namespace Dashboard {

// One day's figures from the audited slips and their sales lines. Sales and returns are
// counted apart, as the daily closing counts them.
struct DayFigures
{
    QDate day;
    Payments::Takings takings; // what was taken in (实收), refunds taken off
    Money sales;               // amount of the sales slips (销售额), credit sales included
    int slips = 0;             // sales slips (amount due zero or more)
    int returns = 0;           // slips of returned goods
    Money refunds;             // their amount (negative)
    Money average;             // sales amount per sales slip, 0 without one
    Money profit;              // sum of the lines' gross profit; 0 when profit is not shown
};
DayFigures dayFigures(TDM1 *dm, const QDate &day, bool withProfit);

// A day's takings of the series.
struct DayTakings
{
    QDate day;
    Money amount;
};
// Takings of each of the `days` days up to and including `last`, oldest first, 0 on a day
// without sales.
QVector<DayTakings> dailyTakings(TDM1 *dm, const QDate &last, int days = 30);

struct TopGoods
{
    QString txm, ppgg, dw;
    Money quantity;
    Money amount;
};
// The goods sold for the largest amount in the `days` days up to `last`, largest first.
QVector<TopGoods> topGoods(TDM1 *dm, const QDate &last, int days = 7, int limit = 10);

struct LowStock
{
    QString txm, ppgg, dw;
    Money stock;
};
// Goods whose stock is at or below `threshold` (no stock counts as 0), least first.
QVector<LowStock> lowStock(TDM1 *dm, Money threshold);

// The low-stock threshold kept on the shop row.
Money stockThreshold(TDM1 *dm);
void setStockThreshold(TDM1 *dm, Money threshold);

// "MMdd" of `today` and the four days after it: the birthdays the reminders look for.
QStringList birthdayDays(const QDate &today);

struct Birthday
{
    QString bm, mc, csrq, lxdh;
};
// Members whose birthday falls within the five days from `today`, soonest first.
QVector<Birthday> birthdays(TDM1 *dm, const QDate &today);

// Everything the dashboard shows for `today`.
struct Overview
{
    DayFigures today, yesterday, lastWeek;
    bool profitShown = false;
    QVector<DayTakings> daily;
    QVector<TopGoods> top;
    Money threshold;
    QVector<LowStock> low;
    QVector<Birthday> birthdays;
    QHash<QString, int> logCounts; // today's rows of the owner's log per kind, every till
};
Overview overview(TDM1 *dm, const QDate &today, bool withProfit);

} // namespace Dashboard
