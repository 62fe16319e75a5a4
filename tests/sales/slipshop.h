#pragma once
// The small shop the sales slip tests sell in: three goods, two members, one salesperson.

#include "fixture.h"
#include "sales/till.h"
#include "sales/heldslips.h"

#include <QLineEdit>
#include <QTest>

inline void shop(Fixture &f)
{
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,kcsl,kcjg,jfjs,ztbj) VALUES "
           "('饮料','6901','可乐','瓶',12.50,10,8,0.1,'打折'),"
           "('饮料','6902','矿泉水','瓶',2,100,1,1,'不打折'),"
           "('零食','6903','薯片','袋',5.5,0,3.2,0,'打折')");
    f.exec("INSERT INTO kh (bm,mc,dj,zk,zjf,zxf,ztbj,lxdz,lxdh) VALUES "
           "('8001','张三','金卡',0.85,100,0,'可用','东街','139'),('8002','李四','银卡',0.9,0,0,'不可用',NULL,NULL)");
    f.exec("INSERT INTO yg (xm,xb) VALUES ('小王','男')");
}

// Types a code and presses Enter, as the scanner does.
inline void scan(TFtjxsd1 &w, const QString &code)
{
    w.txm->setFocus();
    QTest::keyClicks(w.txm, code);
    QTest::keyClick(w.txm, Qt::Key_Return);
}

// Picks the held slip `number` in the held-slip picker and reopens it, as F3 does.
inline void reopenHeld(TFtjxsd1 &w, const QString &number)
{
    TFxzxs1 picker(&w);
    picker.show();
    Dataset *z = DM1->AQxsz1;
    for (z->first(); !z->eof(); z->next())
        if (z->fieldByName("dh").asString() == number)
            break;
    QVERIFY(!z->eof());
    picker.choose();
    w.loadHeld();
}
