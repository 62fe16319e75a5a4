#pragma once
// Document entry dialog: the base of the dialogs that enter one document at a time (a debt,
// a payment). The header fields are declared once, in order; Enter moves through them, and
// in a blank field that a picker fills it opens that picker; Enter in the last field saves.
// Saving runs the screen's checks, then its rule function inside one transaction; in add
// mode the dialog stays open for the next document, in edit mode it closes.
//
// A concrete dialog declares its fields with setFields(), answers check() (refusing with
// refuse()) and write() (calling its rule), and resets what is its own in resetForNext().
// A field filled by a lookup of what is typed into it (a goods code) declares `lookup`: it runs
// while the lookup marker is "sao"; a picker sets "xuan" so that what it writes is not looked
// up again, and the focus coming back into the field sets "sao".

#include "shell/entrymode.h"
#include "store/money.h"

#include <QDialog>
#include <QVector>
#include <functional>

class NumberEdit;
class Dataset;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

struct DocField
{
    enum Kind {
        Date,     // QDateEdit, "yyyy-MM-dd", calendar
        Text,     // QLineEdit the operator types into
        ReadOnly, // QLineEdit filled by a picker or a lookup
        Amount,   // NumberEdit with a sign; an emptied field shows "0.00"
        Number,   // NumberEdit starting at "0"; see `negative` and `emptyText`
        Choice,   // QComboBox of `items`, not editable
    };
    QString name;    // objectName, "Edit1"
    QString caption = {}; // label; empty for a field standing beside the previous one
    Kind kind = Text;
    QString hint = {}; // accessible name where there is no caption ("会员姓名")
    // A picker that fills the field: a button with this caption beside it, a double-click,
    // and Enter while `blankTest` (default: this field) is blank.
    std::function<void()> picker = nullptr;
    QString pickerButton = {}; // "选择厂商"; empty: no button of its own
    QString blankTest = {};    // field whose blankness opens the picker on Enter
    QString enterTo = {};      // where Enter goes when it does not open the picker (default: next)
    bool beside = false;       // stands on the previous field's row
    QString note = {};         // a short note beside the field ("付款＜0：退款")
    QString noteName = {};     // the note's objectName
    QStringList items = {};    // Choice: the choices
    bool negative = false;     // Number: a leading "-" may be typed
    QString emptyText = {};    // Number: what an emptied field shows at once
    int maxWidth = 0;          // a narrow field (a unit beside its quantity)
    bool pickOnDoubleClick = true;
    // Runs when the text changes while the lookup marker is "sao".
    std::function<void()> lookup = nullptr;
};

class DocEntryDialog : public QDialog
{
    Q_OBJECT
public:
    DocEntryDialog(const QString &title, EntryMode mode, QWidget *parent = nullptr);

    EntryMode mode() const { return m_mode; }
    bool adding() const { return m_mode == EntryMode::Add; }

    QWidget *field(const QString &name) const;
    QLineEdit *line(const QString &name) const;
    QDateEdit *date(const QString &name) const;
    QComboBox *choice(const QString &name) const;
    NumberEdit *amount(const QString &name) const;
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    // A date field as "yyyy-MM-dd".
    QString dateText(const QString &name) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

    QString lookupMarker() const { return m_lookup; }
    void setLookupMarker(const QString &marker) { m_lookup = marker; }

    // Runs after every saved document (the list refreshes its totals).
    void setSavedHandler(std::function<void()> h) { m_saved = std::move(h); }

    // Normalises the amounts, checks, writes in one transaction; true when written.
    bool save();

protected:
    void setFields(const QVector<DocField> &fields);
    // Fixed notes under the fields.
    void addNotes(const QStringList &lines);
    // The field the focus starts in (and returns to for the next document).
    void setFirstField(const QString &name) { m_first = name; }
    // Where the focus goes for the next document when that is not the first field.
    void setNextField(const QString &name) { m_next = name; }
    // Picker buttons show "…" with their caption as the tip.
    void setCompactPickerButtons(bool on) { m_compactButtons = on; }

    // Edit mode with a current row in `ds` to fill the fields from.
    bool editsRecord(const Dataset *ds) const;
    // Fills fields from the current row of `ds`: pairs of field name and column code, in the
    // order given (a lookup that runs on one field is then overwritten by the stored text).
    void fillFrom(Dataset *ds, const QVector<QPair<QString, QString>> &fieldColumns);

    // The number fields' own checks before they are normalised; by default each field's.
    virtual bool checkNumbers();

    // The screen's checks, in order; a refusal is shown with refuse() and returns false.
    virtual bool check() = 0;
    // Writes the document through the screen's rule; false when the rule refused it (its
    // message shown). Runs inside the dialog's transaction.
    virtual bool write() = 0;
    // After a document saved in add mode: clear what the next document brings anew.
    virtual void resetForNext() {}

    // "提示" with the information icon, then the focus on `fieldName` (none when empty); returns
    // false.
    bool refuse(const QString &fieldName, const QString &text);
    void focusField(const QString &name);

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(const QObject *w) const;
    void enter(int i);

    EntryMode m_mode;
    QString m_first;
    QString m_next;
    QString m_lookup = QStringLiteral("sao");
    bool m_compactButtons = false;
    QVector<DocField> m_fields;
    QVector<QWidget *> m_inputs;
    QGridLayout *m_form;
    QVBoxLayout *m_notes;
    QPushButton *m_save;
    QPushButton *m_close;
    std::function<void()> m_saved;
    int m_row = -1;
    int m_col = 1;
};
