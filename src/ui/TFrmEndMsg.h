#pragma once

#include "ui/TFrmOutputFolder.h"

#include <QDialog>
#include <QString>

#include <filesystem>

class QLabel;
class QPushButton;
class QWidget;

namespace ui
{

// The dialog that reports a finished conversion and can show its result in the file manager.
class TFrmEndMsg : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmEndMsg(QWidget* parent = nullptr);

    // Fills the dialog: the caption, the headline, and the output folder when one is given,
    // else the output file. The folder kept for BtnOpen is the given one or the file's folder.
    void SetResult(const QString& caption, const QString& headline,
                   const std::filesystem::path& outputFolder,
                   const std::filesystem::path& outputFile);

    // Shows the file selected in the file manager when it exists and its path holds neither
    // "=" nor ","; else (or when no file manager answers) opens the folder when it exists.
    // The dialog stays open.
    void BtnOpenClick();

    const std::filesystem::path& OutputFile() const { return m_outputFile; }
    const std::filesystem::path& OutputFolder() const { return m_outputFolder; }

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QWidget* Panel1;
    QPushButton* BtnOpen;
    QPushButton* BtnClose;

private:
    // Grows the dialog downwards when the path needs more lines than Label2 has.
    void FitPathText();

    std::filesystem::path m_outputFile;
    std::filesystem::path m_outputFolder;
};

// The text of a path with a break opportunity after every "/", so that a long path without
// blanks wraps inside a label instead of being cut.
QString WrappablePath(const QString& path);

// Shows the finish dialog modally, centred on parent (the main window).
void ShowFinishMessage(const QString& caption, const QString& headline,
                       const std::filesystem::path& outputFolder,
                       const std::filesystem::path& outputFile, QWidget* parent = nullptr,
                       const TApplyLanguage& applyLanguage = {});

} // namespace ui
