#pragma once
// Backup dialog: copies the database file to a backup file, proposed as "XKR" + today +
// ".bak" in the backup folder.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFbeifen1 : public QDialog
{
    Q_OBJECT
public:
    // From the menu the data module is started again after the copy; at quit the program
    // is ending, so the connection stays closed.
    enum When { FromMenu, AtQuit };
    explicit TFbeifen1(When when = FromMenu, QWidget *parent = nullptr);

    // Asks for the backup file's name, starting in `folder` with `proposed`; empty when
    // the user cancels. Defaults to the save-file dialog; tests put their own here.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder, const QString &proposed)>;
    FileChooser chooseFile;

    QLabel *Label1;            // 保存数据备份文件
    QLineEdit *Edit1;          // the backup file's full name
    QToolButton *SpeedButton1; // browse
    QPushButton *BitBtn1;      // 备份
    QPushButton *BitBtn2;      // 取消

public slots:
    void browse();
    void backup(); // "备份"
    void cancel();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    When m_when;
    QString m_folder;
};
