#pragma once

#include "ui/TBusyState.h"

#include <QObject>

class QLabel;

namespace ui
{

class TControlMaker;
struct TPartContext;

namespace kit
{
class TFlatPanel;
class TProgressBar;
} // namespace kit

// The progress panel that lies over the picture list while the window is busy: the one owner
// of what runs (adding pictures, converting), shown with the text and progress of the work
// begun last, hidden when nothing runs.
class TBusyPanel : public QObject
{
    Q_OBJECT

public:
    TBusyPanel(const TPartContext& context, const TControlMaker& make);

    TBusyState& State() { return *m_state; }
    const TBusyState& State() const { return *m_state; }
    bool IsRunning(TBusyState::TWork work) const { return m_state->IsRunning(work); }

    kit::TFlatPanel* PanelState = nullptr;
    QLabel* ImageState = nullptr; // the picture of the panel
    QLabel* LabelWait = nullptr;
    kit::TProgressBar* RzProgressBar1 = nullptr;

private:
    void StateChanged();
    void ProgressChanged();

    const TPartContext& m_context;
    TBusyState* m_state = nullptr;
};

} // namespace ui
