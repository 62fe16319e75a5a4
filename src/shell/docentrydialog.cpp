// Document entry dialog base.
#include "shell/docentrydialog.h"

#include "shell/command.h"
#include "shell/editdialog.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/screenfit.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/dataset.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

DocEntryDialog::DocEntryDialog(const QString &title, EntryMode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *marker = new QLabel(entryWord(mode), this);
    marker->setObjectName(QStringLiteral("STbj"));
    marker->hide();
    m_form = new QGridLayout;
    m_form->setHorizontalSpacing(8);
    m_form->setVerticalSpacing(6);
    m_notes = new QVBoxLayout;
    m_notes->setSpacing(2);
    QHBoxLayout *buttons = saveCloseRow(this, &m_save, &m_close);
    Command::onClick(m_save, this, [this] { save(); });
    Command::onClick(m_close, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(m_form);
    v->addSpacing(6);
    v->addLayout(m_notes);
    v->addSpacing(8);
    v->addLayout(buttons);
}

void DocEntryDialog::setFields(const QVector<DocField> &fields)
{
    m_fields = fields;
    int buttons = 0;
    QHBoxLayout *cell = nullptr;
    for (const DocField &f : fields) {
        QWidget *input = nullptr;
        switch (f.kind) {
        case DocField::Date: {
            auto *d = new QDateEdit(this);
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setDate(Clock::today());
            input = d;
            break;
        }
        case DocField::Amount: {
            auto *n = new NumberEdit(this, true);
            n->setText(QStringLiteral("0"));
            connect(n, &QLineEdit::textChanged, this, [n](const QString &t) {
                if (t.isEmpty())
                    n->setText(QStringLiteral("0.00"));
            });
            input = n;
            break;
        }
        case DocField::Number: {
            auto *n = new NumberEdit(this, f.negative);
            n->setText(QStringLiteral("0"));
            if (!f.emptyText.isEmpty()) {
                connect(n, &QLineEdit::textChanged, this, [n, t = f.emptyText](const QString &now) {
                    if (now.isEmpty())
                        n->setText(t);
                });
            }
            input = n;
            break;
        }
        case DocField::Choice: {
            auto *c = new QComboBox(this);
            c->addItems(f.items);
            input = c;
            break;
        }
        case DocField::Text:
        case DocField::ReadOnly: {
            auto *l = new QLineEdit(this);
            l->setReadOnly(f.kind == DocField::ReadOnly);
            input = l;
            break;
        }
        }
        input->setObjectName(f.name);
        const QString caption = f.caption.trimmed();
        input->setAccessibleName(caption.isEmpty() ? f.hint : caption);
        input->setMinimumWidth(f.beside ? 100 : 160);
        if (f.maxWidth > 0) {
            input->setMinimumWidth(qMin(input->minimumWidth(), f.maxWidth - 10));
            input->setMaximumWidth(f.maxWidth);
        }
        input->installEventFilter(this);
        if (f.lookup) {
            connect(qobject_cast<QLineEdit *>(input), &QLineEdit::textChanged, this, [this, l = f.lookup] {
                if (m_lookup == QStringLiteral("sao"))
                    l();
            });
        }
        if (!f.beside || !cell) {
            ++m_row;
            auto *label = new QLabel(f.caption, this);
            label->setBuddy(input);
            m_form->addWidget(label, m_row, 0, Qt::AlignRight);
            cell = new QHBoxLayout;
            cell->setSpacing(2);
            m_form->addLayout(cell, m_row, 1);
        }
        cell->addWidget(input, f.maxWidth > 0 ? 0 : 1);
        if (f.picker && !f.pickerButton.isEmpty()) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("SpeedButton%1").arg(++buttons));
            b->setText(m_compactButtons ? QStringLiteral("…") : f.pickerButton);
            b->setToolTip(f.pickerButton);
            b->setAccessibleName(f.pickerButton);
            b->setFocusPolicy(Qt::NoFocus);
            Command::onClick(b, this, [p = f.picker] { p(); });
            cell->addWidget(b);
        }
        if (!f.note.isEmpty()) {
            auto *n = new QLabel(f.note, this);
            n->setObjectName(f.noteName);
            n->setStyleSheet(QStringLiteral("color: red;"));
            cell->addWidget(n);
        }
        if (!m_inputs.isEmpty())
            setTabOrder(m_inputs.last(), input);
        m_inputs << input;
    }
    if (m_first.isEmpty() && !fields.isEmpty())
        m_first = fields.first().name;
}

