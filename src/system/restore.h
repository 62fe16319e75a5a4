// Fhuifu1
// Restore dialog: puts a backup file in place of the database file.
#pragma once

#include "shell/maintenancedialog.h"

class TFhuifu1 : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit TFhuifu1(QWidget *parent = nullptr);

    // Asks for the backup file to restore, starting in `folder`; empty when the user
    // cancels. Defaults to the open-file dialog; tests put their own here.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder)>;
    FileChooser chooseFile;

    QLabel *Label1;            // 打开数据备份文件
    QLineEdit *Edit1;          // the backup file's full name
    QToolButton *SpeedButton1; // browse

public slots:
    void browse() override;
    // "恢复": after the question, restores the file; closes on success and stays open on
    // failure, with the database as it was and connected again.
    void restore();

protected:
    void run() override { restore(); }
    void showEvent(QShowEvent *e) override;

private:
    QString m_folder;
};
