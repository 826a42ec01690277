// The desktop program: one copy per user, one main window. The same source makes both builds;
// VELMORA_EARLIER_BUILD picks the earlier build's window edition (velmora-classic).
#include "platform/TSingleInstanceLock.h"
#include "settings/TEditionInfo.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TQtTranslations.h"
#include "ui/kit/TStyle.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace
{

#ifdef VELMORA_EARLIER_BUILD
const ui::TWindowEdition& kEdition = ui::EarlierWindowEdition();
const QString kProgramName = QStringLiteral("velmora-classic");
#else
const ui::TWindowEdition& kEdition = ui::CurrentWindowEdition();
const QString kProgramName = QStringLiteral("velmora");
#endif

} // namespace

int main(int argc, char* argv[])
{
    // The lock lives as long as the process; the system drops it however the process ends.
    const platform::TSingleInstanceLock instanceLock;

    QApplication application(argc, argv);
    QApplication::setApplicationName(kProgramName);
    const std::string_view version = settings::EditionInfo(kEdition.edition).version;
    QApplication::setApplicationVersion(
        QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size())));
    QGuiApplication::setDesktopFileName(kProgramName);
    ui::kit::InstallQtTranslations(application, QLocale::system());

    if (instanceLock.AnotherInstanceRuns())
    {
        // Another copy runs: say so and end, without a window and without the settings file.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Information"),
                        QStringLiteral("The software is already running!"), QMessageBox::Ok);
        // A plain OK, without the picture some desktops put on dialog buttons.
        box.button(QMessageBox::Ok)->setIcon(QIcon());
        box.exec();
        return 0;
    }

    ui::kit::ApplyStyle(application);
    QApplication::setWindowIcon(ui::kit::TArtwork::Icon(kProgramName));
    ui::TFrmVelmora window(kEdition);
    QObject::connect(&window, &ui::TFrmVelmora::Closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}
