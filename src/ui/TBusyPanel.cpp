/*
 * Builds a hidden panel holding an icon, a wait label and a progress bar, and watches a TBusyState
 * that the panel object owns. StateChanged hides the panel when idle, or sets the label for the
 * shown work and shows it. ProgressChanged copies the total and done counts of the shown work to
 * the bar.
 */
#include "ui/TBusyPanel.h"

#include "ui/TControlMaker.h"
#include "ui/TPartContext.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TProgressBar.h"

#include <QLabel>

namespace ui
{

TBusyPanel::TBusyPanel(const TPartContext& context, const TControlMaker& make)
    : QObject(&make.Window()), m_context(context), m_state(new TBusyState(this))
{
    PanelState = make.Panel("PanelState");
    PanelState->SetColor(Qt::white);
    PanelState->SetBorder(kit::kSelectionColor, 4);
    ImageState = make.Picture("ImageState", PanelState);
    ImageState->setGeometry(6, 6, 40, 40);
    ImageState->setPixmap(
        kit::TArtwork::Pixmap(QStringLiteral("panel-state"), make.Window().devicePixelRatioF()));
    ImageState->setScaledContents(true);
    LabelWait = make.Label("LabelWait", PanelState);
    LabelWait->move(50, 10);
    LabelWait->adjustSize();
    RzProgressBar1 = new kit::TProgressBar(PanelState);
    kit::NameControl(RzProgressBar1, "RzProgressBar1");
    RzProgressBar1->setGeometry(50, 33, 219, 11);
    RzProgressBar1->SetBarColor(kit::kProgressColor);
    // The panel stays hidden until the state first reports busy.
    PanelState->hide();

    // The signals are connected only after the controls exist, because both slots touch them.
    connect(m_state, &TBusyState::StateChanged, this, &TBusyPanel::StateChanged);
    connect(m_state, &TBusyState::ProgressChanged, this, &TBusyPanel::ProgressChanged);
}

void TBusyPanel::StateChanged()
{
    if (!m_state->IsBusy())
    {
        PanelState->hide();
        return;
    }
    if (m_state->ShownWork() == TBusyState::TWork::Adding)
    {
        // Adding work shows "MS_Opening"; every other kind shows "MS_Processing".
        LabelWait->setText(m_context.Message("MS_Opening"));
    }
    else
    {
        LabelWait->setText(m_context.Message("MS_Processing"));
        LabelWait->adjustSize(); // the text of the language may be longer than the design's
    }
    // The bar is refreshed before showing, so it never appears with the counts of earlier work.
    ProgressChanged();
    PanelState->show();
    // raise puts the panel above sibling widgets that overlap it.
    PanelState->raise();
}

void TBusyPanel::ProgressChanged()
{
    const TBusyState::TWork shown = m_state->ShownWork();
    // Total and done are both read for the same shown work, so the bar never mixes two kinds.
    RzProgressBar1->SetTotal(m_state->Total(shown));
    RzProgressBar1->SetDone(m_state->Done(shown));
}

} // namespace ui
