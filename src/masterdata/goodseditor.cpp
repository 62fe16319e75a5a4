// Goods editor.
#include "masterdata/goodseditor.h"

#include "masterdata/units.h"
#include "masterdata/categories.h"
#include "masterdata/picturebox.h"
#include "masterdata/pinyinfield.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shop/ownerlog.h"
#include "shop/scalecode.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QVector<EditField> goodsFields(TFtjsp1 *self, std::function<void()> category, std::function<void()> unit,
                               std::function<void()> picture)
{
    Q_UNUSED(self);
    QVector<EditField> f = {
        {.name = "Edit1",
         .caption = "　　类别",
         .column = "lb",
         .kind = EditField::Text,
         .required = "类别不可为空！",
         .readOnly = true,
         .picker = category,
         .pickerHint = "选择商品类别"},
        {"Edit2", "商品名称", "ppgg", EditField::Text, "品名规格型号不可为空！"},
        {"Edit14", "　拼音码", "pym"},
        {.name = "Edit3", .caption = "商品编码", .column = "txm", .kind = EditField::Text, .proposed = "无"},
        {.name = "Edit4",
         .caption = "计量单位",
         .column = "dw",
         .kind = EditField::Text,
         .required = "计量单位不可为空！",
         .readOnly = true,
         .picker = unit,
         .pickerHint = "选择计量单位"},
        {.name = "Edit5", .caption = "采购单价", .column = "jj", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit6", .caption = "销售单价", .column = "xj", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit7", .caption = "数量提成", .column = "slt", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit8", .caption = "金额提成", .column = "jet", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit9", .caption = "库存数量", .column = "kcsl", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit10", .caption = "库存单价", .column = "kcjg", .kind = EditField::Number, .proposed = "0"},
        {.name = "Edit11",
         .caption = "积分基数",
         .column = "jfjs",
         .kind = EditField::Number,
         .proposed = "0",
         .hint = "1元积几分，10元积1分，填写0.1"},
        {"Edit12", "商品描述", "ms", EditField::Text},
        {.name = "Edit13",
         .caption = "备注图片",
         .column = "bz",
         .kind = EditField::Text,
         .picker = picture,
         .pickerHint = "选择对应图片",
         .pickerOnEnter = false},
        // The prices a member level may sell at instead of the retail price (0: none, the
        // retail price stands).
        {.name = "Edit16",
         .caption = "　会员价",
         .column = "hyj",
         .kind = EditField::Number,
         .proposed = "0",
         .hint = "会员等级选“会员价”时按此价销售，0为按销售单价"},
        {.name = "Edit17",
         .caption = "　批发价",
         .column = "pfj",
         .kind = EditField::Number,
         .proposed = "0",
         .hint = "会员等级选“批发价”时按此价销售，0为按销售单价"},
        // Days the goods keep: a stock-in line with a production date takes its expiry from it.
        {.name = "Edit18",
         .caption = "保质期天数",
         .column = "bzq",
         .kind = EditField::Number,
         .proposed = "0",
         .hint = "采购或入库时填写生产日期，按此天数算出到期日期，0为不管保质期"},
        // The item code the shop's label scales print in their barcodes; the 称重商品 box
        // above it turns it on.
        {.name = "Edit15", .caption = "条码秤编号", .column = "cmdm", .kind = EditField::Digits},
    };
    return f;
}

} // namespace

