#pragma once
// Application: the QApplication whose event delivery catches database errors, shows the
// engine's message and lets the program go on.

#include <QApplication>

class KApplication : public QApplication
{
    Q_OBJECT
public:
    KApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Simplified Chinese texts (确定, 取消, 是, 否) and the Chinese locale.
    static void loadChinese();
    // Shows an error that escaped a command: title is the application title, stop icon.
    static void showError(const QString &message);
};
