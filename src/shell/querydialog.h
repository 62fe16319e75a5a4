#pragma once
// Query dialog: the base of every "查询" dialog of a list — text fields matched with LIKE,
// drop-downs starting at "全部", an optional date range, and the re-query of the list.

#include "store/connection.h"

#include <QDialog>
#include <QHash>
#include <QVector>
#include <functional>

class ListWindow;
class QCheckBox;
class QDateEdit;
class QPushButton;

struct QueryField
{
    enum Kind { Text, Choice };
    QString name;    // objectName, e.g. "Edit1"
    QString caption; // label and accessible name
    QString column;  // column the condition tests
    Kind kind = Text;
    QStringList items = {}; // choices after "全部"
};

class QueryDialog : public QDialog
{
    Q_OBJECT
public:
    // `dateColumn` non-empty adds the date range on that column.
    QueryDialog(ListWindow *list, const QVector<QueryField> &fields, const QString &dateColumn = QString(),
                const QString &title = QStringLiteral("按条件查询"));

    QWidget *field(const QString &name) const;
    QCheckBox *rangeBox() const { return m_range; }
    QDateEdit *firstDate() const { return m_first; }
    QDateEdit *lastDate() const { return m_last; }
    QPushButton *queryButton() const { return m_query; }

    // The condition lines and their values for the current inputs.
    virtual QStringList conditions(Params *params) const;
    // Re-queries the list (through the runner where one is set) and closes.
    virtual void query();
    // What runs the conditions: a list with its own sums queries through its own function.
    using Runner = std::function<void(const QStringList &conditions, const Params &params)>;
    void setRunner(Runner run) { m_run = std::move(run); }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString value(int i) const;
    // Adds the date range on the dialog's date column when its box is ticked.
    void appendDateRange(QStringList *lines, Params *params) const;
    // Adds "sl>0" for `forwardWord` (a purchase or sale) and "sl<0" for "退货" (a return).
    static void appendMovementType(QStringList *lines, const QString &choice, const QString &forwardWord);
    // The order Enter moves the focus in (the last one runs the query); by default the fields,
    // then the two dates.
    void setEnterOrder(const QList<QWidget *> &order);
    // Enter in `from` moves to `to` (a field outside the order); with `to` null it runs the query.
    void setEnterJump(QWidget *from, QWidget *to);
    // The date column holds a moment ("yyyy-MM-dd hh:mm:ss"): the range then takes every
    // moment of its last day.
    void setDateHoldsTime(bool on) { m_dateHoldsTime = on; }
    // The field the focus starts in when it is not the first one.
    void setFirstFocus(const QString &name) { m_firstFocus = name; }

    ListWindow *m_list;
    QVector<QueryField> m_fields;
    QVector<QWidget *> m_inputs;
    QString m_dateColumn;
    bool m_dateHoldsTime = false;
    QCheckBox *m_range = nullptr;
    QDateEdit *m_first = nullptr;
    QDateEdit *m_last = nullptr;
    QPushButton *m_query;
    QPushButton *m_close;
    QList<QWidget *> m_enterOrder;
    QHash<QWidget *, QWidget *> m_jumps;
    QString m_firstFocus;
    Runner m_run;
};
