// Fjyzk1
// Shop dashboard "经营概况": today's takings and sales, sales and return slips, average sale
// and (for the administrator) gross profit beside yesterday and the same weekday last week,
// the takings of the last 30 days as a line, the week's best sellers, the goods running low
// under a threshold the owner sets, and the members with a birthday within five days.
#pragma once

#include "sales/dashboard.h"

#include <QPointer>
#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableWidget;
class NumberEdit;

class TFjyzk1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFjyzk1(QWidget *parent = nullptr);

    QTableWidget *Grid1; // the day's figures: today, yesterday, last week
    QLabel *Label1;      // today's takings by method
    QLabel *Label2;      // the last successful backup, red when too old or the last try failed
    QLabel *Label4;      // goods whose stock on hand expires within the shop's days, red when any
    QLabel *Label3;      // today's counts of the owner's log, red when there is any
    QChartView *Chart1;  // daily takings of the last 30 days
    QTableWidget *Grid2; // the week's best sellers
    QTableWidget *Grid3; // low stock
    QTableWidget *Grid4; // birthdays
    NumberEdit *Edit1;   // low-stock threshold
    QPushButton *BB1;    // 刷新
    QPushButton *BB2;    // 保存 (the threshold)
    QPushButton *BB3;    // 关闭

    void refresh();
    // Saves the threshold typed and lists the goods under it.
    void saveThreshold();
    const Dashboard::Overview &overview() const { return m_overview; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showFigures();
    void showChart();
    void closeWindow();

    Dashboard::Overview m_overview;
    bool m_shown = false;
};

inline QPointer<TFjyzk1> Fjyzk1;
