// Fbeifen1
// Backup dialog: copies the database file to a backup file, proposed as "XKR" + today +
// ".bak" in the backup folder.
#pragma once

#include "shell/maintenancedialog.h"

class TFbeifen1 : public MaintenanceDialog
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

public slots:
    void browse() override;
    void backup(); // "备份"

protected:
    void run() override { backup(); }
    void showEvent(QShowEvent *e) override;

private:
    When m_when;
    QString m_folder;
};
