// Fdj1, Ftjdj1
// Member levels: the levels window (maintenance and chooser at once, and the price each level
// sells at) and the level dialog.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"

// Levels window: keeps the member levels and hands the chosen one to the member editor.
class TFdj1 : public ListWindow
{
    Q_OBJECT
public:
    // `chooser` receives the chosen level's name and discount; empty writes nothing.
    using Chooser = std::function<void(const QString &level, const QString &discount)>;
    explicit TFdj1(Chooser chooser = nullptr, QWidget *parent = nullptr);

    void choose();
    void addLevel();
    void deleteLevel();
    // "售价：…": the price the current level sells at before its discount — the retail price,
    // or the goods' member or wholesale price where they have one ("零售价", "会员价",
    // "批发价"; dj.jgfs).
    void setPriceKind(const QString &kind);
    static QStringList priceKinds();

private:
    Chooser m_chooser;
};

// Level dialog: adds levels with their discount, staying open for the next.
class TFtjdj1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjdj1(QWidget *parent = nullptr);
};
