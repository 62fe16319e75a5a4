// Pinyin initials of names: Han characters by their reading, polyphonic ones in shop words,
// Latin letters and digits kept, full-width forms read as ASCII, everything else dropped.
#include "store/pinyin.h"
#include "testmain.h"

#include <QTest>

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
};

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drink") << "可口可乐"
                           << "KKKL";
    QTest::newRow("fruit") << "苹果"
                           << "PG";
    QTest::newRow("one-syllable vowel") << "鹅蛋"
                                        << "ED";
    // Polyphonic characters: the most common reading, except in the shop words where it is
    // not the one spoken.
    QTest::newRow("乐 as lè") << "乐事薯片"
                              << "LSSP";
    QTest::newRow("薄荷") << "薄荷糖"
                          << "BHT";
    QTest::newRow("银行") << "银行卡"
                          << "YHK";
    QTest::newRow("长城") << "长城干红"
                          << "CCGH";
    QTest::newRow("重庆") << "重庆火锅底料"
                          << "CQHGDL";
    QTest::newRow("调味") << "调味品"
                          << "TWP";
    QTest::newRow("长粒") << "长粒香大米"
                          << "CLXDM";
    QTest::newRow("行 alone") << "行李箱"
                              << "XLX";
    QTest::newRow("重 alone") << "重量"
                              << "ZL";
    QTest::newRow("长 alone") << "长寿面"
                              << "ZSM";
    // Latin letters upper-cased, digits kept, spaces and punctuation dropped.
    QTest::newRow("size") << "康师傅 红烧牛肉面 120g"
                          << "KSFHSNRM120G";
    QTest::newRow("latin brand") << "Coca-Cola 可乐 330ml"
                                 << "COCACOLAKL330ML";
    QTest::newRow("punctuation") << "（大号）雪碧·柠檬味！"
                                 << "DHXBNMW";
    QTest::newRow("full-width") << "ＡＢ牛奶１２ｋｇ"
                                << "ABNN12KG";
    QTest::newRow("zero sign") << "二〇二六"
                               << "ELEL";
    QTest::newRow("kana and accents dropped") << "ポッキー café"
                                              << "CAF";
    // The ends of the table and a character beyond it (a surrogate pair).
    QTest::newRow("first of the table") << "㐀"
                                        << "Q";
    QTest::newRow("last read") << "龥"
                               << "Y";
    QTest::newRow("beyond the table") << "𠀀米"
                                      << "M";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("nothing to read") << " —— ！？"
                                     << "";
}

void TestPinyin::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Pinyin::initials(name), expected);
}

KTEST_REGISTER(TestPinyin)
#include "tst_pinyin.moc"
