// The window tests' own main: one QApplication for every test, offscreen unless a display is
// asked for, and a watchdog that fails a test which leaves a modal dialog open.
#include "UiTestSupport.h"

#include "ui/kit/TStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace uitest
{

void ProcessEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace uitest

namespace
{

// A dialog that stays open longer than this is closed and the running test fails.
constexpr auto kModalLimit = std::chrono::seconds(20);

class TModalWatchdog : public QObject
{
public:
    TModalWatchdog()
    {
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
        m_timer.start();
    }

private:
    void Check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != m_modal)
        {
            m_modal = modal;
            m_since = std::chrono::steady_clock::now();
            return;
        }
        if (m_modal && std::chrono::steady_clock::now() - m_since > kModalLimit)
        {
            ADD_FAILURE() << "A modal window was left open: " << m_modal->objectName().toStdString()
                          << " \"" << m_modal->windowTitle().toStdString() << "\"";
            m_modal->close();
            m_modal = nullptr;
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_modal;
    std::chrono::steady_clock::time_point m_since;
};

} // namespace

int main(int argc, char** argv)
{
    // Test discovery runs the executable without the test environment: it must not need a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    ui::kit::ApplyStyle(application);
    ::testing::InitGoogleTest(&argc, argv);
    const TModalWatchdog watchdog;
    return RUN_ALL_TESTS();
}
