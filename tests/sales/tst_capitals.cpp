// Amount in Chinese capitals, and the converter window.
#include "shop/capitals.h"
#include "sales/amountincapitals.h"
#include "shell/msg.h"
#include "testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

class TestCapitals : public QObject
{
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void windowStartsAtZero();
    void typingFiltersAndConvertsAtOnce();
    void pastedNegative();
    void emptyAmount();
    void leavingRewritesAmount_data();
    void leavingRewritesAmount();
    void closesAndForgetsItself();
};

void TestCapitals::convert_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    const char *const cases[][2] = {
        {"0.05", "伍分"},
        {"0.5", "伍角整"},
        {"0.55", "伍角伍分"},
        {"1", "壹圆整"},
        {"10.5", "壹拾圆伍角整"},
        {"12.05", "壹拾贰圆零伍分"},
        {"101", "壹佰零壹圆整"},
        {"101.5", "壹佰零壹圆伍角整"},
        {"1010", "壹仟零壹拾圆整"},
        {"10001", "壹万零壹圆整"},
        {"20500", "贰万零伍佰圆整"},
        {"105000", "壹拾万伍仟圆整"},
        {"3000000.3", "叁佰万圆叁角整"},
        {"10010000", "壹仟零壹万圆整"},
        {"100000000", "壹亿圆整"},
        {"100000001", "壹亿零壹圆整"},
        {"500070000.6", "伍亿零柒万圆陆角整"},
        {"987654321.09", "玖亿捌仟柒佰陆拾伍万肆仟叁佰贰拾壹圆零玖分"},
        {"200.04", "贰佰圆零肆分"},
        {"1000.1", "壹仟圆壹角整"},
        {"60000.07", "陆万圆零柒分"},
        // zero, and amounts that round to zero or to a whole unit
        {"0", "零"},
        {"0.004", "整"},
        {"0.0049", "整"},
        {"0.005", "壹分"}, // halves away from zero, not to even
        {"2.345", "贰圆叁角伍分"},
        {"0.995", "壹圆整"},
        // thirteen integer digits use the whole unit table; "亿万" loses its "万"
        {"1234567890123", "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁圆整"},
        {"1000000000000", "壹万亿圆整"},
        // positions past thirteen get no unit character
        {"12345678901234", "壹贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆圆整"},
        {"10000000000001", "壹亿零壹圆整"},
    };
    for (const auto &c : cases)
        QTest::newRow(c[0]) << QString::fromUtf8(c[0]) << QString::fromUtf8(c[1]);
}

void TestCapitals::convert()
{
    QFETCH(QString, amount);
    QFETCH(QString, text);
    bool ok = false;
    const Money m = Money::parse(amount, &ok);
    QVERIFY(ok);
    QCOMPARE(Capitals::convert(m), text);
}

void TestCapitals::windowStartsAtZero()
{
    TFntoc1 w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("人民币大小写转换"));
    QCOMPARE(w.Edit1->text(), QStringLiteral("0.00"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("零"));
    QVERIFY(w.Edit2->isReadOnly());
    QCOMPARE(w.focusWidget(), w.Edit1);
    QCOMPARE(w.BitBtn1->text(), QStringLiteral("转换"));
    QCOMPARE(w.BitBtn2->text(), QStringLiteral("取消"));
}

void TestCapitals::typingFiltersAndConvertsAtOnce()
{
    Msg::Recorder msgs;
    TFntoc1 w;
    w.show();
    w.Edit1->clear();
    QTest::keyClicks(w.Edit1, "1");
    QCOMPARE(w.Edit2->text(), QStringLiteral("壹圆整"));
    // Letters, signs and a second point are refused.
    QTest::keyClicks(w.Edit1, "2a-.0 .5");
    QCOMPARE(w.Edit1->text(), QStringLiteral("12.05"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("壹拾贰圆零伍分"));
    QTest::keyClick(w.Edit1, Qt::Key_Backspace);
    QCOMPARE(w.Edit2->text(), QStringLiteral("壹拾贰圆整"));
    // A point replacing a selected point is still the only one.
    w.Edit1->setText("3.5");
    w.Edit1->setSelection(1, 1);
    QTest::keyClicks(w.Edit1, ".");
    QCOMPARE(w.Edit1->text(), QStringLiteral("3.5"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(w.Edit2->text(), QStringLiteral("叁圆伍角整"));
    QVERIFY(msgs.shown().isEmpty());
}

void TestCapitals::pastedNegative()
{
    TFntoc1 w;
    w.show();
    w.Edit1->selectAll();
    QApplication::clipboard()->setText("-101.5");
    QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
    if (w.Edit1->text() != QLatin1String("-101.5"))
        w.Edit1->insert("-101.5"); // a platform without a clipboard
    QCOMPARE(w.Edit1->text(), QStringLiteral("-101.5"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("负壹佰零壹圆伍角整"));
    w.BitBtn1->click();
    QCOMPARE(w.Edit2->text(), QStringLiteral("负壹佰零壹圆伍角整"));
    QCOMPARE(TFntoc1::capitalsOf("-0.05"), QStringLiteral("负伍分"));
    QCOMPARE(TFntoc1::capitalsOf("12,5"), QString()); // no amount, no capitals
}

void TestCapitals::emptyAmount()
{
    Msg::Recorder msgs;
    TFntoc1 w;
    w.show();
    w.Edit1->clear();
    QVERIFY(w.Edit2->text().isEmpty());
    w.BitBtn2->setFocus();
    w.BitBtn1->click();
    QCOMPARE(msgs.texts(), QStringList{"小写金额不可为空！"});
    QCOMPARE(msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(int(msgs.last().icon), int(Msg::Icon::Information));
    QCOMPARE(w.focusWidget(), w.Edit1);
}

void TestCapitals::leavingRewritesAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("capitals");
    // clang-format off
    QTest::newRow("empty") << "" << "0.00" << "零";
    QTest::newRow("whole") << "12" << "12.00" << "壹拾贰圆整";
    QTest::newRow("half up") << "2.345" << "2.35" << "贰圆叁角伍分";
    QTest::newRow("below half") << "0.00499" << "0.00" << "零";
    QTest::newRow("negative") << "-3.5" << "-3.50" << "负叁圆伍角整";
    // clang-format on
}

void TestCapitals::leavingRewritesAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(QString, capitals);
    TFntoc1 w;
    w.show();
    w.Edit1->setText(typed);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.Edit1, &out);
    QCOMPARE(w.Edit1->text(), left);
    QCOMPARE(w.Edit2->text(), capitals);
}

void TestCapitals::closesAndForgetsItself()
{
    // On its own: Esc closes and the variable empties.
    Fntoc1 = new TFntoc1;
    Fntoc1->show();
    QTest::keyClick(Fntoc1->Edit1, Qt::Key_Escape);
    QTRY_VERIFY(Fntoc1.isNull());

    // Inside the main window's frame: "取消" takes the frame along.
    QMdiArea area;
    Fntoc1 = new TFntoc1;
    QMdiSubWindow *frame = area.addSubWindow(Fntoc1);
    QPointer<QMdiSubWindow> watch(frame);
    area.show();
    frame->show();
    QCOMPARE(frame->windowTitle(), QStringLiteral("人民币大小写转换"));
    Fntoc1->BitBtn2->click();
    QTRY_VERIFY(Fntoc1.isNull());
    QTRY_VERIFY(watch.isNull());
    QVERIFY(area.subWindowList().isEmpty());
}

KTEST_REGISTER(TestCapitals)
#include "tst_capitals.moc"
