// Edit dialog base.
#include "shell/editdialog.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/screenfit.h"
#include "store/datamodule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

QHBoxLayout *saveCloseRow(QWidget *dialog, QPushButton **save, QPushButton **close)
{
    auto button = [dialog](const char *name, const QString &text) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(text);
        b->setAutoDefault(false);
        return b;
    };
    *save = button("BitBtn1", QStringLiteral("保存"));
    *close = button("BitBtn2", QStringLiteral("关闭"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*save);
    row->addWidget(*close);
    return row;
}

EditDialog::EditDialog(Dataset *ds, const QString &table, const QString &title, EntryMode mode,
                       const QVector<EditField> &fields, QWidget *parent, int formColumns)
    : QDialog(parent), m_ds(ds), m_table(table), m_mode(mode), m_fields(fields)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_marker = new QLabel(entryWord(mode), this);
    m_marker->setObjectName(QStringLiteral("STbj"));
    m_marker->hide();

    m_form = new QGridLayout;
    m_form->setHorizontalSpacing(8);
    m_form->setVerticalSpacing(6);
    const int perColumn = (fields.size() + formColumns - 1) / qMax(1, formColumns);
    for (int i = 0; i < fields.size(); ++i) {
        const EditField &f = fields.at(i);
        QWidget *input = nullptr;
        switch (f.kind) {
        case EditField::Text:
        case EditField::Digits: {
            auto *e = new QLineEdit(this);
            if (f.kind == EditField::Digits)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            e->setReadOnly(f.readOnly);
            input = e;
            break;
        }
        case EditField::Number:
        case EditField::SignedNumber: {
            auto *e = new NumberEdit(this, f.kind == EditField::SignedNumber);
            e->setReadOnly(f.readOnly);
            input = e;
            break;
        }
        case EditField::Choice:
        case EditField::EditableChoice: {
            auto *c = new QComboBox(this);
            c->setEditable(f.kind == EditField::EditableChoice);
            c->addItems(f.items);
            c->setEnabled(!f.readOnly);
            input = c;
            break;
        }
        }
        input->setObjectName(f.name);
        input->setAccessibleName(f.caption);
        input->setMinimumWidth(160);
        input->installEventFilter(this);
        m_inputs << input;
        auto *label = new QLabel(f.caption, this);
        label->setBuddy(input);
        const int row = i % perColumn;
        const int col = (i / perColumn) * 3;
        m_form->addWidget(label, row, col, Qt::AlignRight);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(input, 1);
        if (f.picker) {
            auto *pick = new QToolButton(this);
            pick->setText(QStringLiteral("…"));
            pick->setObjectName(f.name + QStringLiteral("Picker"));
            const QString hint = f.pickerHint.isEmpty() ? QStringLiteral("选择") + f.caption : f.pickerHint;
            pick->setAccessibleName(hint);
            pick->setToolTip(hint);
            pick->setFocusPolicy(Qt::NoFocus);
            auto run = f.picker;
            Command::onClick(pick, this, [run] { run(); });
            cell->addWidget(pick);
        }
        if (!f.hint.isEmpty()) {
            auto *hint = new QLabel(f.hint, this);
            hint->setStyleSheet(QStringLiteral("color: #666;"));
            cell->addWidget(hint);
        }
        m_form->addLayout(cell, row, col + 1);
        if (col > 0)
            m_form->setColumnMinimumWidth(col - 1, 16);
    }

    QHBoxLayout *buttons = saveCloseRow(this, &m_save, &m_close);
    Command::onClick(m_save, this, [this] { save(); });
    Command::onClick(m_close, this, &QDialog::reject);
    m_outer = new QHBoxLayout(this);
    auto *v = new QVBoxLayout;
    v->addLayout(m_form);
    v->addSpacing(8);
    v->addLayout(buttons);
    m_outer->addLayout(v);

    if (adding()) {
        for (int i = 0; i < m_fields.size(); ++i)
            setText(m_fields.at(i).name, m_fields.at(i).proposed);
    } else if (m_ds && m_ds->active() && m_ds->recordCount() > 0) {
        fillFromRow();
    }
}

void EditDialog::setSidePanel(QWidget *w)
{
    w->setParent(this);
    m_outer->addWidget(w, 1);
}