TFtjsp1::TFtjsp1(EntryMode mode, QWidget *parent)
    : EditDialog(DM1->AQsp1, QStringLiteral("sp"),
                 mode == EntryMode::Add ? QStringLiteral("新增商品资料") : QStringLiteral("修改商品资料"), mode,
                 goodsFields(
                     this, [this] { pickCategory(); }, [this] { pickUnit(); }, [this] { pickPicture(); }),
                 parent)
{
    setObjectName(QStringLiteral("Ftjsp1"));
    Image1 = new PictureBox(this);
    Image1->setMinimumSize(260, 260);
    setSidePanel(Image1);
    auto *code = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit3")));
    // The code is never blank: goods without a barcode carry "无".
    connect(code, &QLineEdit::textChanged, this, [code](const QString &t) {
        if (t.trimmed().isEmpty())
            code->setText(QStringLiteral("无"));
    });
    auto *pic = qobject_cast<QLineEdit *>(field(QStringLiteral("Edit13")));
    connect(pic, &QLineEdit::textChanged, this, [this](const QString &t) { Image1->showFile(t); });
    Image1->showFile(pic->text());

    PinyinField::follow(qobject_cast<QLineEdit *>(field(QStringLiteral("Edit2"))),
                        qobject_cast<QLineEdit *>(field(QStringLiteral("Edit14"))));

    // 称重商品 gets a row of its own above the scale item code, which it turns on.
    CheckBox1 = new QCheckBox(QStringLiteral("称重商品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(QStringLiteral("称重商品"));
    QWidget *scaleCode = field(QStringLiteral("Edit15"));
    for (int i = 0; i < m_form->count(); ++i) {
        auto *label = qobject_cast<QLabel *>(m_form->itemAt(i)->widget());
        if (!label || label->buddy() != scaleCode)
            continue;
        int row, column, rowSpan, columnSpan;
        m_form->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem *cell = m_form->itemAtPosition(row, column + 1);
        m_form->removeItem(cell);
        m_form->removeWidget(label);
        m_form->addWidget(CheckBox1, row, column + 1);
        m_form->addWidget(label, row + 1, column, Qt::AlignRight);
        m_form->addItem(cell, row + 1, column + 1);
        break;
    }
    setTabOrder(field(QStringLiteral("Edit13")), CheckBox1);
    setTabOrder(CheckBox1, scaleCode);
    connect(CheckBox1, &QCheckBox::toggled, scaleCode, &QWidget::setEnabled);
    CheckBox1->setChecked(!adding() && m_ds->fieldByName(QStringLiteral("czbj")).asString() == QStringLiteral("是"));
    scaleCode->setEnabled(CheckBox1->isChecked());
}

void TFtjsp1::pickCategory()
{
    TFlb1 w([this](const QString &lb) { setText(QStringLiteral("Edit1"), lb); }, this);
    w.exec();
}

void TFtjsp1::pickUnit()
{
    TFdw1 w(
        QStringLiteral("tjsp"), [this](const QString &dw) { setText(QStringLiteral("Edit4"), dw); }, this);
    w.exec();
}

void TFtjsp1::pickPicture()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择对应图片"), QString(),
                                                      QStringLiteral("图像文件 (*.jpg *.jpeg *.bmp *.gif)"));
    if (!path.isEmpty())
        setText(QStringLiteral("Edit13"), path);
}

