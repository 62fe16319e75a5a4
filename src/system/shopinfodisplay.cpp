// Shop information dialog: the "顾客显示屏" page — what faces the customer (nothing, a pole
// display on a serial port, or a second screen), its port or screen, the greeting, and the
// pictures the second screen shows: the shop's WeChat and Alipay collection codes and its
// idle pictures, kept in table gxtp.
#include "system/shopinfo.h"

#include "devices/scaleport.h"
#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "store/datamodule.h"
#include "store/dataset.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A picture larger than this is scaled down before it is stored, to keep the rows small.
constexpr int kLargestSide = 1280;

QPushButton *pictureButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

const QStringList &TFdanwei1::displayKinds()
{
    static const QStringList kinds = {QStringLiteral("无"), QStringLiteral("串口客显"), QStringLiteral("副屏")};
    return kinds;
}

const QStringList &TFdanwei1::pictureKinds()
{
    static const QStringList kinds = {QStringLiteral("微信收款码"), QStringLiteral("支付宝收款码"),
                                      QStringLiteral("待机图片")};
    return kinds;
}

QWidget *TFdanwei1::buildDisplayPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetKx"));

    auto *box = new QGroupBox(QStringLiteral("顾客显示屏"), page);
    box->setObjectName(QStringLiteral("GroupBoxKx"));
    gxlx = named(new QComboBox(box), QStringLiteral("gxlx"), QStringLiteral("顾客显示屏类型"));
    gxlx->addItems(displayKinds());
    gxdk = named(new QComboBox(box), QStringLiteral("gxdk"), QStringLiteral("客显串口"));
    gxdk->setEditable(true);
    gxdk->setInsertPolicy(QComboBox::NoInsert);
    gxbtl = named(new QComboBox(box), QStringLiteral("gxbtl"), QStringLiteral("客显波特率"));
    for (int baud : {2400, 4800, 9600, 19200, 38400, 115200})
        gxbtl->addItem(QString::number(baud), baud);
    gxhy = named(new QLineEdit(box), QStringLiteral("gxhy"), QStringLiteral("欢迎语"));
    gxhy->setPlaceholderText(QStringLiteral("例如 欢迎光临（客显能显示文字时显示）"));
    gxhy->setMaxLength(20);
    gxpm = named(new QComboBox(box), QStringLiteral("gxpm"), QStringLiteral("副屏"));
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("类型"), gxlx);
    form->addRow(QStringLiteral("串口"), gxdk);
    form->addRow(QStringLiteral("波特率"), gxbtl);
    form->addRow(QStringLiteral("欢迎语"), gxhy);
    form->addRow(QStringLiteral("副屏显示在"), gxpm);

    auto *pictures = new QGroupBox(QStringLiteral("副屏图片（收款码、待机图片）"), page);
    pictures->setObjectName(QStringLiteral("GroupBoxTp"));
    gxtp = named(new QListWidget(pictures), QStringLiteral("gxtp"), QStringLiteral("副屏图片"));
    gxtp->setFixedHeight(96);
    auto *wx = pictureButton(pictures, "SBgxwx", QStringLiteral("上传微信收款码"));
    auto *zfb = pictureButton(pictures, "SBgxzfb", QStringLiteral("上传支付宝收款码"));
    auto *dj = pictureButton(pictures, "SBgxdj", QStringLiteral("添加待机图片"));
    auto *sc = pictureButton(pictures, "SBgxsc", QStringLiteral("删除图片"));
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {wx, zfb, dj, sc})
        row->addWidget(b);
    auto *pv = new QVBoxLayout(pictures);
    pv->addWidget(gxtp);
    pv->addLayout(row);

    auto *v = new QVBoxLayout(page);
    v->addWidget(box);
    v->addWidget(pictures);
    v->addStretch();

    auto choose = [this](int kind) {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                          QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (!file.isEmpty())
            addPicture(pictureKinds().at(kind), file);
    };
    Command::onClick(wx, this, [choose] { choose(0); });
    Command::onClick(zfb, this, [choose] { choose(1); });
    Command::onClick(dj, this, [choose] { choose(2); });
    Command::onClick(sc, this, [this] {
        if (gxtp->currentRow() < 0) {
            Msg::info(QStringLiteral("提示"), QStringLiteral("请先选择要删除的图片！"));
            return;
        }
        removePicture(gxtp->currentRow());
    });
    connect(gxlx, &QComboBox::currentIndexChanged, this, &TFdanwei1::updateDisplayControls);
    return page;
}

void TFdanwei1::updateDisplayControls()
{
    const QString kind = gxlx->currentText();
    // A second screen may have a pole display beside it.
    const bool pole = kind != QStringLiteral("无");
    gxdk->setEnabled(pole);
    gxbtl->setEnabled(pole);
    gxdk->lineEdit()->setPlaceholderText(
        kind == QStringLiteral("副屏") ? QStringLiteral("同时接串口客显时选择，否则留空") : QString());
    gxhy->setEnabled(kind != QStringLiteral("无"));
    gxpm->setEnabled(kind == QStringLiteral("副屏"));
}

