// List window: the status bar, in count or totals style.
#include "shell/listwindow.h"

#include "store/money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

void ListWindow::setCountStatus()
{
    m_totals = false;
    m_sums.clear();
    setPanels({{.text = QStringLiteral("记录数："), .width = 80, .align = Qt::AlignRight | Qt::AlignVCenter},
               {QStringLiteral("0"), 100}});
    m_countPanel = 1;
}

void ListWindow::setTotalsStatus(const QStringList &sums, const QString &note)
{
    m_totals = true;
    m_sums = sums;
    QVector<StatusPanel> panels{{QStringLiteral("总计"), 0}};
    m_sumPanels.clear();
    for (const QString &code : sums) {
        m_sumPanels << int(panels.size());
        panels << StatusPanel{QStringLiteral("0"), 0, code};
    }
    panels << StatusPanel{note, 0};
    setPanels(panels);
    m_countPanel = -1;
}

void ListWindow::setPanels(const QVector<StatusPanel> &panels)
{
    // The count stands after a "记录数：" caption; totals panels of a screen's own hold none.
    m_countPanel = panels.size() > 1 && panels.first().text == QStringLiteral("记录数：") ? 1 : -1;
    m_panelSpecs = panels;
    rebuildPanels();
}

void ListWindow::rebuildPanels()
{
    qDeleteAll(m_panels);
    m_panels.clear();
    for (int i = 0; i < m_panelSpecs.size(); ++i) {
        auto *l = new QLabel(m_panelSpecs.at(i).text, m_statusBar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(m_panelSpecs.at(i).align);
        l->show();
        m_panels << l;
    }
    layoutPanels();
}

void ListWindow::layoutPanels()
{
    if (m_panels.isEmpty())
        return;
    const QHeaderView *h = m_grid->horizontalHeader();
    const int gridLeft = m_grid->mapTo(this, QPoint(0, 0)).x() + m_grid->frameWidth();
    int x = 0;
    for (int i = 0; i < m_panels.size(); ++i) {
        const StatusPanel &spec = m_panelSpecs.at(i);
        int left = x;
        int width = spec.width > 0 ? spec.width : m_panels.at(i)->sizeHint().width() + 16;
        if (!spec.underColumn.isEmpty() && m_model) {
            const auto &cols = m_model->columns();
            for (int c = 0; c < cols.size(); ++c) {
                if (cols.at(c).code.compare(spec.underColumn, Qt::CaseInsensitive) == 0 && !m_grid->isColumnHidden(c)) {
                    left = qMax(x, gridLeft + h->sectionViewportPosition(c));
                    width = h->sectionSize(c);
                    break;
                }
            }
        }
        if (i == m_panels.size() - 1)
            width = qMax(width, m_statusBar->width() - left);
        m_panels.at(i)->setGeometry(left, 0, width, m_statusBar->height());
        x = left + width;
    }
}

QString ListWindow::panelText(int i) const
{
    return i >= 0 && i < m_panels.size() ? m_panels.at(i)->text() : QString();
}

QStringList ListWindow::panelTexts() const
{
    QStringList out;
    for (const QLabel *l : m_panels)
        out << l->text();
    return out;
}

void ListWindow::setPanelText(int i, const QString &text)
{
    if (i >= 0 && i < m_panels.size()) {
        // A screen puts its sums in the panels just before it re-queries; should the operator
        // then decline a big load, the panels show what they showed before. What was there
        // is remembered until the event loop next runs.
        if (m_panelUndo.isEmpty())
            QTimer::singleShot(0, this, [this] { m_panelUndo.clear(); });
        if (!m_panelUndo.contains(i))
            m_panelUndo.insert(i, m_panels.at(i)->text());
        m_panels.at(i)->setText(text);
        layoutPanels();
    }
}

void ListWindow::refreshStatus()
{
    if (!m_ds)
        return;
    if (!m_totals) {
        // While a long list is still being read, the count the engine gave stands for it.
        const qint64 rows = m_ds->fetching() ? m_sqlCount : m_ds->recordCount();
        setPanelText(m_countPanel, QString::number(rows));
        return;
    }
    QVector<Money> totals(m_sums.size());
    if (m_ds->active()) {
        const int keep = m_ds->recNo();
        m_ds->disableControls();
        for (m_ds->first(); !m_ds->eof(); m_ds->next()) {
            for (int i = 0; i < m_sums.size(); ++i)
                totals[i] += m_ds->fieldByName(m_sums.at(i)).asMoney();
        }
        if (keep >= 0)
            m_ds->setRecNo(keep);
        m_ds->enableControls();
    }
    for (int i = 0; i < m_sums.size(); ++i)
        setPanelText(m_sumPanels.at(i), totals.at(i).toPlain());
}

// ---- queries -----------------------------------------------------------------------------
