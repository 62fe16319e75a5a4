// Statistics query dialog.
#include "shell/statsquerydialog.h"
#include "shell/command.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds one radio button per grouping caption, in a row placed above the inherited fields.
// Checking a button reports its position to m_setGrouping. The range box and both date edits
// report the current range through followDates, so the window follows the dialog's choices before
// "统计" is pressed.
StatsQueryDialog::StatsQueryDialog(ListWindow *list, const QVector<QueryField> &fields, const StatsQuerySpec &spec,
                                   std::function<void(int)> setGrouping,
                                   std::function<void(const QString &, const QString &)> setDates,
                                   std::function<void(const QStringList &, const Params &)> run)
    : QueryDialog(list, fields, QStringLiteral("rq"), QStringLiteral("按条件统计")), m_spec(spec),
      m_setGrouping(std::move(setGrouping)), m_setDates(std::move(setDates)), m_run(std::move(run))
{
    queryButton()->setText(QStringLiteral("统计"));
    queryButton()->setAccessibleName(QStringLiteral("统计"));
    auto *row = new QHBoxLayout;
    for (int i = 0; i < spec.groupCaptions.size(); ++i) {
        m_groups << new QRadioButton(spec.groupCaptions.at(i), this);
        m_groups[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        m_groups[i]->installEventFilter(this);
        row->addWidget(m_groups[i]);
        // Reacts only to the button being checked, not to the one losing its check in the same
        // change, so m_setGrouping runs once per change.
        connect(m_groups[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_setGrouping(i);
        });
    }
    // Position 0 puts the grouping row above every field of the base dialog; the cast needs the
    // base layout to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, row);
    connect(rangeBox(), &QCheckBox::toggled, this, &StatsQueryDialog::followDates);
    connect(firstDate(), &QDateEdit::dateChanged, this, &StatsQueryDialog::followDates);
    connect(lastDate(), &QDateEdit::dateChanged, this, &StatsQueryDialog::followDates);
}

// Sends the range as "yyyy-MM-dd" strings only while the range box is checked; unchecked, both
// strings are empty, which the window takes as no range.
void StatsQueryDialog::followDates()
{
    if (rangeBox()->isChecked())
        m_setDates(firstDate()->date().toString(QStringLiteral("yyyy-MM-dd")),
                   lastDate()->date().toString(QStringLiteral("yyyy-MM-dd")));
    else
        m_setDates(QString(), QString());
}

void StatsQueryDialog::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // Each showing starts on the first grouping. m_setGrouping(0) is also called directly, because
    // setChecked emits no toggled when that button is already checked.
    m_groups[0]->setChecked(true);
    m_setGrouping(0);
    m_groups[0]->setFocus();
}

// Every pattern adds its line, empty or not: an empty one matches any value present.
QStringList StatsQueryDialog::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 0; i < m_spec.patterns.size(); ++i) {
        // Example: a pattern field holding "ab" binds q0 to "%ab%"; an empty field binds "%%".
        lines << m_spec.patterns.at(i).second;
        params->insert(QStringLiteral("q%1").arg(i),
                       QStringLiteral("%") + value(m_spec.patterns.at(i).first) + QStringLiteral("%"));
    }
    appendMovementType(&lines, value(m_spec.typeField), m_spec.forwardWord);
    appendDateRange(&lines, params);
    return lines;
}

void StatsQueryDialog::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    // If m_run throws, accept() is not reached and the dialog stays open.
    m_run(lines, params);
    accept();
}

bool StatsQueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter moves focus along a fixed path: from any grouping button to afterGroups, and from
        // the type drop-down to afterType. On submitField it runs the query through Command::run;
        // every other key and widget goes to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (QRadioButton *r : m_groups) {
                if (watched == r) {
                    field(m_spec.afterGroups)->setFocus();
                    return true;
                }
            }
            if (watched == field(m_spec.submitField)) {
                Command::run([&] { query(); });
                return true;
            }
            // typeField is a position in m_fields, while afterGroups, submitField and afterType
            // are field names.
            if (watched == field(m_fields.at(m_spec.typeField).name)) {
                field(m_spec.afterType)->setFocus();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}
