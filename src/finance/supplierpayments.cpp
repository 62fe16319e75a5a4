// Supplier payments.
#include "finance/supplierpayments.h"

#include "finance/debtpickers.h"
#include "reports/listreport.h"


TFfkfx1::TFfkfx1(QWidget *parent) : FinanceList(Debts::payables(), true, parent)
{
    setObjectName(QStringLiteral("Ffkfx1"));
    setWindowTitle(QStringLiteral("本店还款（采购付款）"));
    declare({{"shbj", "审核", 60},
             {"rq", "日期", 85},
             {"dh", "欠款单号", 120},
             {"ghs", "厂商", 160},
             {"je", "付款金额", 90, true, Qt::AlignRight | Qt::AlignVCenter},
             {"jsr", "经办人", 80},
             {"bz", "备注", 180}},
            QStringLiteral("付款＜0：采购退款（厂商退款）"), ListReports::supplierPayments(),
            [this](EntryMode mode, const QString &) {
                return std::unique_ptr<DocEntryDialog>(std::make_unique<TFtjfkfx1>(dataset(), mode, this));
            });
}

TFtjfkfx1::TFtjfkfx1(Dataset *payments, EntryMode mode, QWidget *parent)
    : RepaymentDialog(payments, Debts::payables(),
                      mode == EntryMode::Add ? QStringLiteral("新增本店还款") : QStringLiteral("修改付款"), mode,
                      QStringLiteral("tjfkfx"), parent)
{
    setObjectName(QStringLiteral("Ftjfkfx1"));
}

void TFtjfkfx1::pickDebt()
{
    TFxzyf1 p([this](const QStringList &party, const QString &dh) { setDebt(party, dh); }, this);
    p.exec();
}

TFxzyf1::TFxzyf1(Sink sink, QWidget *parent)
    : DebtPicker(Debts::payables(),
                 {{.name = QStringLiteral("Edit1"), .caption = QStringLiteral("厂商"), .column = QStringLiteral("ghs")},
                  {.name = QStringLiteral("Edit2"), .caption = QStringLiteral("单号"), .column = QStringLiteral("dh")}},
                 std::move(sink), parent)
{
    setObjectName(QStringLiteral("Fxzyf1"));
    setWindowTitle(QStringLiteral("选择欠款帐单（跟厂商之间）"));
    setColumns({{"rq", "日期", 85},
                {"dh", "单号", 120},
                {"ghs", "厂商", 160},
                {"qk", "欠款", 90, true, Qt::AlignRight | Qt::AlignVCenter},
                {"jsr", "经办人", 80},
                {"bz", "备注", 180}});
}
