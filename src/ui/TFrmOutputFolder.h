#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace settings
{
class TMessageTable;
}

namespace ui
{

// Applies the current language to a window that has just been made (its section of the
// language file, its fonts). Empty: the window keeps its design texts.
using TApplyLanguage = std::function<void(QWidget&)>;

// The dialog in which the user confirms or changes the folder that receives the documents of
// a one-file-per-page conversion. It accepts only a folder that exists and takes a new file.
class TFrmOutputFolder : public QDialog
{
    Q_OBJECT

public:
    TFrmOutputFolder(const settings::TMessageTable& messages, QWidget* parent = nullptr);

    // The edit's text without leading and trailing blanks.
    QString TrimmedFolder() const;

    void BtnBrowseClick();
    void BtnOpenClick();
    void BtnOkClick();

    QLabel* LabelTitle;
    QLineEdit* EditFolder;
    QPushButton* BtnBrowse;
    QPushButton* BtnOpen;
    QWidget* Panel1;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

private:
    void ShowInfo(const QString& text);
    QString Message(const char* key) const;

    const settings::TMessageTable& m_messages;
};

// Shows the output-folder dialog modally with folder in its edit. On OK the folder becomes the
// trimmed edit text and the result is true; otherwise folder stays as it was and the result is
// false. parent is the window the dialog stacks above (it is centred on the screen).
bool ConfirmOutputFolder(std::filesystem::path& folder, const settings::TMessageTable& messages,
                         QWidget* parent = nullptr, const TApplyLanguage& applyLanguage = {});

// A path as text for the user (file names that are not UTF-8 show replacement marks) and a
// typed text as a path.
QString PathToText(const std::filesystem::path& path);
std::filesystem::path TextToPath(const QString& text);

// Shows a modal message box above the active window: OK only, the given icon, caption and text.
void ShowMessageBox(QWidget* parent, int icon, const QString& caption, const QString& text);

} // namespace ui
