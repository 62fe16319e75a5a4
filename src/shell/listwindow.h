#pragma once
// List window: the one base of every list screen — toolbar, legend, read-only grid over a
// shared dataset, status bar in count or totals style, guards, delete, sort, colouring,
// export, keys and closing. A concrete list only declares what is its own.

#include "shell/datasetmodel.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QFrame;

namespace XlsxExport {
enum class Opened;
}

// A status-bar panel: fixed text or a value, optionally lined up under a grid column.
struct StatusPanel
{
    QString text;
    int width = 0;            // pixels; 0 = fit
    QString underColumn = {}; // grid column code it stands under (totals style)
    Qt::Alignment align = Qt::AlignCenter;
};

class ListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ListWindow(QWidget *parent = nullptr);

    Dataset *dataset() const { return m_ds; }
    QTableView *grid() const { return m_grid; }
    DatasetModel *model() const { return m_model; }
    // The grid column showing dataset column `code`; -1 when the grid has none.
    int gridColumn(const QString &code) const;
    QToolButton *button(const QString &name) const;
    QString panelText(int i) const;
    void setPanelText(int i, const QString &text);
    int panelCount() const { return int(m_panels.size()); }
    // Every status-bar panel's text in order (what a print copies its totals from).
    QStringList panelTexts() const;

    // Guards before a command on the listed rows; false (message shown) stops it.
    bool guardOpen();
    bool guardRows(const QString &emptyText);
    // Before "新增", which is never refused: a dataset found closed (another window closed it)
    // runs the list's default query again, so the rows added have a list to go into.
    void openForAdding();
    // Re-queries with "SELECT * FROM table", the condition lines and the order line; in
    // totals style the sum query with the same conditions runs first. Over a history table
    // with no date range and more rows than History::askThreshold(), the operator is asked
    // first; declined, the list stays as it was.
    void requery(const QStringList &conditions, const Params &params = {});
    // Puts the row count (count style) or the walked sums (totals style) in the status bar.
    void refreshStatus();
    // Runs the default query of the first showing.
    virtual void defaultQuery();

    // Sort by a grid column as a title click does.
    void sortByColumn(int gridColumn);
    // After the window re-queried its dataset: the order of the last title click again, from
    // the first row. requery() does it; a screen that opens its dataset another way calls it.
    void restoreSort();
    // Closes the window (and its dataset), in the frame or as a modal window.
    void closeWindow();
    // Writes the grid to a spreadsheet and opens it, then says where the file is, with a
    // button that opens its folder; false when it failed (message shown).
    bool exportGrid();
    // How an exported workbook is opened (the desktop's spreadsheet program) and whether it
    // surely opened. Tests replace it; an empty function restores the desktop's.
    static void setFileOpener(std::function<XlsxExport::Opened(const QString &)> opener);

signals:
    void exported(const QString &path);

