// Query dialog base.
#include "shell/querydialog.h"

#include "shell/command.h"
#include "shell/listwindow.h"
#include "shell/screenfit.h"
#include "store/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QueryDialog::QueryDialog(ListWindow *list, const QVector<QueryField> &fields, const QString &dateColumn,
                         const QString &title)
    : QDialog(list), m_list(list), m_fields(fields), m_dateColumn(dateColumn)
{
    setObjectName(QStringLiteral("Fcx"));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *form = new QGridLayout;
    for (int i = 0; i < fields.size(); ++i) {
        const QueryField &f = fields.at(i);
        QWidget *input;
        if (f.kind == QueryField::Choice) {
            auto *c = new QComboBox(this);
            c->addItem(QStringLiteral("全部"));
            c->addItems(f.items);
            input = c;
        } else {
            input = new QLineEdit(this);
        }
        input->setObjectName(f.name);
        input->setAccessibleName(f.caption);
        input->setMinimumWidth(180);
        input->installEventFilter(this);
        m_inputs << input;
        auto *label = new QLabel(f.caption, this);
        label->setBuddy(input);
        form->addWidget(label, i, 0, Qt::AlignRight);
        form->addWidget(input, i, 1, 1, 3);
    }
    if (!dateColumn.isEmpty()) {
        const int row = int(fields.size());
        m_range = new QCheckBox(QStringLiteral("日期从"), this);
        m_range->setObjectName(QStringLiteral("CheckBox1"));
        m_range->setAccessibleName(QStringLiteral("日期从"));
        m_first = new QDateEdit(this);
        m_first->setObjectName(QStringLiteral("DateTimePicker1"));
        m_first->setAccessibleName(QStringLiteral("起始日期"));
        m_last = new QDateEdit(this);
        m_last->setObjectName(QStringLiteral("DateTimePicker2"));
        m_last->setAccessibleName(QStringLiteral("　　至"));
        for (QDateEdit *d : {m_first, m_last}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->installEventFilter(this);
        }
        // The range never runs backwards: moving one end past the other moves both.
        connect(m_first, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (d > m_last->date())
                m_last->setDate(d);
        });
        connect(m_last, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (d < m_first->date())
                m_first->setDate(d);
        });
        // "日期从" with the first date, and below it "　　至" with the last, the two captions
        // lined up as the other fields' are.
        auto *to = new QLabel(QStringLiteral("　　至"), this);
        to->setBuddy(m_last);
        form->addWidget(m_range, row, 0, Qt::AlignRight);
        form->addWidget(m_first, row, 1, 1, 3);
        form->addWidget(to, row + 1, 0, Qt::AlignRight);
        form->addWidget(m_last, row + 1, 1, 1, 3);
    }
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("BitBtn1"));
    m_query->setAccessibleName(QStringLiteral("查询"));
    m_query->setAutoDefault(false);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setAutoDefault(false);
    Command::onClick(m_query, this, &QueryDialog::query);
    Command::onClick(m_close, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_query);
    buttons->addWidget(m_close);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
}

QWidget *QueryDialog::field(const QString &name) const
{
    for (QWidget *w : m_inputs) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

void QueryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ScreenFit::fit(this);
    for (QWidget *w : std::as_const(m_inputs)) {
        if (auto *l = qobject_cast<QLineEdit *>(w))
            l->clear();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(0);
    }
    if (m_range) {
        m_range->setChecked(false);
        const QDate today = Clock::today();
        m_first->setDate(today.addMonths(-1));
        m_last->setDate(today);
    }
    if (QWidget *f = field(m_firstFocus))
        f->setFocus();
    else if (!m_inputs.isEmpty())
        m_inputs.first()->setFocus();
}

QString QueryDialog::value(int i) const
{
    QWidget *w = m_inputs.at(i);
    if (auto *l = qobject_cast<QLineEdit *>(w))
        return l->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

QStringList QueryDialog::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QueryField &f = m_fields.at(i);
        const QString v = value(i);
        const QString p = QStringLiteral("q%1").arg(i);
        const QString word = lines.isEmpty() ? QStringLiteral("where") : QStringLiteral("and");
        if (f.kind == QueryField::Choice) {
            if (v == QStringLiteral("全部")) {
                // The first condition is always there: any value at all.
                if (lines.isEmpty()) {
                    lines << QStringLiteral("where %1 like :%2").arg(f.column, p);
                    params->insert(p, QStringLiteral("%"));
                }
                continue;
            }
            lines << QStringLiteral("%1 %2=:%3").arg(word, f.column, p);
            params->insert(p, v);
        } else {
            if (!lines.isEmpty() && v.trimmed().isEmpty())
                continue;
            lines << QStringLiteral("%1 %2 like :%3").arg(word, f.column, p);
            params->insert(p, QStringLiteral("%") + v + QStringLiteral("%"));
        }
    }
    appendDateRange(&lines, params);
    return lines;
}

void QueryDialog::appendDateRange(QStringList *lines, Params *params) const
{
    if (!m_range || !m_range->isChecked())
        return;
    *lines << QStringLiteral("%1 %2>=:d1 and %2%3:d2")
                  .arg(lines->isEmpty() ? QStringLiteral("where") : QStringLiteral("and"), m_dateColumn,
                       m_dateHoldsTime ? QStringLiteral("<") : QStringLiteral("<="));
    params->insert(QStringLiteral("d1"), m_first->date().toString(QStringLiteral("yyyy-MM-dd")));
    // A moment of the last day sorts after the day's bare date: the range ends before the next.
    params->insert(QStringLiteral("d2"),
                   m_last->date().addDays(m_dateHoldsTime ? 1 : 0).toString(QStringLiteral("yyyy-MM-dd")));
}

void QueryDialog::appendMovementType(QStringList *lines, const QString &choice, const QString &forwardWord)
{
    if (choice == forwardWord)
        *lines << QStringLiteral("and sl>0");
    else if (choice == QStringLiteral("退货"))
        *lines << QStringLiteral("and sl<0");
}

void QueryDialog::setEnterOrder(const QList<QWidget *> &order)
{
    m_enterOrder = order;
    for (QWidget *w : order)
        w->installEventFilter(this);
}

void QueryDialog::setEnterJump(QWidget *from, QWidget *to)
{
    m_jumps.insert(from, to);
    from->installEventFilter(this);
}

void QueryDialog::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    if (m_run)
        m_run(lines, params);
    else
        m_list->requery(lines, params);
    accept();
}

void QueryDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool QueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (const auto j = m_jumps.constFind(qobject_cast<QWidget *>(watched)); j != m_jumps.constEnd()) {
                if (*j)
                    (*j)->setFocus();
                else
                    Command::run([&] { query(); });
                return true;
            }
            QList<QWidget *> order = m_enterOrder;
            if (order.isEmpty()) {
                order = QList<QWidget *>(m_inputs.begin(), m_inputs.end());
                if (m_first)
                    order << m_first << m_last;
            }
            const int i = int(order.indexOf(qobject_cast<QWidget *>(watched)));
            if (i >= 0) {
                if (i + 1 < order.size())
                    order.at(i + 1)->setFocus();
                else
                    Command::run([&] { query(); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
