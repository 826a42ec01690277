// Starting and running a conversion from the main window.
#include "ui/TFrmVelmora.h"

#include "ui/kit/TBitmapButton.h"

#include <QMenu>

namespace ui
{

void TFrmVelmora::BtnConvertClick()
{
    // The convert menu opens right below the button, aligned with its left edge.
    PopupMenuDo->popup(BtnConvert->mapToGlobal(QPoint(0, BtnConvert->height())));
}

void TFrmVelmora::PM_DoSClick()
{
    StartConversion(false);
}

void TFrmVelmora::PM_DoMClick()
{
    StartConversion(true);
}

void TFrmVelmora::StartConversion(bool) {}

void TFrmVelmora::SetConvertingState(bool) {}

bool TFrmVelmora::IsConverting() const
{
    return false;
}

void TFrmVelmora::StopConversionAndWait() {}

} // namespace ui
