// Leaves pictures of every window in build/screenshots for people to look
// at; the checks here only make sure each picture was taken.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

#include "AppTestSupport.h"
#include "qt/AboutDlg.h"
#include "qt/AppResources.h"
#include "qt/Prompts.h"

namespace {

QString ScreenshotPath(const char* name)
{
    QDir().mkpath(QStringLiteral(RAVEL_SCREENSHOT_DIR));
    return QStringLiteral(RAVEL_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
}

// Pictures taken at another scale are kept beside those at 1, not over them.
void Save(QWidget& widget, const char* name)
{
    const QPixmap picture = widget.grab();
    ASSERT_FALSE(picture.isNull());
    const qreal scale = widget.devicePixelRatioF();
    const std::string file = scale == 1.0 ? std::string(name)
                                          : std::string(name) + "-scale" + QString::number(scale).toStdString();
    ASSERT_TRUE(picture.save(ScreenshotPath(file.c_str()))) << file;
}

}  // namespace

using ScreenshotTest = WindowTest;

TEST_F(ScreenshotTest, MainWindowAboutBoxAndInformationDialog)
{
    CDriverConfigDlg& window = OpenWindow();
    SetFolder(LibraryFolder() + "/");
    Save(window, "main-first-run");

    // A series on which several IPs do not exist: their rows are greyed.
    window.McuCombo()->setCurrentIndex(2);
    Tick();
    int greyed = 0;
    for (int i = 0; i < window.IpList()->count(); ++i)
        greyed += (window.IpList()->item(i)->flags() & Qt::ItemIsEnabled) ? 0 : 1;
    EXPECT_GT(greyed, 0);
    Save(window, "main-greyed-rows");
    window.IpList()->scrollToBottom();
    Save(window, "main-list-scrolled-to-end");

    // No folder yet: the edit says what to choose, and Generate is off.
    SetFolder("");
    EXPECT_FALSE(window.FolderEdit()->placeholderText().isEmpty());
    EXPECT_FALSE(window.GenerateButton()->isEnabled());
    window.McuCombo()->setFocus();
    Save(window, "main-no-folder");
    SetFolder(LibraryFolder() + "/");

    CAboutDlg about(&window);
    about.show();
    Save(about, "about-box");

    CInfoDlg info(QStringLiteral("Create driver successfully!"), 60000, &window);
    info.show();
    Save(info, "information-dialog");

    // The confirmation with its preview of the changes opened.
    bool asked = false;
    SetPromptHandler([&](QMessageBox& box) {
        asked = true;
        box.show();
        for (QAbstractButton* button : box.buttons()) {
            if (box.buttonRole(button) == QMessageBox::ActionRole)
                button->click();  // "Show Details..."
        }
        QTest::qWait(50);  // let the box lay itself out anew
        Save(box, "confirm-generate");
        return QMessageBox::No;
    });
    window.GenerateButton()->click();
    SetPromptHandler(nullptr);
    EXPECT_TRUE(asked);

    const QPixmap icon = AppIcon().pixmap(256, 256);
    ASSERT_FALSE(icon.isNull());
    ASSERT_TRUE(icon.save(ScreenshotPath("icon")));
}
