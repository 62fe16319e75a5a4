// Kestrelo: a desktop program that runs a small retail shop.
#include "app/startup.h"
#include "shell/application.h"

int main(int argc, char **argv)
{
    KApplication app(argc, argv);
    KApplication::loadChinese();
    return Startup::run(QCoreApplication::applicationDirPath());
}
