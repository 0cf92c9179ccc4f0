#include "app/StoreFailureWindow.h"

#include "core/Log.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velmo {

QString StoreFailureWindow::title()
{
    return QStringLiteral("Velmo cannot open its data");
}

QString StoreFailureWindow::message(const QString& path, const StoreFailure& failure)
{
    return QStringLiteral("Velmo could not open its data file\n%1\n\n%2.\n\n"
                          "The file has been left as it is. Move it away or restore it, then start Velmo again.")
        .arg(path, failure.description());
}

int StoreFailureWindow::run(const QString& path, const StoreFailure& failure)
{
    const QString text = message(path, failure);
    QMessageBox box(QMessageBox::Critical, title(), text);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    box.setDefaultButton(quit);
    box.setEscapeButton(quit);
    QObject::connect(&box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box.show();
    logError(app) << QStringLiteral("app: showing \"%1\": %2").arg(title(), QString(text).replace(u'\n', u' ').simplified());
    QApplication::exec();
    return 1;
}

} // namespace velmo
