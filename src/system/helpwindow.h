// Fhelp1, Fhelp2
// Help window: the operating manual (Fhelp1, with its screenshots) or the questions and
// answers (Fhelp2) read inside the program, so help works where no web browser runs; with
// back and forward through the manual's links and a find field (Ctrl+F, Enter, F3).
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

class TFhelp1 : public QWidget
{
    Q_OBJECT
public:
    // Shows `file` from `folder` (the program's folder when empty): a web page with its
    // pictures, or plain text. A missing file is said in the window itself.
    TFhelp1(const QString &objectName, const QString &title, const QString &file, const QString &folder,
            QWidget *parent = nullptr);

    // The file shown; empty when it was not found.
    QString shownFile() const { return m_file; }
    // Finds the next (or previous) place of the find field's text, from the cursor on and
    // round to the start; false when the text is nowhere.
    bool findText(bool backward = false);

    QPushButton *SB1;    // "后退"
    QPushButton *SB2;    // "前进"
    QPushButton *SB3;    // "目录": the start of the document
    QLineEdit *Edit1;    // find field
    QPushButton *SB4;    // "上一个"
    QPushButton *SB5;    // "下一个"
    QLabel *Label1;      // "找不到…" after a failed search
    QPushButton *SB6;    // "用浏览器打开": the same file on the desktop, where one can
    QPushButton *SB100;  // "关闭"
    QTextBrowser *Memo1; // the document

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitImages();

    QString m_file;
};

// The open help windows: the manual and the questions and answers.
inline QPointer<TFhelp1> Fhelp1;
inline QPointer<TFhelp1> Fhelp2;
