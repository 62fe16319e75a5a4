#pragma once
// Edit dialog: the base of every add/change dialog of a list — fields described once,
// required fields in order, uniqueness on add, add mode that stays open, edit mode that
// closes, Enter moving through the fields and Esc closing.

#include "shell/entrymode.h"
#include "store/dataset.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QLabel;
class QPushButton;
class QGridLayout;
class NumberEdit;

struct EditField
{
    enum Kind { Text, Number, SignedNumber, Choice, EditableChoice, Digits };
    QString name;          // objectName of the input, e.g. "Edit1"
    QString caption;       // the label beside it, also its accessible name
    QString column;        // dataset column it reads and writes; empty = not stored
    Kind kind = Text;
    QString required = {}; // message when blank, e.g. "会员卡号不可为空！"
    QString unique = {};   // message when the value exists (add only), e.g. "会员卡号不可重复！"
    QString proposed = {}; // value in add mode
    int maxLength = 0;
    QStringList items = {}; // choices
    bool readOnly = false;
    QString hint = {};      // a note shown beside the field
    // A picker that fills this field: a button beside it, and (unless pickerOnEnter is off)
    // Enter or a double-click in the blank field opens it.
    std::function<void()> picker = nullptr;
    QString pickerHint = {};
    bool pickerOnEnter = true;
};

class QHBoxLayout;
class QPushButton;

// The "保存" / "关闭" row at the foot of an entry dialog (objectNames BitBtn1 and BitBtn2,
// neither a default button, so Enter stays with the fields), right-aligned.
QHBoxLayout *saveCloseRow(QWidget *dialog, QPushButton **save, QPushButton **close);

class EditDialog : public QDialog
{
    Q_OBJECT
public:
    // In `mode` the dialog writes into `ds`, whose table is `table`.
    EditDialog(Dataset *ds, const QString &table, const QString &title, EntryMode mode,
               const QVector<EditField> &fields, QWidget *parent = nullptr, int formColumns = 1);

    EntryMode mode() const { return m_mode; }
    bool adding() const { return m_mode == EntryMode::Add; }
    QWidget *field(const QString &name) const;
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    Money number(const QString &name) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

    // Runs the checks and writes the row; true when written.
    bool save();
    // A widget on the right of the fields (a picture preview).
    void setSidePanel(QWidget *w);

protected:
    // Screen checks after the required and uniqueness checks; false stops the save.
    virtual bool check() { return true; }
    // Writes the fields into the dataset's current (appended or edited) row.
    virtual void write(Dataset *ds);
    // After each row written, in either mode (an add-mode dialog stays open): the opener's
    // totals can follow.
    virtual void saved() {}
    // After an add: fields back to their proposed values, focus on the first.
    virtual void resetForNext();
    // Fills the fields from the dataset's current row (edit mode).
    virtual void fillFromRow();
    // Shows a message and focuses the field.
    void refuse(const QString &fieldName, const QString &title, const QString &text, bool warning);

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Dataset *m_ds;
    QString m_table;
    EntryMode m_mode;
    QVector<EditField> m_fields;
    QVector<QWidget *> m_inputs;
    QGridLayout *m_form;
    class QHBoxLayout *m_outer;
    QLabel *m_marker;
    QPushButton *m_save;
    QPushButton *m_close;

private:
    int indexOf(QWidget *w) const;
    void focusField(int i);
};
