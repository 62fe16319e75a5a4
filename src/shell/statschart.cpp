// Statistics chart.
#include "shell/statschart.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "store/dataset.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFileDialog>
#include <QHorizontalBarSeries>
#include <QMenu>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace StatsChart {

QVector<Bar> bars(const Dataset &ds, const QStringList &labelColumns, const QString &amountColumn, int limit)
{
    const int n = ds.recordCount();
    const int amountAt = ds.fieldIndex(amountColumn);
    QVector<Bar> all;
    all.reserve(n);
    for (int r = 0; r < n; ++r) {
        QStringList parts;
        for (const QString &c : labelColumns) {
            if (const QString t = ds.textAt(r, c); !t.isEmpty())
                parts << t;
        }
        all.append({parts.join(QStringLiteral("／")), Money::fromVariant(ds.valueAt(r, amountAt)), r});
    }
    // Ties keep the grid's order.
    std::stable_sort(all.begin(), all.end(), [](const Bar &a, const Bar &b) { return a.amount > b.amount; });
    if (all.size() <= limit)
        return all;
    Money rest;
    for (int i = limit; i < all.size(); ++i)
        rest += all.at(i).amount;
    all.resize(limit);
    all.append({QStringLiteral("其他"), rest, -1});
    return all;
}

QString axisLabelFormat(double step)
{
    for (int places = 0; places < 2; ++places) {
        const double scaled = step * std::pow(10.0, places);
        if (std::abs(scaled - std::round(scaled)) < 1e-6)
            return QStringLiteral("%.%1f").arg(places);
    }
    return QStringLiteral("%.2f");
}

QString axisLabel(const QString &label, const QFontMetrics &metrics, int maxWidth)
{
    return metrics.elidedText(label, Qt::ElideRight, maxWidth);
}

} // namespace StatsChart

StatsChartView::StatsChartView(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumWidth(260);
    setBars({});
}

void StatsChartView::setBars(const QVector<StatsChart::Bar> &bars)
{
    m_bars = bars;
    auto *set = new QBarSet(QStringLiteral("金额"));
    auto *y = new QBarCategoryAxis;
    // Labels take at most about a third of the chart; the axis never cuts a label's start.
    const QFontMetrics metrics(y->labelsFont());
    const int labelWidth = std::max(120, width() / 3);
    QStringList labels;
    double low = 0, high = 0;
    // The first bar goes at the top: the axis lists categories from the bottom up.
    for (int i = int(bars.size()) - 1; i >= 0; --i) {
        const double v = bars.at(i).amount.toDouble(); // a position on screen, not a figure
        *set << v;
        low = std::min(low, v);
        high = std::max(high, v);
        // Labels must differ for the axis; a repeated one gets a trailing blank.
        QString label = StatsChart::axisLabel(
            bars.at(i).label.isEmpty() ? QStringLiteral("（空）") : bars.at(i).label, metrics, labelWidth);
        while (labels.contains(label))
            label += QLatin1Char(' ');
        labels << label;
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    Command::on(set, &QBarSet::clicked, this, [this](int index) { clickBar(int(m_bars.size()) - 1 - index); });
    connect(set, &QBarSet::hovered, this, [this](bool over, int index) {
        if (over)
            QToolTip::showText(QCursor::pos(), barTip(int(m_bars.size()) - 1 - index), this);
        else
            QToolTip::hideText();
    });
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    y->append(labels);
    // Already short enough: the axis's own truncation would cut the start.
    y->setTruncateLabels(false);
    auto *x = new QValueAxis;
    x->setRange(low, high > low ? high : low + 1);
    x->setTickCount(3);
    // Ticks on round steps, each label as precise as its step: 1.5 never reads as "2".
    x->applyNiceNumbers();
    x->setLabelFormat(StatsChart::axisLabelFormat((x->max() - x->min()) / std::max(1, x->tickCount() - 1)));
    // Before the first statistics there is nothing to scale.
    x->setVisible(!bars.isEmpty());
    y->setVisible(!bars.isEmpty());
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(y);
    series->attachAxis(x);
    QChart *old = this->chart();
    setChart(chart);
    delete old;
}

QString StatsChartView::barTip(int index) const
{
    if (index < 0 || index >= m_bars.size())
        return QString();
    const StatsChart::Bar &b = m_bars.at(index);
    return (b.label.isEmpty() ? QStringLiteral("（空）") : b.label) + QStringLiteral("：") + b.amount.toFixed2();
}

void StatsChartView::clickBar(int index)
{
    const int row = m_bars.value(index).row;
    if (row >= 0)
        emit rowClicked(row);
}

bool StatsChartView::savePng(const QString &path)
{
    return grab().save(path, "PNG");
}

void StatsChartView::exportPng()
{
    if (m_bars.isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("没有数据可导出，请先统计！"));
        return;
    }
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出图片"), QString(), QStringLiteral("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (savePng(path))
        Msg::info(QStringLiteral("提示"), QStringLiteral("图片已导出！"));
    else
        Msg::error(QStringLiteral("错误"), QStringLiteral("图片无法写入：") + path);
}

void StatsChartView::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("导出图片"), this, &StatsChartView::exportPng);
    menu.exec(e->globalPos());
}
