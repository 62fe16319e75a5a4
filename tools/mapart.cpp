// Draws the pictures that ship with Kestrelo: the navigation map's banner and flow diagram
// and the program icon. Run it (scripts/make-pictures.sh) after changing a drawing; the PNG
// files it writes into resources/pictures are compiled into the program.
#include "system/navmaplayout.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

using namespace NavMapLayout;

namespace {

const QColor Cream(255, 250, 232);
const QColor Ink(60, 60, 60);

QFont cjk(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The bird of the emblem, drawn into a square of side `s` at `o`.
QPainterPath bird(QPointF o, double s)
{
    auto at = [&](double x, double y) { return o + QPointF(x * s / 72, y * s / 72); };
    QPainterPath p;
    p.moveTo(at(12, 40));
    p.quadTo(at(26, 22), at(36, 38));
    p.quadTo(at(46, 18), at(60, 30));
    p.quadTo(at(46, 30), at(38, 46));
    p.quadTo(at(28, 34), at(12, 40));
    return p;
}

QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double m = size / 36.0;
    QLinearGradient bg(0, 0, size, size);
    bg.setColorAt(0, QColor(70, 130, 200));
    bg.setColorAt(1, QColor(25, 60, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size / 6.0, size / 6.0);
    p.setBrush(QColor(255, 210, 80));
    p.drawPath(bird(QPointF(0, 0), size));
    return img;
}

QImage banner()
{
    QImage img(Width, BannerHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, Width, BannerHeight);
    bg.setColorAt(0, QColor(25, 60, 120));
    bg.setColorAt(1, QColor(70, 130, 200));
    p.fillRect(img.rect(), bg);
    // Soft arcs for depth.
    p.setPen(QPen(QColor(255, 255, 255, 30), 18));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(620, 150), 160, 110);
    p.drawEllipse(QPointF(560, -60), 120, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 80));
    p.drawPath(bird(QPointF(18, 8), 74));
    p.setPen(Qt::white);
    p.setFont(cjk(30, true));
    p.drawText(QRect(104, 12, 400, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("业务导航图"));
    p.setFont(cjk(15));
    p.setPen(QColor(225, 235, 250));
    p.drawText(QRect(106, 52, 480, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("采购 → 库存 → 销售 → 会员 → 兑换"));
    return img;
}

// ---- the five symbols, white on their tile ----

void truck(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 100;
    auto R = [&](double x, double y, double w, double h) { return QRectF(r.x() + x * u, r.y() + y * u, w * u, h * u); };
    p.drawRoundedRect(R(14, 30, 46, 34), 3 * u, 3 * u);
    QPainterPath cab;
    cab.moveTo(R(62, 40, 0, 0).topLeft());
    cab.lineTo(R(76, 40, 0, 0).topLeft());
    cab.lineTo(R(88, 52, 0, 0).topLeft());
    cab.lineTo(R(88, 64, 0, 0).topLeft());
    cab.lineTo(R(62, 64, 0, 0).topLeft());
    cab.closeSubpath();
    p.drawPath(cab);
    p.drawEllipse(R(20, 60, 14, 14));
    p.drawEllipse(R(66, 60, 14, 14));
}

void boxes(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 100;
    auto box = [&](double x, double y) {
        const QRectF b(r.x() + x * u, r.y() + y * u, 28 * u, 24 * u);
        p.drawRect(b);
    };
    box(20, 54);
    box(52, 54);
    box(36, 28);
    p.save();
    p.setPen(QPen(QColor(0, 0, 0, 60), 1.5 * u));
    for (double x : {34.0, 66.0, 50.0})
        p.drawLine(QPointF(r.x() + x * u, r.y() + (x == 50.0 ? 28 : 54) * u),
                   QPointF(r.x() + x * u, r.y() + (x == 50.0 ? 36 : 62) * u));
    p.restore();
}

void cart(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 100;
    auto P = [&](double x, double y) { return QPointF(r.x() + x * u, r.y() + y * u); };
    QPainterPath basket;
    basket.moveTo(P(28, 34));
    basket.lineTo(P(84, 34));
    basket.lineTo(P(76, 60));
    basket.lineTo(P(34, 60));
    basket.closeSubpath();
    p.drawPath(basket);
    p.save();
    p.setPen(QPen(Qt::white, 5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{P(12, 24), P(24, 24), P(34, 66), P(78, 66)});
    p.restore();
    p.drawEllipse(P(40, 76), 6 * u, 6 * u);
    p.drawEllipse(P(72, 76), 6 * u, 6 * u);
}

void person(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 100;
    p.drawEllipse(QPointF(r.x() + 50 * u, r.y() + 36 * u), 15 * u, 15 * u);
    QPainterPath body;
    body.moveTo(r.x() + 22 * u, r.y() + 84 * u);
    body.cubicTo(r.x() + 22 * u, r.y() + 52 * u, r.x() + 78 * u, r.y() + 52 * u, r.x() + 78 * u, r.y() + 84 * u);
    body.closeSubpath();
    p.drawPath(body);
    // The member card.
    p.save();
    p.setBrush(QColor(255, 210, 80));
    p.drawRoundedRect(QRectF(r.x() + 60 * u, r.y() + 62 * u, 28 * u, 18 * u), 3 * u, 3 * u);
    p.restore();
}

void gift(QPainter &p, const QRectF &r)
{
    const double u = r.width() / 100;
    auto R = [&](double x, double y, double w, double h) { return QRectF(r.x() + x * u, r.y() + y * u, w * u, h * u); };
    p.drawRect(R(22, 44, 56, 38));
    p.drawRect(R(18, 32, 64, 14));
    p.save();
    p.setBrush(QColor(220, 60, 60));
    p.drawRect(R(45, 32, 10, 50));
    p.setPen(QPen(QColor(220, 60, 60), 5 * u));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(R(32, 18, 16, 14));
    p.drawEllipse(R(52, 18, 16, 14));
    p.restore();
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c, double width)
{
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    const QLineF line(from, to);
    QLineF shaft(from, to);
    shaft.setLength(line.length() - width * 2);
    p.drawLine(shaft);
    QLineF back(to, from);
    const double head = width * 3;
    QLineF l = back;
    l.setLength(head);
    l.setAngle(back.angle() + 28);
    QLineF rr = back;
    rr.setLength(head);
    rr.setAngle(back.angle() - 28);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF{to, l.p2(), rr.p2()});
    p.restore();
}

QImage flow()
{
    QImage img(Width, FlowHeight, QImage::Format_RGB32);
    img.fill(Cream);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor tops[Steps] = {QColor(236, 140, 60), QColor(90, 150, 90), QColor(60, 130, 210), QColor(150, 100, 190),
                                QColor(210, 80, 110)};
    void (*symbols[Steps])(QPainter &, const QRectF &) = {truck, boxes, cart, person, gift};
    for (int i = 0; i < Steps; ++i) {
        const QRectF t = tile(i);
        // Shadow, tile, symbol.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(t.translated(3, 4), 18, 18);
        QLinearGradient g(t.topLeft(), t.bottomLeft());
        g.setColorAt(0, tops[i].lighter(120));
        g.setColorAt(1, tops[i].darker(115));
        p.setBrush(g);
        p.drawRoundedRect(t, 18, 18);
        p.setBrush(Qt::white);
        symbols[i](p, t.adjusted(6, 6, -6, -6));
        if (i + 1 < Steps) {
            const QRectF n = tile(i + 1);
            arrow(p, QPointF(t.right() + 6, t.center().y()), QPointF(n.left() - 6, n.center().y()),
                  QColor(120, 120, 120), 4);
        }
    }

    // Master data feeds the flow: suppliers the purchases, goods the stock, gifts the redemption.
    p.setPen(QPen(QColor(160, 150, 120), 1));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(8, MasterTop - 14, Width - 16, 54), 10, 10);
    p.setPen(QColor(140, 130, 100));
    p.setFont(cjk(12));
    p.drawText(QRect(16, MasterTop - 12, 80, 18), Qt::AlignLeft, QStringLiteral("基础资料"));
    for (int i : {0, 1, 4}) {
        const QRect c = masterCaption(i);
        arrow(p, QPointF(c.center().x(), c.top() - 16), QPointF(c.center().x(), captionBand(i).bottom() + 6),
              QColor(170, 160, 130), 2);
    }

    // The help corner and a hint for the first visit.
    p.setPen(QPen(QColor(160, 150, 120), 1));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(helpCaption(0).left() - 100, HelpTop - 8, Width - helpCaption(0).left() + 92, 42), 10, 10);
    p.setPen(QColor(140, 130, 100));
    p.setFont(cjk(13));
    p.drawText(QRect(helpCaption(0).left() - 92, HelpTop, 88, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("使用帮助："));
    p.setPen(Ink);
    p.drawText(QRect(16, HelpTop, 330, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("点击图标或文字，打开对应的窗口"));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/pictures");
    QDir().mkpath(out);
    const QDir dir(out);
    bool ok = banner().save(dir.filePath(QStringLiteral("navbanner.png")));
    ok = flow().save(dir.filePath(QStringLiteral("navflow.png"))) && ok;
    ok = icon(256).save(dir.filePath(QStringLiteral("kestrelo.png"))) && ok;
    QTextStream(stdout) << (ok ? "pictures written to " : "could not write into ") << out << '\n';
    return ok ? 0 : 1;
}