void DocEntryDialog::addNotes(const QStringList &lines)
{
    for (const QString &t : lines) {
        auto *l = new QLabel(t, this);
        l->setStyleSheet(QStringLiteral("color: #a00;"));
        m_notes->addWidget(l);
    }
}

QWidget *DocEntryDialog::field(const QString &name) const
{
    for (QWidget *w : m_inputs) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

QLineEdit *DocEntryDialog::line(const QString &name) const
{
    return qobject_cast<QLineEdit *>(field(name));
}

QDateEdit *DocEntryDialog::date(const QString &name) const
{
    return qobject_cast<QDateEdit *>(field(name));
}

NumberEdit *DocEntryDialog::amount(const QString &name) const
{
    return qobject_cast<NumberEdit *>(field(name));
}

QComboBox *DocEntryDialog::choice(const QString &name) const
{
    return qobject_cast<QComboBox *>(field(name));
}

QString DocEntryDialog::text(const QString &name) const
{
    if (auto *l = line(name))
        return l->text();
    if (auto *c = choice(name))
        return c->currentText();
    return dateText(name);
}

void DocEntryDialog::setText(const QString &name, const QString &text)
{
    if (auto *l = line(name))
        l->setText(text);
    else if (auto *c = choice(name))
        c->setCurrentIndex(qMax(0, c->findText(text)));
    else if (auto *d = date(name))
        d->setDate(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
}

QString DocEntryDialog::dateText(const QString &name) const
{
    auto *d = date(name);
    return d ? d->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool DocEntryDialog::editsRecord(const Dataset *ds) const
{
    return !adding() && ds && ds->active() && ds->recordCount() > 0;
}

void DocEntryDialog::fillFrom(Dataset *ds, const QVector<QPair<QString, QString>> &fieldColumns)
{
    for (const auto &[name, column] : fieldColumns)
        setText(name, ds->fieldByName(column).asString());
}

bool DocEntryDialog::refuse(const QString &fieldName, const QString &text)
{
    Msg::info(QStringLiteral("提示"), text);
    focusField(fieldName);
    return false;
}

void DocEntryDialog::focusField(const QString &name)
{
    if (QWidget *w = field(name)) {
        w->setFocus();
        if (auto *l = qobject_cast<QLineEdit *>(w))
            l->selectAll();
    }
}

bool DocEntryDialog::checkNumbers()
{
    for (QWidget *w : std::as_const(m_inputs)) {
        if (auto *n = qobject_cast<NumberEdit *>(w); n && !n->checkForSave())
            return false;
    }
    return true;
}

bool DocEntryDialog::save()
{
    // An amount that is no number or leaves the range is refused before anything else.
    if (!checkNumbers())
        return false;
    for (QWidget *w : std::as_const(m_inputs)) {
        if (auto *n = qobject_cast<NumberEdit *>(w))
            n->normalizedForSave();
    }
    if (!check())
        return false;
    {
        // The document and whatever its rule changes with it are written whole or not at all.
        Transaction t(*DM1->ADOC1);
        if (!write())
            return false;
        t.commit();
    }
    if (m_saved)
        m_saved();
    if (adding()) {
        resetForNext();
        focusField(m_next.isEmpty() ? m_first : m_next);
    } else {
        accept();
    }
    return true;
}

void DocEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ScreenFit::fit(this);
    focusField(m_first);
}

void DocEntryDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button: Enter belongs to the fields
    QDialog::keyPressEvent(e);
}

int DocEntryDialog::indexOf(const QObject *w) const
{
    for (int i = 0; i < m_inputs.size(); ++i) {
        if (m_inputs.at(i) == w)
            return i;
    }
    return -1;
}

void DocEntryDialog::enter(int i)
{
    const DocField &f = m_fields.at(i);
    if (f.picker) {
        const QString test = f.blankTest.isEmpty() ? f.name : f.blankTest;
        if (text(test).trimmed().isEmpty()) {
            f.picker();
            return;
        }
    }
    if (!f.enterTo.isEmpty())
        focusField(f.enterTo);
    else if (i + 1 < m_inputs.size())
        focusField(m_inputs.at(i + 1)->objectName());
    else
        save();
}

bool DocEntryDialog::eventFilter(QObject *watched, QEvent *event)
{
    const int i = indexOf(watched);
    if (i >= 0 && event->type() == QEvent::FocusIn && m_fields.at(i).lookup)
        m_lookup = QStringLiteral("sao");
    if (i >= 0 && event->type() == QEvent::MouseButtonDblClick && m_fields.at(i).picker &&
        m_fields.at(i).pickOnDoubleClick) {
        Command::run([&] { m_fields.at(i).picker(); });
        return true;
    }
    if (i >= 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command::run([&] { enter(i); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
