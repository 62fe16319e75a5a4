// About box.
#include "system/about.h"
#include "shell/command.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The product's emblem, drawn so that no picture file has to travel with the program.
QPixmap emblem()
{
    QPixmap pm(72, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 72, 72);
    bg.setColorAt(0, QColor(70, 130, 200));
    bg.setColorAt(1, QColor(25, 60, 120));
    p.setBrush(bg);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 68, 68), 12, 12);
    // A bird in flight: two wings over a small body.
    QPainterPath bird;
    bird.moveTo(12, 40);
    bird.quadTo(26, 22, 36, 38);
    bird.quadTo(46, 18, 60, 30);
    bird.quadTo(46, 30, 38, 46);
    bird.quadTo(28, 34, 12, 40);
    p.setBrush(QColor(255, 210, 80));
    p.drawPath(bird);
    return pm;
}

} // namespace

TFgy1::TFgy1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fgy1"));
    setWindowTitle(QStringLiteral("关于本软件"));
    // A close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(emblem());
    Label1 = new QLabel(QStringLiteral("Kestrelo软件__通用行业版"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = new QLabel(QStringLiteral("版本信息：Build 2012.09.11"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(BitBtn1->text());
    BitBtn1->setMinimumWidth(90);
    BitBtn1->setDefault(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addStretch();
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 16);
    v->setSpacing(18);
    v->addLayout(top);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    Command::onClick(BitBtn1, this, &QDialog::accept);
}
