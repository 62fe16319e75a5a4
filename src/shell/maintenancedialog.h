#pragma once
// Maintenance dialog: the base of the dialogs that work on the whole database file (backup,
// restore, compaction, clearing) — what the operation needs (a file chosen or typed, notes,
// check boxes) above the operation's button and "取消"; the operation is a store function,
// run with a busy cursor, and its result is said in one message. Esc cancels; Enter never
// presses a button, and in the file field it browses while the field is blank and runs the
// operation once there is a name.

#include "store/maintenance.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class MaintenanceDialog : public QDialog
{
    Q_OBJECT
public:
    QPushButton *BitBtn1; // the operation
    QPushButton *BitBtn2; // 取消

public slots:
    void cancel();
    // Runs the operation.
    void start();

protected:
    // `action` is the operation button's caption ("备份"); `margins` the body's margins.
    MaintenanceDialog(const QString &name, const QString &title, const QString &action, const QMargins &margins,
                      QWidget *parent);

    // A widget above the buttons, in order.
    template <typename W> W *addBody(W *w, const QString &name, const QString &accessible)
    {
        w->setObjectName(name);
        w->setAccessibleName(accessible);
        addBodyWidget(w);
        return w;
    }
    void addBodyWidget(QWidget *w);
    // The file field "Label1" / "Edit1" / "SpeedButton1" (browse) under `caption`.
    void addFileChoice(const QString &caption);
    // The space between the body and the buttons.
    void addSpacingBeforeButtons(int px);
    QLabel *fileLabel() const { return m_label; }
    QLineEdit *fileEdit() const { return m_edit; }
    QToolButton *browseButton() const { return m_browse; }
    // The typed file name; empty (with "数据库备份文件不可为空！" said and the browser opened)
    // when there is none.
    QString chosenFile();

    // The file dialog over backup files "*.bak" in `folder` (the program's folder when that is
    // missing): saving under `proposed`, or opening an existing one. Empty when cancelled.
    static QString askBackupFile(QWidget *parent, bool saving, const QString &folder, const QString &proposed);

    // The operation's button.
    virtual void run() = 0;
    // The browse button and Enter in a blank file field.
    virtual void browse() {}

    // Runs `operation` with a busy cursor and says `done` or `failed`; a database left
    // closed after it is shown when `reconnect` asks. Returns the outcome.
    Maintenance::Outcome perform(const std::function<Maintenance::Outcome()> &operation, const QString &done,
                                 const QString &failed, bool reconnect = true);
    // A busy cursor for the time `work` runs.
    static void busy(const std::function<void()> &work);

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_body;
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_browse = nullptr;
};
