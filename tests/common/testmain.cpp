// Runs every registered test class of a test program; "-class Name" runs one of them.
#include "shell/application.h"
#include "testmain.h"

#include <QTest>
#include <memory>

std::vector<TestRegistry::Factory> &TestRegistry::all()
{
    static std::vector<Factory> list;
    return list;
}

int main(int argc, char **argv)
{
    KApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    const int at = args.indexOf(QStringLiteral("-class"));
    if (at >= 0 && at + 1 < args.size()) {
        only = args.at(at + 1);
        args.remove(at, 2);
    }
    int failed = 0;
    for (const auto &make : TestRegistry::all()) {
        std::unique_ptr<QObject> t(make());
        if (!only.isEmpty() && only != QLatin1String(t->metaObject()->className()))
            continue;
        failed += QTest::qExec(t.get(), args);
    }
    return failed == 0 ? 0 : 1;
}
