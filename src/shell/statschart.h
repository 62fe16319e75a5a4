#pragma once
// Statistics chart: the result below a statistics grid as horizontal bars, the largest
// amounts first and whatever is left summed into one bar "其他". A long label is cut with "…"
// and reads whole, with its amount, under the pointer. A click on a bar names the grid row it
// stands for.

#include "store/money.h"

#include <QChartView>
#include <QStringList>
#include <QVector>

class Dataset;
class QFontMetrics;

namespace StatsChart {

struct Bar
{
    QString label;
    Money amount;
    int row = -1; // the dataset row, -1 for "其他"
};

// The rows of `ds` by `amountColumn`, largest first, `limit` of them and "其他" for the rest
// (summed exactly); the label joins the `labelColumns` that have text.
QVector<Bar> bars(const Dataset &ds, const QStringList &labelColumns, const QString &amountColumn, int limit = 20);
// The printf format of the amount axis's labels for ticks `step` apart: as many places as the
// step needs, at most two.
QString axisLabelFormat(double step);
// A bar's label as the axis shows it: whole when it fits `maxWidth` pixels of `metrics`,
// else cut at the end with "…" (the start of a goods name tells most).
QString axisLabel(const QString &label, const QFontMetrics &metrics, int maxWidth);

} // namespace StatsChart

class StatsChartView : public QChartView
{
    Q_OBJECT
public:
    explicit StatsChartView(QWidget *parent = nullptr);

    void setBars(const QVector<StatsChart::Bar> &bars);
    const QVector<StatsChart::Bar> &bars() const { return m_bars; }
    // Writes the chart as shown to a PNG file; false when it cannot be written.
    bool savePng(const QString &path);
    // Asks for a file and writes the chart there ("导出图片").
    void exportPng();
    // What a click on bar `index` (in bars() order) does.
    void clickBar(int index);
    // What the pointer over bar `index` (in bars() order) shows: the whole label and amount.
    QString barTip(int index) const;

signals:
    void rowClicked(int row);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QVector<StatsChart::Bar> m_bars;
};
