// Flikai1
// Lock window: keeps the program locked until the logged-in operator's password is typed,
// or ends the program.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFlikai1 : public QDialog
{
    Q_OBJECT
public:
    // Shows the logged-in operator (Session::STyhm).
    explicit TFlikai1(QWidget *parent = nullptr);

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
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_end = false;
    bool m_leaving = false;
};
