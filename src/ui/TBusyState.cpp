/*
 * Keeps one progress record per kind of work in a two-slot array indexed by the enum's value, plus
 * which kind the panel shows. Begin resets a slot and makes its work the shown one. Advance and
 * End do nothing for work that is not running. StateChanged is emitted when work begins or ends,
 * and ProgressChanged only when the shown work advances.
 */
#include "ui/TBusyState.h"

namespace ui
{

TBusyState::TBusyState(QObject* parent) : QObject(parent) {}

void TBusyState::Begin(TWork work, int total)
{
    m_works[IndexOf(work)] = {/*running=*/true, total, /*done=*/0};
    m_shown = work;
    emit StateChanged();
}

void TBusyState::Advance(TWork work, int done)
{
    TProgress& progress = m_works[IndexOf(work)];
    if (!progress.running)
        return;
    progress.done = done;
    if (work == m_shown)
        emit ProgressChanged();
}

void TBusyState::End(TWork work)
{
    TProgress& progress = m_works[IndexOf(work)];
    if (!progress.running)
        return;
    progress.running = false;
    // The panel goes back to the other work when that still runs.
    if (work == m_shown)
    {
        // For example, when Converting is shown and ends while Adding runs, Adding becomes shown;
        // if Adding does not run either, m_shown stays Converting while nothing runs.
        const TWork other = work == TWork::Adding ? TWork::Converting : TWork::Adding;
        if (IsRunning(other))
            m_shown = other;
    }
    emit StateChanged();
}

bool TBusyState::IsRunning(TWork work) const
{
    return m_works[IndexOf(work)].running;
}

bool TBusyState::IsBusy() const
{
    return IsRunning(TWork::Adding) || IsRunning(TWork::Converting);
}

int TBusyState::Total(TWork work) const
{
    return m_works[IndexOf(work)].total;
}

int TBusyState::Done(TWork work) const
{
    return m_works[IndexOf(work)].done;
}

} // namespace ui