bool TFtjsp1::check()
{
    // The stock value is quantity × unit cost and must fit the range as well as its factors.
    if (!NumberEdit::productInRange(number(QStringLiteral("Edit9")), number(QStringLiteral("Edit10")),
                                    QStringLiteral("库存金额"), field(QStringLiteral("Edit10"))))
        return false;
    if (CheckBox1->isChecked()) {
        const QString scaleCode = text(QStringLiteral("Edit15")).trimmed();
        if (scaleCode.isEmpty()) {
            refuse(QStringLiteral("Edit15"), QStringLiteral("提示"), QStringLiteral("条码秤编号不可为空！"), false);
            return false;
        }
        // A scale code is a number: kept without its leading zeros, it finds the goods whether
        // a label prints it padded or not, and one goods at most carries it.
        const QString key = ScaleCode::itemKey(scaleCode);
        setText(QStringLiteral("Edit15"), key);
        const RowSet same = DM1->ADOC1->execute(
            QStringLiteral("select id,cmdm from sp where cmdm is not null and cmdm<>''"));
        const QVariant self = adding() ? QVariant() : m_ds->fieldByName(QStringLiteral("id")).value();
        for (const auto &r : same.rows) {
            if (ScaleCode::itemKey(r.at(1).toString()) != key)
                continue;
            if (self.isNull() || r.at(0).toLongLong() != self.toLongLong()) {
                refuse(QStringLiteral("Edit15"), QStringLiteral("警告"), QStringLiteral("条码秤编号已存在！"), true);
                return false;
            }
        }
    }
    if (!adding())
        return true;
    const RowSet rs =
        DM1->ADOC1->execute(QStringLiteral("select ppgg,txm,dw from sp where ppgg IS :p and txm IS :t and dw IS :d"),
                            {{QStringLiteral("p"), text(QStringLiteral("Edit2")).trimmed()},
                             {QStringLiteral("t"), text(QStringLiteral("Edit3")).trimmed()},
                             {QStringLiteral("d"), text(QStringLiteral("Edit4")).trimmed()}});
    if (!rs.isEmpty()) {
        refuse(QStringLiteral("Edit3"), QStringLiteral("警告"), QStringLiteral("商品不可重复！"), true);
        return false;
    }
    return true;
}

void TFtjsp1::write(Dataset *ds)
{
    auto set = [&](const char *col, const char *fieldName) {
        ds->fieldByName(QLatin1String(col)).setAsString(text(QLatin1String(fieldName)).trimmed());
    };
    // The prices the row had, for the owner's log.
    const Money oldJj = ds->fieldByName(QStringLiteral("jj")).asMoney();
    const Money oldXj = ds->fieldByName(QStringLiteral("xj")).asMoney();
    set("lb", "Edit1");
    set("ppgg", "Edit2");
    set("txm", "Edit3");
    set("dw", "Edit4");
    set("jj", "Edit5");
    set("xj", "Edit6");
    set("slt", "Edit7");
    set("jet", "Edit8");
    set("kcsl", "Edit9");
    set("kcjg", "Edit10");
    // The stock value always follows quantity × unit cost.
    const Money kcje =
        ds->fieldByName(QStringLiteral("kcsl")).asMoney() * ds->fieldByName(QStringLiteral("kcjg")).asMoney();
    ds->fieldByName(QStringLiteral("kcje")).setAsString(kcje.toFixed2());
    set("jfjs", "Edit11");
    set("ms", "Edit12");
    set("bz", "Edit13");
    set("hyj", "Edit16");
    set("pfj", "Edit17");
    ds->fieldByName(QStringLiteral("pym"))
        .setAsString(PinyinField::toSave(text(QStringLiteral("Edit2")), text(QStringLiteral("Edit14"))));
    const bool weighed = CheckBox1->isChecked();
    ds->fieldByName(QStringLiteral("czbj")).setAsString(weighed ? QStringLiteral("是") : QStringLiteral("否"));
    // Goods no longer weighed free their scale code for others.
    ds->fieldByName(QStringLiteral("cmdm")).setAsString(weighed ? text(QStringLiteral("Edit15")).trimmed() : QString());
    if (adding())
        ds->fieldByName(QStringLiteral("ztbj")).setAsString(QStringLiteral("打折"));
    else
        OwnerLog::goodsPrices(*DM1->ADOC1, text(QStringLiteral("Edit3")).trimmed(), text(QStringLiteral("Edit2")).trimmed(),
                              oldJj, ds->fieldByName(QStringLiteral("jj")).asMoney(), oldXj,
                              ds->fieldByName(QStringLiteral("xj")).asMoney());
}

void TFtjsp1::resetForNext()
{
    // Only the codes start again; category, unit, prices, picture and whether weighed stay for
    // the next item.
    setText(QStringLiteral("Edit3"), QString());
    setText(QStringLiteral("Edit15"), QString());
    field(QStringLiteral("Edit2"))->setFocus();
}
