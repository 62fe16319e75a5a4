// Splash window: a picture drawn by the program and the start-up label.
#include "system/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

TFqd1::TFqd1(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Fqd1"));
    setFixedSize(498, 356);
    auto *label = new QLabel(QStringLiteral("正在启动程序，请稍候"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->adjustSize();
    label->move(12, height() - label->height() - 10);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TFqd1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(18, 74, 128));
    g.setColorAt(1, QColor(44, 150, 160));
    p.fillRect(rect(), g);
    // A kestrel's wing, stylised.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    QPainterPath wing;
    wing.moveTo(300, 150);
    wing.cubicTo(360, 60, 440, 50, 480, 70);
    wing.cubicTo(430, 90, 400, 130, 380, 170);
    wing.closeSubpath();
    p.drawPath(wing);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 110, 440, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kestrelo"));
    f.setPointSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(32, 175, 440, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("软件通用行业版"));
}
