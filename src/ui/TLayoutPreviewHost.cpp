#include "ui/TLayoutPreviewHost.h"

#include "convert/SettingsChoices.h"
#include "ui/TEditionLayout.h"
#include "ui/TFrmPreviewPDF.h"
#include "ui/TPartContext.h"
#include "ui/TPictureListPanel.h"
#include "ui/TPreviewPageView.h"
#include "ui/TSettingsColumn.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TFlatComboBox.h"

#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace ui
{

namespace
{

// What the preview's page shows, for a screen reader: "Page 1 of 3, A4, 2 × 2 pictures". The
// preview shows the first page; the pages are as many as the grid needs for the whole list.
QString PageDescription(const QString& pattern, const QString& paper,
                        const convert::TPreviewRequest& request, int pictureCount)
{
    const int perPage = std::max(1, request.rows * request.columns);
    const int pages = std::max(1, (pictureCount + perPage - 1) / perPage);
    QString text = pattern;
    text.replace(QStringLiteral("%1"), QString::number(1));
    text.replace(QStringLiteral("%2"), QString::number(pages));
    text.replace(QStringLiteral("%3"), paper);
    text.replace(QStringLiteral("%4"), QString::number(request.rows) + QStringLiteral(" × ") +
                                           QString::number(request.columns));
    return text;
}

} // namespace

TLayoutPreviewHost::TLayoutPreviewHost(const TPartContext& context, const TSettingsColumn& column,
                                       const TPictureListPanel& pictures)
    : QObject(&context.window), m_context(context), m_column(column), m_pictures(pictures)
{
}

convert::TPreviewRequest TLayoutPreviewHost::LayoutPreviewRequest() const
{
    return convert::PreviewRequestOf(m_column.ReadColumnSettings(),
                                     m_pictures.PictureItems(convert::kMergeListCount));
}

void TLayoutPreviewHost::BtnPrevClick()
{
    // One preview at a time: while it is open the button does not redraw it, and never moves
    // it from where the user may have put it; in the builds that say so it comes to the front.
    const TWindowEdition& edition = m_context.edition;
    if (m_layoutPreview)
    {
        if (edition.previewComesToFront)
        {
            m_layoutPreview->show();
            m_layoutPreview->raise();
            m_layoutPreview->activateWindow();
        }
        return;
    }
    const convert::TPreviewRequest request = LayoutPreviewRequest();

    // Beside the main window, on the screen that holds it.
    QWidget& window = m_context.window;
    const QRect main = window.frameGeometry();
    QRect area = main;
    if (const QScreen* holder = window.screen())
        area = holder->availableGeometry();
    const QPoint place = PreviewPlace(edition.previewPlace, area, main);

    // The preview belongs to the main window: it stays with it and closes with it.
    auto* preview = new TFrmPreviewPDF(&window, m_context.frameFace);
    m_layoutPreview = preview;
    ApplyWindowLayout(preview, edition.layoutPreview, m_context.frameFace);
    preview->move(place);
    preview->LabelCaption->setText(QStringLiteral("PDF ") + m_column.BtnPrev->text());
    // The painted caption, also for the window system.
    preview->setWindowTitle(preview->LabelCaption->text());
    m_context.ApplyLanguage(*preview, "FrmPreviewPDF");
    Draw(request);
    preview->show();
}

void TLayoutPreviewHost::RefreshLayoutPreview()
{
    if (m_layoutPreview)
        Draw(LayoutPreviewRequest());
}

void TLayoutPreviewHost::Draw(const convert::TPreviewRequest& request)
{
    m_layoutPreview->DrawPreview(request);
    m_layoutPreview->ImageEnView1->setAccessibleName(
        PageDescription(m_context.Message("MS_PageInfo"), m_column.ComboBoxSize->currentText(),
                        request, m_pictures.PictureCount()));
}

void TLayoutPreviewHost::ClosePreviewWindows()
{
    if (m_layoutPreview)
        m_layoutPreview->close();
}

} // namespace ui
