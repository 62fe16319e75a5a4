// Kestrelo: a desktop program that runs a small retail shop.
#include "application.h"
#include "startup.h"

int main(int argc, char **argv)
{
    KApplication app(argc, argv);
    KApplication::loadChinese();
    return Startup::run(QCoreApplication::applicationDirPath());
}
