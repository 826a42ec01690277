// The desktop program: one copy per user, one main window. The same source makes both builds;
// VELMORA_EARLIER_BUILD picks the earlier build's window edition (velmora-classic).
//
// Before Qt is started: --help and --version are answered, files named on the command line go
// to a copy that already runs (both builds share the lock and the hand-over socket), and a
// missing display is reported in one line instead of Qt's abort.
#include "platform/TDesktopStart.h"
#include "platform/THandOver.h"
#include "platform/TSingleInstanceLock.h"
#include "settings/TEditionInfo.h"
#include "ui/TFrmVelmora.h"
#include "ui/THandOverServer.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TQtTranslations.h"
#include "ui/kit/TStyle.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include <xcb/xcb.h>

namespace
{

#ifdef VELMORA_EARLIER_BUILD
const ui::TWindowEdition& kEdition = ui::EarlierWindowEdition();
const char* const kProgramName = "velmora-classic";
#else
const ui::TWindowEdition& kEdition = ui::CurrentWindowEdition();
const char* const kProgramName = "velmora";
#endif

// How long a second start tries to reach the running copy: it may still be making its window.
constexpr std::chrono::seconds kHandOverPatience{10};

bool X11Answers()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// Ends the launcher's "starting" feedback on X11 for a start that shows no window of its own
// (its files went to the running copy): the startup-notification "remove" message for the id
// the launcher gave, broadcast on the root window from a window made for the purpose.
void EndStartupFeedback()
{
    const char* startupId = std::getenv("DESKTOP_STARTUP_ID");
    if (startupId == nullptr || startupId[0] == '\0' || !X11Answers())
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (xcb_connection_has_error(connection) == 0 && setup != nullptr)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        const auto atom = [connection](const char* name)
        {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t value =
                reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
            std::free(reply);
            return value;
        };
        const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = atom("_NET_STARTUP_INFO");
        const xcb_window_t sender = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -100, -100, 1, 1,
                          0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        bool first = true;
        for (const std::string& piece : platform::StartupRemovePieces(startupId))
        {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 8;
            event.window = sender;
            event.type = first ? begin : more;
            std::memcpy(event.data.data8, piece.data(), 20);
            xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&event));
            first = false;
        }
        xcb_destroy_window(connection, sender);
        // A round trip: the server has taken every message before the connection closes (a
        // connection closed right after unanswered requests can lose them).
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

// Hands the paths to the running copy. While nothing listens yet (that copy is still starting)
// it tries again; when that copy ends meanwhile, this start takes the lock and runs itself.
// True when the running copy took the paths.
bool HandOver(const std::vector<std::string>& paths,
              std::unique_ptr<platform::TSingleInstanceLock>& lock)
{
    const auto socket = platform::HandOverSocketPath();
    // A launcher on Wayland gives the program it starts a token with which a window may come
    // forward; the running window uses it in this start's place.
    const char* given = std::getenv("XDG_ACTIVATION_TOKEN");
    const std::string_view token =
        given != nullptr && platform::IsHandOverToken(given) ? std::string_view(given) : "";
    const auto giveUp = std::chrono::steady_clock::now() + kHandOverPatience;
    for (;;)
    {
        const platform::THandOverResult result =
            platform::SendHandOver(socket, paths, kHandOverPatience, ::geteuid(), token);
        if (result == platform::THandOverResult::Taken)
            return true;
        if (result == platform::THandOverResult::Failed ||
            std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto again = std::make_unique<platform::TSingleInstanceLock>();
        if (!again->AnotherInstanceRuns())
        {
            lock = std::move(again);
            return false;
        }
    }
}

// The window takes files from the command line and from later starts, and comes forward for
// the later ones.
void TakeFilesFromOutside(ui::TFrmVelmora& window, ui::THandOverServer& handOver,
                          const std::vector<std::string>& paths)
{
    QObject::connect(
        &handOver, &ui::THandOverServer::PathsArrived, &window,
        [&window](const std::vector<std::filesystem::path>& arrived, const QByteArray& token)
        {
            window.PictureList().AddPathsFromOutside(arrived);
            if (window.isMinimized())
                window.showNormal();
            window.raise();
            // Qt's Wayland connection activates a window with the token it finds there; a
            // token it did not use must not reach the programs this one starts later.
            const bool passToken = !token.isEmpty() && QGuiApplication::platformName().startsWith(
                                                           QLatin1String("wayland"));
            if (passToken)
                qputenv("XDG_ACTIVATION_TOKEN", token);
            window.activateWindow();
            if (passToken)
                qunsetenv("XDG_ACTIVATION_TOKEN");
        });
    handOver.Listen(platform::HandOverSocketPath());
    if (!paths.empty())
    {
        std::vector<std::filesystem::path> files(paths.begin(), paths.end());
        // Once the window shows, as a drop would come.
        QTimer::singleShot(0, &window,
                           [&window, files] { window.PictureList().AddPathsFromOutside(files); });
    }
}

// --help, --version and a wrong option are answered here, before Qt starts; no exit status when
// the program is to run.
std::optional<int> AnswerWithoutRunning(const platform::TDesktopCommandLine& line,
                                        std::string_view version)
{
    switch (line.action)
    {
    case platform::TDesktopCommandLine::TAction::Help:
        std::cout << platform::DesktopUsage(kProgramName);
        return 0;
    case platform::TDesktopCommandLine::TAction::Version:
        std::cout << kProgramName << ' ' << version << '\n';
        return 0;
    case platform::TDesktopCommandLine::TAction::Error:
        std::cerr << kProgramName << ": unknown option " << line.badOption << " (see "
                  << kProgramName << " --help)\n";
        return 1;
    case platform::TDesktopCommandLine::TAction::Run:
        break;
    }
    return std::nullopt;
}

// The command line's files as absolute paths, those a hand-over can carry.
std::vector<std::string> PathsToOpen(const platform::TDesktopCommandLine& line)
{
    std::vector<std::string> paths;
    for (std::string& path : platform::AbsolutePaths(line.paths))
        if (platform::IsHandOverPath(path))
            paths.push_back(std::move(path));
    return paths;
}

void NameApplication(QApplication& application, std::string_view version)
{
    QApplication::setApplicationName(QString::fromUtf8(kProgramName));
    QApplication::setApplicationVersion(
        QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size())));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kProgramName));
    ui::kit::InstallQtTranslations(application, QLocale::system());
}