QWidget *EditDialog::field(const QString &name) const
{
    for (QWidget *w : m_inputs) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

QString EditDialog::text(const QString &name) const
{
    QWidget *w = field(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

void EditDialog::setText(const QString &name, const QString &text)
{
    QWidget *w = field(name);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(text);
        else if (text.isEmpty())
            c->setCurrentIndex(-1);
    }
}

Money EditDialog::number(const QString &name) const
{
    return Money::parse(text(name));
}

void EditDialog::fillFromRow()
{
    for (const EditField &f : std::as_const(m_fields)) {
        if (!f.column.isEmpty() && m_ds->hasField(f.column))
            setText(f.name, m_ds->fieldByName(f.column).asString());
    }
}

int EditDialog::indexOf(QWidget *w) const
{
    return int(m_inputs.indexOf(w));
}

void EditDialog::focusField(int i)
{
    if (i >= 0 && i < m_inputs.size()) {
        m_inputs.at(i)->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(m_inputs.at(i)))
            e->selectAll();
    }
}

void EditDialog::refuse(const QString &fieldName, const QString &title, const QString &text, bool warning)
{
    if (warning)
        Msg::warn(title, text);
    else
        Msg::info(title, text);
    if (QWidget *w = field(fieldName))
        focusField(indexOf(w));
}

bool EditDialog::save()
{
    // Values with more than two decimals are rounded first, so the checks below judge what
    // will be stored.
    for (QWidget *w : std::as_const(m_inputs)) {
        if (auto *n = qobject_cast<NumberEdit *>(w))
            n->normalizedForSave();
    }
    // Required fields in field order.
    for (const EditField &f : std::as_const(m_fields)) {
        if (!f.required.isEmpty() && text(f.name).trimmed().isEmpty()) {
            refuse(f.name, QStringLiteral("提示"), f.required, false);
            return false;
        }
    }
    // A lone ".", text that is no number or a number out of range is refused before anything
    // is written.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (auto *n = qobject_cast<NumberEdit *>(m_inputs.at(i))) {
            const QString why = n->isLoneDot() ? m_fields.at(i).caption + QStringLiteral("不是有效的数值！")
                                               : n->problem(m_fields.at(i).caption);
            if (!why.isEmpty()) {
                refuse(m_fields.at(i).name, QStringLiteral("提示"), why, false);
                return false;
            }
        }
    }
    // Uniqueness only when adding.
    if (adding()) {
        for (const EditField &f : std::as_const(m_fields)) {
            if (f.unique.isEmpty() || f.column.isEmpty())
                continue;
            const RowSet rs =
                DM1->ADOC1->execute(QStringLiteral("select %1 from %2 where %1 IS :v").arg(f.column, m_table),
                                    {{QStringLiteral("v"), text(f.name).trimmed()}});
            if (!rs.isEmpty()) {
                refuse(f.name, QStringLiteral("警告"), f.unique, true);
                return false;
            }
        }
    }
    if (!check())
        return false;
    if (adding()) {
        m_ds->append();
        // What write() records beside the row (the owner's log) stands or goes with it.
        Transaction t(*DM1->ADOC1);
        try {
            write(m_ds);
            m_ds->post();
            t.commit();
        } catch (...) {
            m_ds->cancel();
            throw;
        }
        saved();
        resetForNext();
    } else {
        m_ds->edit();
        // What write() records beside the row (the owner's log) stands or goes with it.
        Transaction t(*DM1->ADOC1);
        try {
            write(m_ds);
            m_ds->post();
            t.commit();
        } catch (...) {
            m_ds->cancel();
            throw;
        }
        saved();
        accept();
    }
    return true;
}

void EditDialog::write(Dataset *ds)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const EditField &f = m_fields.at(i);
        if (f.column.isEmpty())
            continue;
        ds->fieldByName(f.column).setAsString(text(f.name).trimmed());
    }
}

void EditDialog::resetForNext()
{
    for (const EditField &f : std::as_const(m_fields))
        setText(f.name, f.proposed);
    focusField(0);
}

void EditDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ScreenFit::fit(this);
    // The first field has the focus, also a read-only one that a picker fills.
    for (int i = 0; i < m_inputs.size(); ++i) {
        if (m_inputs.at(i)->isEnabled()) {
            focusField(i);
            break;
        }
    }
}

void EditDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool EditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            const int i = indexOf(qobject_cast<QWidget *>(watched));
            if (i >= 0) {
                const EditField &f = m_fields.at(i);
                if (f.picker && f.pickerOnEnter && text(f.name).trimmed().isEmpty()) {
                    Command::run([&] { f.picker(); });
                    return true;
                }
                // Next enabled field, or save from the last one.
                int next = i + 1;
                while (next < m_inputs.size() && !m_inputs.at(next)->isEnabled())
                    ++next;
                if (next >= m_inputs.size())
                    Command::run([&] { save(); });
                else
                    focusField(next);
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int i = indexOf(qobject_cast<QWidget *>(watched));
        if (i >= 0 && m_fields.at(i).picker && m_fields.at(i).pickerOnEnter) {
            Command::run([&] { m_fields.at(i).picker(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
