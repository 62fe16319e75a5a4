// Business navigation map.
#include "system/navigationmap.h"

#include "system/navmaplayout.h"
#include "shell/pictures.h"

#include <QMouseEvent>

using namespace NavMapLayout;

namespace {
const QColor Cream(255, 250, 232);
const QColor Hover(0, 150, 0);
} // namespace

TNavLabel::TNavLabel(const QString &name, const QString &caption, const QString &command, QWidget *parent)
    : QLabel(caption, parent), m_command(command)
{
    setObjectName(name);
    setAccessibleName(caption.isEmpty() ? name : caption);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    paintHover(false);
}

void TNavLabel::paintHover(bool on)
{
    m_hovered = on;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, on ? Hover : QColor(40, 40, 40));
    setPalette(pal);
}

void TNavLabel::enterEvent(QEnterEvent *e)
{
    paintHover(true);
    QLabel::enterEvent(e);
}

void TNavLabel::leaveEvent(QEvent *e)
{
    paintHover(false);
    QLabel::leaveEvent(e);
}

void TNavLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked(m_command);
    QLabel::mouseReleaseEvent(e);
}

TFdaohang1::TFdaohang1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fdaohang1"));
    setWindowTitle(QStringLiteral("业务导航图"));
    setFixedSize(Width, Height);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Cream);
    setPalette(pal);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(Pictures::get(QStringLiteral("navbanner.png")));
    banner->setGeometry(0, 0, Width, BannerHeight);
    auto *flow = new QLabel(this);
    flow->setObjectName(QStringLiteral("Image2"));
    flow->setPixmap(Pictures::get(QStringLiteral("navflow.png")));
    flow->setGeometry(0, BannerHeight, Width, FlowHeight);

    auto *build = new QLabel(QStringLiteral("Build 2012.09.11"), this);
    build->setObjectName(QStringLiteral("Label1"));
    build->setStyleSheet(QStringLiteral("color: white;"));
    build->setGeometry(Width - 150, BannerHeight - 24, 140, 20);
    build->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const QPoint below(0, BannerHeight);
    const struct
    {
        const char *name;
        const char *caption;
        const char *symbol;
        const char *command;
    } steps[Steps] = {
        {"cg", "采购管理", "cg2", "N301"}, {"kc", "商品库存查询", "kc2", "N407"}, {"xs", "销售管理", "xs2", "N302"},
        {"hy", "会员管理", "hy2", "N203"}, {"dui", "兑换积分", "dui2", "N306"},
    };
    QFont bold = font();
    bold.setPixelSize(15);
    bold.setBold(true);
    for (int i = 0; i < Steps; ++i) {
        TNavLabel *c = addArea(steps[i].name, QString::fromUtf8(steps[i].caption), steps[i].command,
                               captionBand(i).translated(below));
        c->setFont(bold);
        // The symbol itself is a click area without a caption.
        addArea(steps[i].symbol, QString(), steps[i].command, tile(i).translated(below));
    }
    QFont plain = font();
    plain.setPixelSize(14);
    const struct
    {
        const char *name;
        const char *caption;
        const char *command;
        QRect rect;
    } others[] = {
        {"ghs", "△厂商", "N202", masterCaption(0)}, {"sp", "△商品", "N201", masterCaption(1)},
        {"zp", "△赠品", "N206", masterCaption(4)},  {"help", "△帮助", "N804", helpCaption(0)},
        {"wd", "△问答", "N805", helpCaption(1)},
    };
    for (const auto &o : others)
        addArea(o.name, QString::fromUtf8(o.caption), o.command, o.rect.translated(below))->setFont(plain);
}

TNavLabel *TFdaohang1::addArea(const char *name, const QString &caption, const char *command, const QRect &r)
{
    auto *l = new TNavLabel(QLatin1String(name), caption, QLatin1String(command), this);
    l->setGeometry(r);
    connect(l, &TNavLabel::clicked, this, &TFdaohang1::commandRequested);
    m_areas << l;
    return l;
}

TNavLabel *TFdaohang1::area(const QString &name) const
{
    for (TNavLabel *l : m_areas)
        if (l->objectName() == name)
            return l;
    return nullptr;
}