protected:
    // ---- declarations of a concrete list ----
    void setDataset(Dataset *ds, const QString &table);
    void setColumns(const QVector<GridColumn> &columns);
    // Columns the operator may not see (cost and profit, stock prices): left out of the grid's
    // model altogether, so that neither the grid nor an export, a print, a copy or a screen
    // reader reaches them. Holds for the columns declared now and later.
    void withholdColumns(const QStringList &codes);
    QToolButton *addButton(const QString &name, const QString &caption, std::function<void()> action,
                           const QString &hint = QString());
    void addLegend(const QColor &colour, const QString &text);
    // Any widget in the legend part of the toolbar (a label naming what is shown).
    void addLegendWidget(QWidget *w);
    // A widget beside the grid, on its left (the category tree).
    void setSideWidget(QWidget *w, int width = 160);
    // A widget below the grid, `height` pixels high, across the grid's whole width (a
    // statistics chart): the grid keeps every column in view, and the operator drags the
    // border between them or folds the widget away.
    void setLowerWidget(QWidget *w, int height);
    // A widget below the grid, above the status bar (a picker's search fields and buttons).
    void setBottomWidget(QWidget *w);
    // Pickers have neither toolbar nor status bar.
    void setToolbarVisible(bool on);
    void setStatusVisible(bool on);
    void setRowRule(std::function<RowColours(Dataset &, int)> rule);
    // Paints a grid column's cells on `colour` where the row's own colour leaves them plain.
    void setColumnTint(const QString &code, const QColor &colour);
    // The light cyan background of quantity and amount columns.
    void setCyanColumns(const QStringList &codes);
    // Count style: "记录数：" and the row count.
    void setCountStatus();
    // Totals style: "总计", one panel per summed column lined up under it, and the note.
    // `sums` are dataset column codes; their panels follow in grid order.
    void setTotalsStatus(const QStringList &sums, const QString &note);
    // Free panels for screens with their own status bar.
    void setPanels(const QVector<StatusPanel> &panels);
    // The default query: today's rows by `dateColumn`, or all rows when it is empty.
    void setDefaultQuery(const QString &dateColumn, const QString &orderLine = QStringLiteral("order by id"));
    void setOrderLine(const QString &orderLine) { m_orderLine = orderLine; }
    QString orderLine() const { return m_orderLine; }
    void setOpenGuardText(const QString &t) { m_openGuardText = t; }
    // Adds a command to the grid's popup menu.
    void addPopup(const QString &caption, std::function<void()> action, const QString &name = QString());
    // Double-click or, where set, Enter in the grid.
    void setDoubleClick(std::function<void()> action) { m_doubleClick = std::move(action); }
    // Enter in the grid moves the focus on as Tab does (goods, suppliers, employees).
    void setEnterAsTab(bool on) { m_enterAsTab = on; }
    // Enter in the grid runs the double-click command (pickers).
    void setEnterRunsDoubleClick(bool on) { m_enterRunsDoubleClick = on; }
    void setSortable(bool on) { m_sortable = on; }
    // Pickers that hand their current row to the caller leave the dataset open.
    void setClosesDataset(bool on) { m_closesDataset = on; }
    void setWindowSize(int w, int h);

    // ---- the usual commands ----
    // Guards, screen refusal, confirmation, delete, status refresh.
    void deleteCurrent(const QString &emptyText, const QString &confirmText, std::function<bool()> refuse = nullptr);

    // Runs once when the window closes, however it closes.
    virtual void aboutToClose() {}

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void rebuildPanels();
    void layoutPanels();
    void syncGridToDataset();

    QPointer<Dataset> m_ds;
    QString m_table;
    DatasetModel *m_model = nullptr;
    QVector<GridColumn> m_declared; // as the screen declared them, withheld ones included
    QStringList m_withheld;
    QString m_sortCode; // the column of the last title click, empty before one
    bool m_sortDesc = false;
    QTableView *m_grid = nullptr;
    QFrame *m_toolbar = nullptr;
    QHBoxLayout *m_legendBox = nullptr;
    QHBoxLayout *m_buttonBox = nullptr;
    QWidget *m_statusBar = nullptr;
    class QSplitter *m_split = nullptr;
    class QVBoxLayout *m_main = nullptr;
    QVector<StatusPanel> m_panelSpecs;
    QVector<QLabel *> m_panels;
    QHash<int, QString> m_panelUndo; // panel texts before this event's changes
    QStringList m_sums;
    QVector<int> m_sumPanels;
    bool m_totals = false;
    int m_countPanel = -1;
    qint64 m_sqlCount = 0; // the engine's count of a list still being read
    QString m_dateColumn;
    bool m_defaultAll = true;
    QString m_orderLine = QStringLiteral("order by id");
    QString m_openGuardText = QStringLiteral("数据表未打开，请先查询！");
    QMenu *m_popup = nullptr;
    std::function<void()> m_doubleClick;
    bool m_enterAsTab = false;
    bool m_enterRunsDoubleClick = false;
    bool m_sortable = true;
    bool m_shown = false;
    bool m_syncing = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_closesDataset = true;
    void finishClosing();
};
