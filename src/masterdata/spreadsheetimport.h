// Fdr1
// Import dialog: adds goods, suppliers, members or gifts from a spreadsheet made after a
// template.
#pragma once

#include "masterdata/xlsimport.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFdr1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdr1(QWidget *parent = nullptr);

    // What the opening list gives: the title, the hidden mode marker ("sp", "ghs", "kh",
    // "zp") and the template's path.
    void setup(const QString &title, const QString &mode, const QString &templatePath);
    // The same from the mode alone: its title and its template in the program's folder.
    void setupForMode(const QString &mode);
    QString mode() const { return m_mode; }

    // The outcome of the last "导入" that ran the import.
    const XlsImport::Result &lastResult() const { return m_result; }

    QLabel *Label1;            // 步骤一、参考此文件模版制作导入源文件
    QLineEdit *Edit1;          // template path, read-only
    QToolButton *SpeedButton1; // 打开模版
    QLabel *Label2;            // 步骤二、选择正确的源文件进行导入操作
    QLineEdit *Edit2;          // source file (导入源文件)
    QToolButton *SpeedButton2; // 选择文件
    QPushButton *BitBtn1;      // 导入
    QPushButton *BitBtn2;      // 取消

public slots:
    void openTemplate();
    void chooseFile();
    void runImport();
    void cancel();

signals:
    // After every import attempt, also a failed one: the list dataset was reopened on all
    // rows, so the opener refreshes its status bar (row count, or for gifts the sums).
    void imported(const XlsImport::Result &result);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_mode;
    XlsImport::Result m_result;
};
