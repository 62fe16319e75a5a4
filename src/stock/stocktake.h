// Fpd1, Ftjpd1, Fpd2
// Stocktake "库存盘点": the list of stocktakes, the dialog that starts one (all goods or chosen
// categories), and the counting window of one stocktake: the scan field, its lines (all, not
// counted, with a difference), the handheld import, the confirmation that the goods not
// counted are zero, print, export, "审核" and "反审". The rules are in src/shop/stocktake.h.
#pragma once

#include "shell/docentrydialog.h"
#include "shell/documentlist.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class NumberEdit;
struct ListReportSpec;

class TFpd1 : public DocumentList
{
    Q_OBJECT
public:
    explicit TFpd1(QWidget *parent = nullptr);

    // Every stocktake, newest first.
    void defaultQuery() override;
    void deleteRecord() override;
    // Opens the counting window of a stocktake.
    void openCounting(const QString &dh);

protected:
    void openEntry(EntryMode mode) override;
    bool audited() const override;
    void takeBack() override;
    void openQuery() override;
    void printRows() override;

private:
    Dataset *m_ds;
};

// "新增库存盘点": the categories to count (blank: every goods) and a note.
class TFtjpd1 : public DocEntryDialog
{
    Q_OBJECT
public:
    explicit TFtjpd1(QWidget *parent = nullptr);

    // The number of the stocktake started, empty before.
    QString started() const { return m_dh; }
    void pickCategory();

protected:
    bool check() override;
    bool write() override;

private:
    QStringList categories() const;
    QString m_dh;
};

// The counting window of one stocktake.
class TFpd2 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFpd2(QWidget *parent = nullptr);

    // The printed list of the lines shown, totalled as the status bar.
    static const ListReportSpec &differenceReport();

    void setStocktake(const QString &dh);
    QString stocktake() const { return m_dh; }

    QLineEdit *Edit1;     // 商品编码 (a quantity may follow: "编码*3")
    NumberEdit *Edit2;    // 数量
    QComboBox *ComboBox1; // 显示: 全部商品 / 未盘商品 / 差异商品
    QLabel *Label1;       // what the last scan did
    QLabel *Label2;       // the stocktake's number, range and state

    void scan(); // Enter in Edit1
    void importFile(const QString &path);
    void chooseImport();      // SB11
    void confirmNotCounted(); // SB12
    void post();              // SB13
    void unpost();            // SB33
    void printLines();        // SB88
    // Reads the lines again, in the view chosen, with the totals.
    void reload();

private:
    void showTotals();
    bool counting() const;
    Dataset *m_lines;
    QString m_dh;
};

inline QPointer<TFpd1> Fpd1;
inline QPointer<TFpd2> Fpd2;
