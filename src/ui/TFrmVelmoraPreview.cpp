// The page-layout preview opened from the main window.
#include "ui/TFrmVelmora.h"

#include "convert/PageGeometry.h"
#include "convert/PageGrid.h"
#include "ui/TEditionLayout.h"
#include "ui/TFrmPreviewPDF.h"
#include "ui/TLanguageApplier.h"
#include "ui/TPreviewPageView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSpinEdit.h"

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

convert::TPreviewRequest TFrmVelmora::LayoutPreviewRequest() const
{
    convert::TPreviewRequest request;
    // The picture-size choice hides the grid and position lists: one picture, centred.
    if (!ComboBoxMerge->isHidden())
    {
        const std::string merge = ComboBoxMerge->count() > 0
                                      ? ComboBoxMerge->currentText().toStdString()
                                      : std::string("None");
        const convert::TGridShape shape = convert::ParseMergeText(merge);
        request.rows = shape.rows;
        request.columns = shape.columns;
    }
    request.position = ComboBoxPos->isHidden() ? convert::kCentrePosition
                                               : std::clamp(ComboBoxPos->ClampedIndex(), 0,
                                                            convert::kPositionListCount - 1);
    request.marginTenths = convert::RoundHalfEven(SpinEditMargin->Value() * 10);
    request.pageNumbers = CheckBoxNum->isChecked();
    request.pageWidth = SpinEditWidth->IntValue();
    request.pageHeight = SpinEditHeight->IntValue();
    request.pictures = PictureItems(request.rows * request.columns);
    return request;
}

TFrmPreviewPDF* TFrmVelmora::LayoutPreview() const
{
    return m_layoutPreview.data();
}

void TFrmVelmora::BtnPrevClick()
{
    // One preview at a time: while it is open the button does not redraw it, and never moves
    // it from where the user may have put it; in the builds that say so it comes to the front.
    if (m_layoutPreview)
    {
        if (m_windowEdition.previewComesToFront)
        {
            m_layoutPreview->show();
            m_layoutPreview->raise();
            m_layoutPreview->activateWindow();
        }
        return;
    }
    const convert::TPreviewRequest request = LayoutPreviewRequest();

    // Beside the main window, on the screen that holds it.
    const QRect main = frameGeometry();
    QRect area = main;
    if (const QScreen* holder = screen())
        area = holder->availableGeometry();
    const QPoint place = PreviewPlace(m_windowEdition.previewPlace, area, main);

    // The preview belongs to the main window: it stays with it and closes with it.
    const QImage face = ImageFaceFrm->pixmap().toImage();
    auto* preview = new TFrmPreviewPDF(this, face);
    m_layoutPreview = preview;
    ApplyWindowLayout(preview, m_windowEdition.layoutPreview, face);
    preview->move(place);
    preview->LabelCaption->setText(QStringLiteral("PDF ") + BtnPrev->text());
    preview->setWindowTitle(
        preview->LabelCaption->text()); // the painted caption, also for the window system
    ApplyWindowLanguage(preview, "FrmPreviewPDF",
                        LanguageFileOf(ProgramFolder(), CurrentLanguage()), CurrentLanguage(),
                        Edition());
    preview->DrawPreview(request);
    preview->ImageEnView1->setAccessibleName(PageDescription(
        Message("MS_PageInfo"), ComboBoxSize->currentText(), request, PictureCount()));
    preview->show();
}

void TFrmVelmora::RefreshLayoutPreview()
{
    if (!m_layoutPreview)
        return;
    const convert::TPreviewRequest request = LayoutPreviewRequest();
    m_layoutPreview->DrawPreview(request);
    m_layoutPreview->ImageEnView1->setAccessibleName(PageDescription(
        Message("MS_PageInfo"), ComboBoxSize->currentText(), request, PictureCount()));
}

void TFrmVelmora::ClosePreviewWindows()
{
    if (m_layoutPreview)
        m_layoutPreview->close();
}

} // namespace ui
