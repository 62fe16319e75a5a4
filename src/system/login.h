// Fdl1
// Login window: choose an operator, type the password, or end the program.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

class TFdl1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdl1(QWidget *parent = nullptr);

    // True once "取消" (or Esc) has told the program to end.
    bool endRequested() const { return m_end; }

    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QLabel *Label1;
    QPushButton *SpeedButton1;
    QPushButton *SpeedButton2;

public slots:
    void ok();     // "确定"
    void cancel(); // "取消"

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillOperators();
    bool m_end = false;
    bool m_leaving = false;
};
