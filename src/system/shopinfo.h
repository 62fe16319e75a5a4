// Fdanwei1
// Shop information dialog: the shop's name, print heading, contact data, footnotes of the
// printed slips and receipts, and how checkout prints.
#pragma once

#include "devices/receiptprinter.h"

#include <QDialog>

class Dataset;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TFdanwei1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFdanwei1(QWidget *parent = nullptr);

    // The print mode (danwei.dy) of each radio button, in the group's order.
    static QList<std::pair<QString, QString>> printModes(); // {object name, dy value}

    // The print mode chosen now.
    QString chosenMode() const;

    // Pages "店铺信息" (Edit1..Edit12), "打印" (GroupBox1, GroupBox2) and "收银" (GroupBox3).
    QTabWidget *TabControl1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12;
    QGroupBox *GroupBox1; // "打印机设置"
    QRadioButton *RB1;    // "并口小票"
    QRadioButton *RB4;    // "USB口小票1"
    QRadioButton *RB5;    // "USB口小票2"
    QRadioButton *RB2;    // "普通单据"
    QRadioButton *RB3;    // "不打印"
    // "称重": the scale labels the shop's scales print, and a scale at the till.
    QGroupBox *GroupBox4; // "条码秤条码"
    QComboBox *ComboBox4; // layout preset, or "自定义"
    QLineEdit *Edit13;    // layout letters (danwei.cmgs)
    QLineEdit *Edit14;    // flag digits, "21-29" (danwei.cmqz)
    QComboBox *ComboBox5; // unit of the amount digits, "分" / "角" (danwei.cmdw)
    QLineEdit *Edit15;    // "测试": a code to decode
    QLabel *Label15;      // what the code carries
    QGroupBox *GroupBox5; // "收银台电子秤"
    QComboBox *ComboBox6; // serial port (danwei.cmdk), empty for none
    QComboBox *ComboBox7; // baud rate (danwei.cmbtl)
    // "备份": the automatic backups.
    QGroupBox *GroupBox6;  // "自动备份"
    QCheckBox *CheckBox4;  // "自动备份" on/off (danwei.zdbf)
    QSpinBox *SpinBox1;    // every N hours while open, 0 none (danwei.bfjg)
    QLineEdit *Edit16;     // the second folder (danwei.bfml2)
    QToolButton *SpeedButton2; // choose the second folder
    QSpinBox *SpinBox2, *SpinBox3, *SpinBox4; // copies kept: daily, weekly, monthly (danwei.bfbl)
    QLabel *Label16;       // the last success and failure
    // "顾客显示屏" (shopinfodisplay.cpp): what faces the customer and the second screen's pictures.
    QComboBox *gxlx;   // 无 / 串口客显 / 副屏 (danwei.gxlx)
    QComboBox *gxdk;   // the pole display's serial port
    QComboBox *gxbtl;  // its baud rate
    QLineEdit *gxhy;   // the greeting
    QComboBox *gxpm;   // the second screen: 0 the first after the main one, else its number
    QListWidget *gxtp; // the pictures, saved with the rest
    static const QStringList &displayKinds();
    static const QStringList &pictureKinds(); // 微信收款码, 支付宝收款码, 待机图片 (gxtp.lx)
    // A picture file as `kind` (a collection code replaces the one before); the reason when it
    // cannot be read (and said), else empty. Stored on "保存".
    QString addPicture(const QString &kind, const QString &file);
    void removePicture(int row);
    QPushButton *BitBtn1; // "保存"
    QPushButton *BitBtn2; // "关闭"
    // The receipt printer of "并口小票".
    QGroupBox *GroupBox2; // "小票打印机"
    QComboBox *ComboBox1; // device present, typed path, or "打印队列：" + queue
    QPushButton *BitBtn4; // "刷新": devices plugged in since
    QComboBox *ComboBox2; // baud rate of a serial device
    QComboBox *ComboBox3; // paper width
    QCheckBox *CheckBox1; // ESC/POS
    QCheckBox *CheckBox2; // open the cash drawer after a cash sale
    QPushButton *BitBtn3; // "测试打印"
    // The printer the driver forms go to, chosen at the first print.
    QLabel *Label14;
    QPushButton *BitBtn5; // "重新选择"
    // How the till rings goods up.
    QGroupBox *GroupBox3; // "收银设置"
    QCheckBox *CheckBox3; // "同一商品合并为一行" (danwei.hbsp)
    QCheckBox *CheckBox5; // "扫描临期商品时提示" (danwei.gqtx)
    NumberEdit *jbyz;     // "交班差异超过…元须管理员密码" (danwei.jbyz)

    // The receipt printer as the dialog shows it now.
    ReceiptPrinter::Settings receiptPrinter() const;
    // "测试打印": a short receipt to the printer shown; the result in a message.
    void printTest();

public slots:
    // Writes the twelve fields and the print mode to the shop's row, says so and closes.
    void save();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    QList<QLineEdit *> edits() const;
    QRadioButton *radioFor(const QString &dy) const;
    void listDevices(const QString &keep);
    void updatePrinterControls();
    // The "称重" page, its filling from the shop row and its saving.
    QWidget *buildScalePage();
    void fillScale(const Dataset *dw, bool hasRow);
    // False (and says why, on the page) when the scale settings cannot be saved.
    bool scaleSettingsSound();
    void saveScale(Dataset *dw);
    void updateScaleTest();
    // The "备份" page, its filling from the shop row, its check and its saving.
    QWidget *buildBackupPage();
    void fillBackup(const Dataset *dw, bool hasRow);
    bool backupSettingsSound();
    void saveBackup(Dataset *dw);
    QString m_driverPrinter; // danwei.dyj
    QWidget *buildDisplayPage();
    void fillDisplay(const Dataset *dw, bool hasRow);
    void updateDisplayControls();
    void listPictures();
    void saveDisplay(Dataset *dw);
    void savePictures();
    struct ShopPicture
    {
        qint64 id; // 0 until saved
        QString lx, mc, nr;
    };
    QList<ShopPicture> m_pictures;
    QList<qint64> m_removedPictures;
};
