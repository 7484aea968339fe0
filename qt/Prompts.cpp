/*
 * Builds the message boxes and runs them all through RunPrompt, where an installed handler can
 * answer in place of the user; ChooseFolder has the same kind of switch for the folder dialog. The
 * handler and the chooser are state shared by the whole process, so one that is set stays in force
 * until it is replaced. The functions with several answers reduce what comes back to the few
 * values their callers expect.
 */
#include "qt/Prompts.h"

#include <utility>

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPushButton>
#include <QTextEdit>

#include "window/WindowView.h"

namespace {

// The static is built on first use, so a handler can be set even while other globals are still
// being initialised. It starts empty, which RunPrompt reads as no handler.
PromptHandler& Handler()
{
    static PromptHandler handler;
    return handler;
}

FolderChooser& Chooser()
{
    static FolderChooser chooser;
    return chooser;
}

QMessageBox::StandardButton ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* owner,
                                    const QString& caption, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, const QString& details)
{
    QMessageBox box(icon, caption, text, buttons, owner);
    box.setDefaultButton(defaultButton);
    SetDetails(box, details);
    return RunPrompt(box);
}

}  // namespace

// Empty details leave the box as it is. Otherwise the text has to be set first, because that is
// what makes the box create the text edit looked up next.
void SetDetails(QMessageBox& box, const QString& details)
{
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // Details here are diffs: columns matter, and long lines must not wrap.
        if (auto* text = box.findChild<QTextEdit*>()) {
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            text->setLineWrapMode(QTextEdit::NoWrap);
            const QFontMetrics metrics(text->font());
            text->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('x')) * 90);
            text->setFixedHeight(metrics.lineSpacing() * 16);
        }
    }
}

// Setting an empty handler brings back the modal boxes.
void SetPromptHandler(PromptHandler handler)
{
    Handler() = std::move(handler);
}

QMessageBox::StandardButton RunPrompt(QMessageBox& box)
{
    // The box is not shown here; the handler gets it fully built and can read its text, buttons
    // and details.
    if (Handler())
        return Handler()(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void SetFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

QString ChooseFolder(QWidget* owner, const QString& title, const QString& start)
{
    if (Chooser())
        return Chooser()(owner, title, start);
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

// Closing the box without a button counts as No, since only Yes compares equal.
bool AskYesNo(const QString& text, QWidget* owner, const QString& caption, const QString& details)
{
    return ShowBox(QMessageBox::Question, text, owner, caption, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes, details) == QMessageBox::Yes;
}

// The pointer yes must not be null: it is written for every answer, and is false on Cancel.
bool AskYesNoCancel(const QString& text, bool* yes, QWidget* owner, const QString& caption)
{
    const QMessageBox::StandardButton answer =
        ShowBox(QMessageBox::Question, text, owner, caption,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QString());
    *yes = answer == QMessageBox::Yes;
    // A box closed without a button (Escape, the close box) counts as Cancel.
    return answer == QMessageBox::Yes || answer == QMessageBox::No;
}

QMessageBox::StandardButton AskOverwriteOrReload(const QString& text, QWidget* owner, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::Retry | QMessageBox::No,
                    owner);
    // The button can be looked up only because Retry is in the set given to the constructor; the
    // relabelled button still answers as Retry.
    box.button(QMessageBox::Retry)->setText(QString::fromUtf8(RELOAD_ANSWER_TEXT));
    // The choice that loses nothing, on Enter and on closing the box alike.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    const QMessageBox::StandardButton answer = RunPrompt(box);
    // A handler may return any button, so an answer outside the three, such as Cancel, becomes No.
    return answer == QMessageBox::Yes || answer == QMessageBox::Retry ? answer : QMessageBox::No;
}

QMessageBox::StandardButton AskGenerateOrAdopt(const QString& text, QWidget* owner, const QString& caption,
                                               const QString& details, const QString& adoptLabel)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::Apply | QMessageBox::No,
                    owner);
    // The label is the caller's, but the answer stays Apply, which is what callers compare with.
    box.button(QMessageBox::Apply)->setText(adoptLabel);
    // Keeping the lines loses nothing: it is what Enter answers; closing the box answers No.
    box.setDefaultButton(QMessageBox::Apply);
    box.setEscapeButton(QMessageBox::No);
    SetDetails(box, details);
    const QMessageBox::StandardButton answer = RunPrompt(box);
    // As in AskOverwriteOrReload, an unexpected answer becomes No.
    return answer == QMessageBox::Yes || answer == QMessageBox::Apply ? answer : QMessageBox::No;
}

void ShowErrorBox(const QString& text, QWidget* owner, const QString& caption)
{
    // With OK as the one button there is nothing to tell the caller, so the answer is dropped.
    ShowBox(QMessageBox::Critical, text, owner, caption, QMessageBox::Ok, QMessageBox::Ok, QString());
}

void ShowWarningBox(const QString& text, QWidget* owner, const QString& caption)
{
    ShowBox(QMessageBox::Warning, text, owner, caption, QMessageBox::Ok, QMessageBox::Ok, QString());
}

void ShowNoticeBox(const QString& text, QWidget* owner, const QString& caption)
{
    ShowBox(QMessageBox::Information, text, owner, caption, QMessageBox::Ok, QMessageBox::Ok, QString());
}
