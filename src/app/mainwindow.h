// Fmain1
// Main window: the frame every screen opens in; holds the session, the menus with their
// permissions, the toolbar, the clock, the birthday check and the quit questions.
#pragma once

#include "shell/frame.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QTimer;
class QToolButton;

class TFmain1 : public QMainWindow, public WindowFrame
{
    Q_OBJECT
public:
    explicit TFmain1(QWidget *parent = nullptr);
    ~TFmain1() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    QAction *command(const QString &name) const { return m_commands.value(name); }
    QToolButton *toolButton(const QString &name) const;

    // The session labels other screens read by name.
    QLabel *STyhm;
    QLabel *STkcsc;
    QLabel *STkcjg;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;
    QLabel *StatusPanel2; // the last automatic backup (red when too old or failed)

    // Reads the operator, permissions and session flags, then checks birthdays; runs once,
    // at first showing.
    void startSession();
    // The clock text for a moment.
    static QString clockText(const QDateTime &t);
    // The month-and-day texts ("mmdd") of today and the next four days.
    static QStringList birthdayDays(const QDate &today);

    // Single-window opening: brings an open window of the kind forward, or creates one in
    // the frame and remembers it in `var`.
    template <typename T>
    T *openChild(QPointer<T> &var)
    {
        if (var) {
            bringForward(var);
            return var;
        }
        var = new T;
        addChild(var);
        return var;
    }
    void addChild(QWidget *w) override;
    // Where a frame window of size `wanted` goes in a frame area of size `area`: centred,
    // shrunk to fit down to `minimum`. An invalid area keeps the wanted size.
    static QRect placeChild(const QSize &wanted, const QSize &minimum, const QSize &area);
    void bringForward(QWidget *w) override;

    // The title names the shop as its row has it now (again after 店铺信息 is saved).
    void showShopName();

    // Automatic backups: one now when today has none yet, then a check every minute for the
    // next one due (every N hours), put off while a sale or a dialog is open. Started after
    // the login.
    void startAutoBackups();
    // Makes the automatic backup when due (`atStart`: the day's first), never with a dialog.
    void checkAutoBackup(bool atStart = false);
    // The status bar's backup panel as the shop row has it now.
    void showBackupStatus();

    // Set by the screen lock when the operator chose to end the program there.
    void endWithoutQuestions();

    // Runs a menu command as the menu would: nothing when the operator may not use it.
    void runCommand(const QString &name);
    // "显示业务导航图": opens the navigation map (or brings it forward) and checks the command.
    void showMap();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenus();
    void buildToolbar();
    void applyPermissions(const QStringList &held);
    void checkBirthdays();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &caption, std::function<void()> run,
                        const QString &permission = QString());
    void tick();

    QMdiArea *m_mdi;
    QTimer *m_clock;
    QTimer *m_backupTimer = nullptr;
    bool backupAtQuit();
    QHash<QString, QAction *> m_commands;
    QHash<QString, QString> m_permissionOf; // command name -> permission
    bool m_sessionStarted = false;
    bool m_endNow = false;
};

inline QPointer<TFmain1> Fmain1;
