// Fkh1, Ftjkh1, Fcxkh1, Fkh2
// Members: the list, its editor, its query dialog and the member picker.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/querydialog.h"
#include "shell/searchpicker.h"

// Member list: browse, query, add, edit, flag and delete members.
class TFkh1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFkh1(QWidget *parent = nullptr);
    void addMember();
    void editMember();
    void deleteMember();
    void queryMembers();
    void print();
    void importMembers();
    // "改标记：不可用" / "改标记：可用": sets the current member's usable flag.
    void setFlag(const QString &flag);
};

// Member editor: adds members (staying open for the next) or changes the current one.
class TFtjkh1 : public EditDialog
{
    Q_OBJECT
public:
    TFtjkh1(EntryMode mode, QWidget *parent = nullptr);

    // Opens the levels window; a chosen level fills the level and discount fields.
    void pickLevel();
    // True when the row being changed is the walk-in customer (card "0").
    bool editingWalkIn() const { return m_walkIn; }

protected:
    bool check() override;
    void write(Dataset *ds) override;
    void resetForNext() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_walkIn = false;
};

// Member query dialog: card-date range, card, name, birthday, state, phone and address.
class TFcxkh1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxkh1(ListWindow *list);
    QStringList conditions(Params *params) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Member picker: tags "tjxs" (sales slip), "tjdui" (points redemption) and "tjysfx"
// (receivable) get the chosen card number; any other tag writes nothing.
class TFkh2 : public SearchPicker
{
    Q_OBJECT
public:
    TFkh2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent = nullptr);
    static QStringList servedTags();
    // Both searches always take part, the name one too when blank.
    void search() override;
};

inline QPointer<TFkh1> Fkh1;
