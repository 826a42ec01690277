#pragma once

#include <QObject>

#include <array>

namespace ui
{

// What the main window is busy with. A batch of added pictures can be counted while a
// conversion runs, so the two may overlap; this is the one place that knows what runs. The
// progress panel and the controls that wait for work to end follow the union of what runs:
// one kind of work ending never gives back what the other still holds.
class TBusyState : public QObject
{
    Q_OBJECT

public:
    enum class TWork
    {
        Adding,     // a batch of pictures being counted into the list
        Converting, // a document being made
    };

    explicit TBusyState(QObject* parent = nullptr);

    // Work of that kind begins with a number of steps; the progress panel shows it. Beginning
    // work that already runs starts its progress again.
    void Begin(TWork work, int total);
    // Steps done of that work (nothing when it does not run).
    void Advance(TWork work, int done);
    // Work of that kind has ended (nothing when it did not run).
    void End(TWork work);

    bool IsRunning(TWork work) const;
    // True while any work runs.
    bool IsBusy() const;
    // The work whose progress the panel shows: of those running, the one begun last.
    TWork ShownWork() const { return m_shown; }
    int Total(TWork work) const;
    int Done(TWork work) const;

signals:
    // What runs has changed (work began or ended).
    void StateChanged();
    // The shown work made progress.
    void ProgressChanged();

private:
    struct TProgress
    {
        bool running = false;
        int total = 0;
        int done = 0;
    };
    static std::size_t IndexOf(TWork work) { return static_cast<std::size_t>(work); }

    std::array<TProgress, 2> m_works;
    TWork m_shown = TWork::Adding;
};

} // namespace ui
