#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace testsupport
{

// Waits, while the test's code runs a modal dialog, for a visible top-level window of type T
// and hands it to the handler once. A required window that does not come within the time
// fails the test; any modal window still open then is closed, so that the test goes on.
template <typename T> class TModalWatch
{
public:
    explicit TModalWatch(std::function<void(T*)> handler, bool required = true,
                         int timeoutMs = 15000)
        : m_handler(std::move(handler)), m_required(required), m_remainingMs(timeoutMs)
    {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~TModalWatch() { m_timer.stop(); }
    TModalWatch(const TModalWatch&) = delete;
    TModalWatch& operator=(const TModalWatch&) = delete;

    bool Seen() const { return m_seen; }

private:
    static constexpr int kPollMs = 10;

    void Poll()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* wanted = qobject_cast<T*>(window); wanted && wanted->isVisible())
            {
                m_timer.stop();
                m_seen = true;
                m_handler(wanted);
                return;
            }
        m_remainingMs -= kPollMs;
        if (m_remainingMs > 0)
            return;
        m_timer.stop();
        if (!m_required)
            return;
        ADD_FAILURE() << "the awaited window did not open";
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    }

    std::function<void(T*)> m_handler;
    bool m_required;
    int m_remainingMs;
    bool m_seen = false;
    QTimer m_timer;
};

} // namespace testsupport
