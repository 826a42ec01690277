/*
 * Tests ui::TBusyState by replaying sequences of begin, advance and end steps for adding and
 * converting work. After each sequence it checks which work runs, whether the state is busy, and
 * which work is shown with that work's total and done counts. A table of cases drives one
 * parameterised test. A second test counts the StateChanged and ProgressChanged signals over one
 * fixed sequence.
 */
#include "ui/TBusyState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using TWork = ui::TBusyState::TWork;

// One step of a sequence: begin ('b', with a total), advance ('a', to done) or end ('e').
struct TStep
{
    // Any character other than 'b' or 'a' is replayed as an end.
    char what;
    TWork work;
    // The total for a begin and the new done count for an advance; an end ignores it.
    int count = 0;
};

// A sequence of steps and what the state says after it.
struct TBusyCase
{
    const char* name;
    std::vector<TStep> steps;
    bool adding;
    bool converting;
    TWork shown;    // checked only while busy
    int shownTotal; // of the shown work
    int shownDone;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const TBusyCase& busyCase, std::ostream* os)
{
    *os << busyCase.name;
}

constexpr TWork kAdd = TWork::Adding;
constexpr TWork kConvert = TWork::Converting;

// Example: in "batch_during_job_shows_the_batch", converting reaches 3 of 9, then adding begins
// with 2. Adding is then shown at 2 total and 0 done, though converting later advances to 4.
const TBusyCase kBusyCases[] = {
    {"idle", {}, false, false, kAdd, 0, 0},
    {"adding", {{'b', kAdd, 5}, {'a', kAdd, 2}}, true, false, kAdd, 5, 2},
    {"converting", {{'b', kConvert, 9}, {'a', kConvert, 3}}, false, true, kConvert, 9, 3},
    {"batch_during_job_shows_the_batch",
     {{'b', kConvert, 9}, {'a', kConvert, 3}, {'b', kAdd, 2}, {'a', kConvert, 4}},
     true,
     true,
     kAdd,
     2,
     0},
    {"batch_ends_first_job_shown_again_with_its_progress",
     {{'b', kConvert, 9}, {'b', kAdd, 2}, {'a', kConvert, 4}, {'a', kAdd, 2}, {'e', kAdd}},
     false,
     true,
     kConvert,
     9,
     4},
    {"job_ends_first_batch_keeps_the_state",
     {{'b', kConvert, 9}, {'b', kAdd, 2}, {'e', kConvert}, {'a', kAdd, 1}},
     true,
     false,
     kAdd,
     2,
     1},
    {"both_end",
     {{'b', kConvert, 9}, {'b', kAdd, 2}, {'e', kAdd}, {'e', kConvert}},
     false,
     false,
     kAdd,
     0,
     0},
    {"ending_what_does_not_run_changes_nothing",
     {{'b', kConvert, 9}, {'e', kAdd}, {'a', kAdd, 7}},
     false,
     true,
     kConvert,
     9,
     0},
    {"next_batch_starts_its_progress_again",
     {{'b', kAdd, 3}, {'a', kAdd, 3}, {'e', kAdd}, {'b', kAdd, 4}},
     true,
     false,
     kAdd,
     4,
     0},
};

class BusyState : public testing::TestWithParam<TBusyCase>
{
};

TEST_P(BusyState, FollowsTheUnionOfWhatRuns)
{
    const TBusyCase& busyCase = GetParam();
    ui::TBusyState state;
    for (const TStep& step : busyCase.steps)
    {
        // Steps are applied in table order, since the shown work and its counts depend on that
        // order.
        if (step.what == 'b')
            state.Begin(step.work, step.count);
        else if (step.what == 'a')
            state.Advance(step.work, step.count);
        else
            state.End(step.work);
    }
    EXPECT_EQ(state.IsRunning(kAdd), busyCase.adding);
    EXPECT_EQ(state.IsRunning(kConvert), busyCase.converting);
    EXPECT_EQ(state.IsBusy(), busyCase.adding || busyCase.converting);
    // The shown work and its counts are checked only while busy, so the idle cases' shown fields
    // are never compared.
    if (state.IsBusy())
    {
        EXPECT_EQ(state.ShownWork(), busyCase.shown);
        EXPECT_EQ(state.Total(state.ShownWork()), busyCase.shownTotal);
        EXPECT_EQ(state.Done(state.ShownWork()), busyCase.shownDone);
    }
}

// Each case name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(TBusyState, BusyState, testing::ValuesIn(kBusyCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The window hears of every change of what runs, and of progress only of the shown work.
TEST(TBusyStateSignals, StateAndShownProgress)
{
    ui::TBusyState state;
    // Both spies connect before the first Begin, so every emission is counted.
    QSignalSpy changed(&state, &ui::TBusyState::StateChanged);
    QSignalSpy progress(&state, &ui::TBusyState::ProgressChanged);
    state.Begin(kConvert, 3);
    state.Begin(kAdd, 1);
    state.Advance(kConvert, 1); // not shown
    state.Advance(kAdd, 1);
    state.End(kAdd);
    state.End(kAdd); // again: nothing
    state.End(kConvert);
    // The four changes are the two begins, the first End(kAdd) and End(kConvert).
    EXPECT_EQ(changed.count(), 4);
    // The one progress signal comes from Advance(kAdd), because adding is the shown work at that
    // moment.
    EXPECT_EQ(progress.count(), 1);
}

} // namespace
