#pragma once
// Statistics query dialog: the grouping choice, the pattern conditions (each always present),
// the type choice and the date range of the statistics lists; "统计" runs the list's statistics.

#include "shell/querydialog.h"

#include <functional>

class QRadioButton;

struct StatsQuerySpec
{
    QStringList groupCaptions;              // the grouping radio buttons, one each
    QVector<QPair<int, QString>> patterns;  // field position and its "like" line, in order
    int typeField = 0;                      // the drop-down of the movement type
    QString forwardWord;                    // the type that means quantity > 0 ("销货", "进货")
    QString afterGroups, submitField, afterType; // Enter: from the groups, the field that runs, after the type
};

class StatsQueryDialog : public QueryDialog
{
    Q_OBJECT
public:
    StatsQueryDialog(ListWindow *list, const QVector<QueryField> &fields, const StatsQuerySpec &spec,
                     std::function<void(int)> setGrouping, std::function<void(const QString &, const QString &)> setDates,
                     std::function<void(const QStringList &, const Params &)> run);

    QRadioButton *groupButtonAt(int i) const { return m_groups.value(i); }
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followDates();

    StatsQuerySpec m_spec;
    std::function<void(int)> m_setGrouping;
    std::function<void(const QString &, const QString &)> m_setDates;
    std::function<void(const QStringList &, const Params &)> m_run;
    QVector<QRadioButton *> m_groups;
};
