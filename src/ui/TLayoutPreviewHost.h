#pragma once

#include "convert/LayoutPreview.h"
#include "ui/TFrmPreviewPDF.h"

#include <QObject>
#include <QPointer>

namespace ui
{

class TPictureListPanel;
class TSettingsColumn;
struct TPartContext;

// The page-layout preview of the main window: opened by the column's preview button beside the
// main window, one at a time, and redrawn whenever the list or a setting that shapes the page
// changes. It reads the settings as a conversion would, so it shows the page the job lays out.
class TLayoutPreviewHost : public QObject
{
    Q_OBJECT

public:
    TLayoutPreviewHost(const TPartContext& context, const TSettingsColumn& column,
                       const TPictureListPanel& pictures);

    void BtnPrevClick();
    // Redraws the preview when it is open.
    void RefreshLayoutPreview();
    void ClosePreviewWindows();
    // What the layout preview shows, read from the settings and the list.
    convert::TPreviewRequest LayoutPreviewRequest() const;
    // The open layout preview, or null.
    TFrmPreviewPDF* LayoutPreview() const { return m_layoutPreview.data(); }

private:
    // Draws the request and names the page for a screen reader.
    void Draw(const convert::TPreviewRequest& request);

    const TPartContext& m_context;
    const TSettingsColumn& m_column;
    const TPictureListPanel& m_pictures;
    QPointer<TFrmPreviewPDF> m_layoutPreview;
};

} // namespace ui
