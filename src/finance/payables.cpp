// Payables.
#include "finance/payables.h"

#include "masterdata/suppliers.h"
#include "reports/listreport.h"
#include "store/datamodule.h"

#include <QLineEdit>

TFyffx1::TFyffx1(QWidget *parent) : FinanceList(Debts::payables(), false, parent)
{
    setObjectName(QStringLiteral("Fyffx1"));
    setWindowTitle(QStringLiteral("本店欠款（采购应付）"));
    declare({{"rq", "日期", 85},
             {"dh", "单号", 120},
             {"ghs", "厂商", 160},
             {"qk", "应付金额", 90, true, Qt::AlignRight | Qt::AlignVCenter},
             {"jsr", "经办人", 80},
             {"bz", "备注", 200}},
            QStringLiteral("应付＜0：采购应退（厂商欠本店的款）"), ListReports::payables(),
            [this](EntryMode mode, const QString &dh) {
                return std::unique_ptr<DocEntryDialog>(std::make_unique<TFtjyffx1>(dataset(), mode, dh, this));
            });
}

TFtjyffx1::TFtjyffx1(Dataset *payables, EntryMode mode, const QString &dh, QWidget *parent)
    : DebtDialog(payables, Debts::payables(),
                 mode == EntryMode::Add ? QStringLiteral("新增本店欠款") : QStringLiteral("修改应付款"), mode, dh,
                 parent)
{
    setObjectName(QStringLiteral("Ftjyffx1"));
    declare({{.name = QStringLiteral("Edit1"),
              .caption = QStringLiteral("　　厂商"),
              .kind = DocField::ReadOnly,
              .picker = [this] { pickSupplier(); },
              .pickerButton = QStringLiteral("选择厂商")}},
            QStringLiteral("应付金额"), QStringLiteral("tjyffx"));
    addNotes({QStringLiteral("说明：1、本功能用于记录本店跟厂商间的欠款"),
              QStringLiteral("2、应付表示欠款；付款后，应付自动减少"),
              QStringLiteral("2、应付＞0：本店欠厂商款；应付＜0：厂商欠本店款")});
    setFirstField(QStringLiteral("Edit1"));
}

void TFtjyffx1::pickSupplier()
{
    TFghs2 p(
        QStringLiteral("tjyffx"), [this](const QString &mc) { line(QStringLiteral("Edit1"))->setText(mc); }, this);
    p.exec();
}

bool TFtjyffx1::checkParty()
{
    if (text(QStringLiteral("Edit1")).trimmed().isEmpty())
        return refuse(QStringLiteral("Edit1"), QStringLiteral("厂商不可为空！"));
    return true;
}
