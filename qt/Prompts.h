// Every modal question and message of the window, and the folder chooser,
// goes through these functions, so that tests can answer them without a
// person at the screen.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

// Runs a fully built box: the installed handler answers it when there is one,
// otherwise the box runs modally.
using PromptHandler = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
void SetPromptHandler(PromptHandler handler);
QMessageBox::StandardButton RunPrompt(QMessageBox& box);

// Answers the folder chooser: given the owner, the title and the folder it
// starts at, returns the chosen folder or an empty text for a cancel.
using FolderChooser = std::function<QString(QWidget* owner, const QString& title, const QString& start)>;
void SetFolderChooser(FolderChooser chooser);
QString ChooseFolder(QWidget* owner, const QString& title, const QString& start);

// True only for Yes. The details, when given, are the box's expandable text.
bool AskYesNo(const QString& text, QWidget* owner, const QString& caption, const QString& details = QString());
// False only for Cancel; *yes is true for Yes and false otherwise.
bool AskYesNoCancel(const QString& text, bool* yes, QWidget* owner, const QString& caption);

// The generate question with a third answer: Yes, the box's Apply button labelled adoptLabel (the
// default), or No, which closing the box answers.
QMessageBox::StandardButton AskGenerateOrAdopt(const QString& text, QWidget* owner, const QString& caption,
                                               const QString& details, const QString& adoptLabel);
// The details as a box's expandable text, in a fixed-width font.
void SetDetails(QMessageBox& box, const QString& details);

// Yes, "Reload" (the box's Retry button, relabelled) or No; No is the default and what closing the box answers.
QMessageBox::StandardButton AskOverwriteOrReload(const QString& text, QWidget* owner, const QString& caption);

void ShowErrorBox(const QString& text, QWidget* owner, const QString& caption = QStringLiteral("ravel_tool"));
void ShowWarningBox(const QString& text, QWidget* owner, const QString& caption = QStringLiteral("ravel_tool"));
void ShowNoticeBox(const QString& text, QWidget* owner, const QString& caption = QStringLiteral("ravel_tool"));
