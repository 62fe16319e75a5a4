// Customer receipts.
#include "finance/customerreceipts.h"

#include "finance/debtpickers.h"
#include "reports/listreport.h"


TFskfx1::TFskfx1(QWidget *parent) : FinanceList(Debts::receivables(), true, parent)
{
    setObjectName(QStringLiteral("Fskfx1"));
    setWindowTitle(QStringLiteral("顾客还款（销售收款）"));
    declare({{"shbj", "审核", 60},
             {"rq", "日期", 85},
             {"dh", "欠款单号", 120},
             {"hybm", "会员卡号", 100},
             {"hymc", "会员姓名", 90},
             {"je", "收款金额", 90, true, Qt::AlignRight | Qt::AlignVCenter},
             {"jsr", "经办人", 80},
             {"bz", "备注", 160}},
            QStringLiteral("收款＜0：销售退款（本店退款）"), ListReports::customerReceipts(),
            [this](EntryMode mode, const QString &) {
                return std::unique_ptr<DocEntryDialog>(std::make_unique<TFtjskfx1>(dataset(), mode, this));
            });
}

TFtjskfx1::TFtjskfx1(Dataset *receipts, EntryMode mode, QWidget *parent)
    : RepaymentDialog(receipts, Debts::receivables(),
                      mode == EntryMode::Add ? QStringLiteral("新增顾客还款") : QStringLiteral("修改收款"), mode,
                      QStringLiteral("tjskfx"), parent)
{
    setObjectName(QStringLiteral("Ftjskfx1"));
}

void TFtjskfx1::pickDebt()
{
    TFxzys1 p([this](const QStringList &party, const QString &dh) { setDebt(party, dh); }, this);
    p.exec();
}

TFxzys1::TFxzys1(Sink sink, QWidget *parent)
    : DebtPicker(
          Debts::receivables(),
          {{QStringLiteral("Edit1"), QStringLiteral("会员"), QStringLiteral("会员卡号"), QStringLiteral("hybm")},
           {.name = QStringLiteral("Edit2"), .hint = QStringLiteral("会员姓名"), .column = QStringLiteral("hymc")},
           {.name = QStringLiteral("Edit3"), .caption = QStringLiteral("单号"), .column = QStringLiteral("dh")}},
          std::move(sink), parent)
{
    setObjectName(QStringLiteral("Fxzys1"));
    setWindowTitle(QStringLiteral("选择欠款帐单（跟顾客之间）"));
    setColumns({{"rq", "日期", 85},
                {"dh", "单号", 120},
                {"hybm", "会员卡号", 100},
                {"hymc", "会员姓名", 90},
                {"qk", "欠款", 90, true, Qt::AlignRight | Qt::AlignVCenter},
                {"jsr", "经办人", 80},
                {"bz", "备注", 160}});
}
