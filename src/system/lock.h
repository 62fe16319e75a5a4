// Flikai1
// Lock window: keeps the program locked until the logged-in operator's password is typed,
// or ends the program. While it shows, the shop's windows are out of sight: the window it
// locks is covered, every other window of the program hidden; they come back on unlock.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

class QLineEdit;
class QPushButton;

class TFlikai1 : public QDialog
{
    Q_OBJECT
public:
    // Shows the logged-in operator (Session::STyhm).
    explicit TFlikai1(QWidget *parent = nullptr);
    ~TFlikai1() override;

    // True once "取消" asked for the program to end; the dialog is then rejected and the
    // caller closes the main window without the quit questions.
    bool endRequested() const { return m_end; }

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1; // "解锁"
    QPushButton *BitBtn2; // "取消"

signals:
    // Emitted by "取消" before the dialog closes.
    void endProgram();

public slots:
    void unlock();
    void endRequest();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideShop();
    void showShop();

    bool m_end = false;
    bool m_leaving = false;
    // What the lock put out of sight, to give back as it was.
    struct HiddenWindow
    {
        QPointer<QWidget> window;
        QRect geometry;
    };
    QList<HiddenWindow> m_hidden;
    QPointer<QWidget> m_cover;  // over the locked window, the size of it
    QPointer<QWidget> m_active; // the window that was active
};
