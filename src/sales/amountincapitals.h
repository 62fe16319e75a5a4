// Fntoc1
// Converter window: type an amount, read it in Chinese capitals.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

class TFntoc1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFntoc1(QWidget *parent = nullptr);

    // The capitals of an amount as typed: "负" before a negative one; empty when the text is
    // no amount.
    static QString capitalsOf(const QString &typed);

    QLineEdit *Edit1;     // "金额小写"
    QLineEdit *Edit2;     // "金额大写"
    QPushButton *BitBtn1; // "转换"
    QPushButton *BitBtn2; // "取消"

public slots:
    void convertNow(); // "转换"
    void cancel();     // "取消": closes the window (and its frame in the main window)

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void amountChanged();
    void amountLeft();
    bool m_shown = false;
};

// The open converter window, empty when none is open.
inline QPointer<TFntoc1> Fntoc1;
