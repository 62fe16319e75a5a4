// Fllxsd1
// Sales slip browse window "浏览销售出库单": one slip of the slip list with its lines, steps
// through the list's slips and previews the slip as the 241 mm sales slip.
#pragma once

#include "sales/receiptdata.h"

#include <QDialog>
#include <QPointer>

class Dataset;
class DatasetModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFllxsd1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFllxsd1(QWidget *parent = nullptr);

    // The header rows it follows (the slip list's).
    void setHeader(Dataset *header) { m_header = header; }
    Dataset *lines() const { return m_lines; }
    // Fills the window from the header's current row.
    void fill();

    void firstSlip(); // 首单
    void priorSlip(); // 前单
    void nextSlip();  // 后单
    void lastSlip();  // 尾单
    void print();     // 打印
    // What "打印" hands to the 241 mm slip.
    ReceiptData receiptData() const;
    QString panelText(int i) const;

    QLabel *Label3; // audit word
    QLineEdit *jsr, *rq, *hybm, *hymc, *ztbj, *dj, *zk, *dhdz, *bcjf, *bz, *dh;
    QTableView *DBGrid1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6;

public:
    void closeFrame();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // False (message shown, window closing) when the header or line rows are not open.
    bool guardMove();
    void lookUpMember(const QString &card);
    void setMoveButtons(bool backward, bool forward);

    QPointer<Dataset> m_header;
    Dataset *m_lines;
    DatasetModel *m_model;
    QVector<QLabel *> m_panels;
};

inline QPointer<TFllxsd1> Fllxsd1;
