// List window: writing the grid to a spreadsheet.
#include "shell/listwindow.h"

#include "devices/xlsxexport.h"
#include "shell/msg.h"
#include "store/clock.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTableView>
#include <QUrl>

namespace {
XlsxExport::Opened openOnDesktop(const QString &path)
{
    return XlsxExport::openWithDesktop(path);
}

std::function<XlsxExport::Opened(const QString &)> &fileOpener()
{
    static std::function<XlsxExport::Opened(const QString &)> open = openOnDesktop;
    return open;
}
} // namespace

void ListWindow::setFileOpener(std::function<XlsxExport::Opened(const QString &)> opener)
{
    fileOpener() = opener ? std::move(opener) : openOnDesktop;
}

bool ListWindow::exportGrid()
{
    if (!guardOpen())
        return false;
    QList<XlsxExport::DatasetColumn> cols;
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        cols.append({columns.at(i).code, columns.at(i).title, !m_grid->isColumnHidden(i)});
    // Long exports show their progress and can be cancelled; the window keeps repainting.
    QProgressDialog progress(QStringLiteral("正在导出数据…"), QStringLiteral("取消"), 0, m_ds->recordCount(), this);
    progress.setWindowTitle(QStringLiteral("导出"));
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::WindowModal);
    // The file is kept where the operator finds it again, named after the list and the time.
    const QString path = XlsxExport::exportPath(windowTitle(), Clock::now());
    const XlsxExport::Result r = XlsxExport::exportDataset(m_ds, cols, path, [&progress](int done, int) {
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    if (r.status == XlsxExport::Status::Cancelled)
        return false;
    if (!r.ok()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("数据导出失败！"));
        return false;
    }
    emit exported(r.path);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const XlsxExport::Opened opened = fileOpener()(r.path);
    QGuiApplication::restoreOverrideCursor();
    // Whatever the desktop did with it, the operator learns where the file is and can open
    // its folder: a spreadsheet that opened may still be closed and the file looked for later.
    QString text = QStringLiteral("数据已导出到文件：\n%1").arg(QDir::toNativeSeparators(r.path));
    if (opened == XlsxExport::Opened::NoProgram)
        text += QStringLiteral("\n\n这台电脑上没有可以打开表格文件的软件，"
                               "请把这个文件复制到装有表格软件的电脑上打开。");
    else if (opened == XlsxExport::Opened::NotConfirmed)
        text += QStringLiteral("\n\n如果表格软件没有自动打开它，请在表格软件里打开这个文件。");
    if (Msg::infoWithAction(QStringLiteral("提示"), text, QStringLiteral("打开文件夹")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(r.path).absolutePath()));
    return true;
}