// Another copy runs: say so, without a window and without the settings file.
void SayAlreadyRunning()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Information"),
                    QStringLiteral("The software is already running!"), QMessageBox::Ok);
    // A plain OK, without the picture some desktops put on dialog buttons.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    box.exec();
}

// The main window, with the files of the command line and of later starts, until it closes.
int RunMainWindow(QApplication& application, const std::vector<std::string>& paths)
{
    ui::kit::ApplyStyle(application);
    QApplication::setWindowIcon(ui::kit::TArtwork::Icon(QString::fromUtf8(kProgramName)));
    ui::TFrmVelmora window(kEdition);
    QObject::connect(&window, &ui::TFrmVelmora::Closed, &application, &QApplication::quit,
                     Qt::QueuedConnection);
    ui::THandOverServer handOver;
    TakeFilesFromOutside(window, handOver, paths);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string_view version = settings::EditionInfo(kEdition.edition).version;
    const platform::TDesktopCommandLine line =
        platform::ParseDesktopCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::optional<int> status = AnswerWithoutRunning(line, version))
        return *status;
    const std::vector<std::string> paths = PathsToOpen(line);

    // The lock lives as long as the process; the system drops it however the process ends.
    auto instanceLock = std::make_unique<platform::TSingleInstanceLock>();
    if (instanceLock->AnotherInstanceRuns() && !paths.empty())
    {
        if (HandOver(paths, instanceLock))
        {
            EndStartupFeedback();
            return 0;
        }
        if (instanceLock->AnotherInstanceRuns())
            std::cerr << kProgramName << ": the running copy did not take the files\n";
    }

    const platform::TDisplayChoice display = platform::ChooseDisplay(
        std::getenv("QT_QPA_PLATFORM"), X11Answers(),
        platform::WaylandAnswers(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")));
    if (!display.found)
    {
        std::cerr << kProgramName
                  << ": no display to show the window on (no X server answers on DISPLAY, no "
                     "Wayland compositor on WAYLAND_DISPLAY); velmora-cli converts without one\n";
        return 1;
    }
    // Qt sees only the program's name and the platform chosen here: the command line's
    // files are ours, and its options were answered above.
    std::string platformOption = "-platform";
    std::string platformName = display.platform;
    std::vector<char*> qtArguments = {argv[0]};
    if (!platformName.empty())
    {
        qtArguments.push_back(platformOption.data());
        qtArguments.push_back(platformName.data());
    }
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);

    QApplication application(qtArgumentCount, qtArguments.data());
    NameApplication(application, version);
    if (instanceLock->AnotherInstanceRuns())
    {
        SayAlreadyRunning();
        return 0;
    }
    return RunMainWindow(application, paths);
}
