#pragma once
// Main window: the frame every screen opens in; holds the session, the menus and the clock.

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;

class TFmain1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFmain1(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return m_mdi; }

    // The session labels other screens read by name.
    QLabel *STyhm;
    QLabel *STkcsc;
    QLabel *STkcjg;
    QLabel *StatusPanel0;
    QLabel *StatusPanel1;

    // Reads the operator, permissions and session flags; runs once, at first showing.
    void startSession();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QMdiArea *m_mdi;
    bool m_sessionStarted = false;
};

inline QPointer<TFmain1> Fmain1;