void TFdanwei1::fillDisplay(const Dataset *dw, bool hasRow)
{
    auto text = [&](const char *c) { return hasRow ? dw->textAt(0, QLatin1String(c)).trimmed() : QString(); };
    const int kind = int(displayKinds().indexOf(text("gxlx")));
    gxlx->setCurrentIndex(std::max(0, kind));
    const QString device = text("gxdk");
    gxdk->clear();
    gxdk->addItems(ScalePort::ports());
    if (!device.isEmpty() && gxdk->findText(device) < 0)
        gxdk->insertItem(0, device);
    gxdk->setEditText(device);
    const int baud = gxbtl->findData(int(Money::parse(text("gxbtl")).raw() / Money::Scale));
    gxbtl->setCurrentIndex(baud >= 0 ? baud : gxbtl->findData(9600));
    gxhy->setText(text("gxhy"));
    gxpm->clear();
    gxpm->addItem(QStringLiteral("自动（主屏以外的屏幕）"), 0);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens.at(i)->geometry();
        gxpm->addItem(QStringLiteral("屏幕%1（%2×%3）").arg(i + 1).arg(g.width()).arg(g.height()), i + 1);
    }
    const int screen = int(Money::parse(text("gxpm")).raw() / Money::Scale);
    if (gxpm->findData(screen) < 0)
        gxpm->addItem(QStringLiteral("屏幕%1（未连接）").arg(screen), screen);
    gxpm->setCurrentIndex(gxpm->findData(screen));

    m_pictures.clear();
    m_removedPictures.clear();
    const RowSet rows = DM1->ADOC1->execute(QStringLiteral("select id, lx, mc, nr from gxtp order by id"));
    for (int r = 0; r < rows.size(); ++r)
        m_pictures.append({rows.value(r, 0).toLongLong(), rows.value(r, 1).toString(), rows.value(r, 2).toString(),
                           rows.value(r, 3).toString()});
    listPictures();
    updateDisplayControls();
}

void TFdanwei1::listPictures()
{
    gxtp->clear();
    for (const ShopPicture &p : std::as_const(m_pictures)) {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(p.nr.toLatin1()));
        auto *item = new QListWidgetItem(p.lx + QStringLiteral("：") + p.mc, gxtp);
        if (!image.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio))));
    }
}

QString TFdanwei1::addPicture(const QString &kind, const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        const QString why = QStringLiteral("无法读取图片“%1”！").arg(QFileInfo(file).fileName());
        Msg::warn(QStringLiteral("警告"), why);
        return why;
    }
    QByteArray bytes;
    if (image.width() > kLargestSide || image.height() > kLargestSide ||
        !QStringList{QStringLiteral("png"), QStringLiteral("jpeg"), QStringLiteral("jpg")}.contains(
            QString::fromLatin1(reader.format()))) {
        // Scaled down (or turned into a format every screen reads): a code stays sharp as PNG,
        // a photograph small as JPEG.
        image = image.scaled(QSize(kLargestSide, kLargestSide).boundedTo(image.size()), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool code = kind != pictureKinds().at(2);
        image.save(&buffer, code ? "PNG" : "JPEG", code ? -1 : 85);
    } else {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    // One collection code of each kind: a new one replaces the old.
    if (kind != pictureKinds().at(2)) {
        for (int i = int(m_pictures.size()) - 1; i >= 0; --i)
            if (m_pictures.at(i).lx == kind)
                removePicture(i);
    }
    m_pictures.append({0, kind, QFileInfo(file).fileName(), QString::fromLatin1(bytes.toBase64())});
    listPictures();
    gxtp->setCurrentRow(int(m_pictures.size()) - 1);
    return QString();
}

void TFdanwei1::removePicture(int row)
{
    if (row < 0 || row >= m_pictures.size())
        return;
    if (m_pictures.at(row).id > 0)
        m_removedPictures << m_pictures.at(row).id;
    m_pictures.removeAt(row);
    listPictures();
}

void TFdanwei1::saveDisplay(Dataset *dw)
{
    dw->fieldByName(QStringLiteral("gxlx")).setAsString(gxlx->currentText());
    dw->fieldByName(QStringLiteral("gxdk")).setAsString(gxdk->currentText().trimmed());
    dw->fieldByName(QStringLiteral("gxbtl")).setAsInteger(gxbtl->currentData().toInt());
    dw->fieldByName(QStringLiteral("gxhy")).setAsString(gxhy->text().trimmed());
    dw->fieldByName(QStringLiteral("gxpm")).setAsInteger(gxpm->currentData().toInt());
}

void TFdanwei1::savePictures()
{
    Transaction t(*DM1->ADOC1);
    for (qint64 id : std::as_const(m_removedPictures))
        DM1->ADOC1->exec(QStringLiteral("delete from gxtp where id=:id"), {{QStringLiteral("id"), id}});
    for (ShopPicture &p : m_pictures) {
        if (p.id > 0)
            continue;
        DM1->ADOC1->exec(QStringLiteral("insert into gxtp (lx, mc, nr) values (:lx, :mc, :nr)"),
                         {{QStringLiteral("lx"), p.lx}, {QStringLiteral("mc"), p.mc}, {QStringLiteral("nr"), p.nr}});
        p.id = DM1->ADOC1->lastInsertId();
    }
    t.commit();
    m_removedPictures.clear();
}
