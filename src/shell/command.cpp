// Command: runs a command and shows the error that stopped it.
#include "shell/command.h"

#include "devices/printerror.h"
#include "shell/application.h"
#include "shell/msg.h"
#include "store/connection.h"

bool Command::run(const std::function<void()> &command)
{
    // The command's transaction has rolled back by the time its error is caught here.
    try {
        command();
        return true;
    } catch (const DbError &e) {
        KApplication::showError(KApplication::errorText(e));
    } catch (const PrintError &e) {
        Msg::warn(QStringLiteral("警告"), e.message()); // the printer's own reason, as the till shows it
    } catch (const std::exception &e) {
        KApplication::showError(KApplication::errorText(e));
    }
    return false;
}
