#pragma once
// Search bar of the pickers: two search fields that narrow the list as one types, and
// "选择", "新增", "关闭". Enter in the first field moves to the second; Enter in the second
// chooses; Esc closes.

#include <QWidget>

class QLineEdit;
class QPushButton;

class SearchBar : public QWidget
{
    Q_OBJECT
public:
    SearchBar(const QString &firstCaption, const QString &secondCaption, QWidget *parent);

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 选择 新增 关闭

    // Empties both fields without a search.
    void clearQuietly();

signals:
    void changed();
    void choose();
    void addNew();
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
