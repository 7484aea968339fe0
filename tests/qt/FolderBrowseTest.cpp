// The "..." button: the chooser starts at the edit's folder and its choice
// lands in the edit with one trailing separator.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "qt/Prompts.h"

using FolderBrowseTest = WindowTest;

// How the choice becomes the text is the window logic's (tests/window); here
// the button opens the chooser over the window and its answer, or its
// cancel, reaches the edit.
TEST_F(FolderBrowseTest, ChoiceSetsTheEdit)
{
    CDriverConfigDlg& window = OpenWindow();
    struct Case {
        QString answer;    // what the chooser returns; empty for a cancel
        QString expected;
    };
    const QString lib = QString::fromStdString(LibraryFolder());
    const Case cases[] = {
        {lib + QStringLiteral("/inc"), lib + QStringLiteral("/inc/")},
        {QString(), lib + QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        window.FolderEdit()->setText(lib + QStringLiteral("/"));
        QString title;
        QString start;
        QWidget* owner = nullptr;
        SetFolderChooser([&](QWidget* o, const QString& t, const QString& s) {
            owner = o;
            title = t;
            start = s;
            return c.answer;
        });
        QTest::mouseClick(window.BrowseButton(), Qt::LeftButton);
        EXPECT_EQ(owner, &window);
        EXPECT_EQ(title, QStringLiteral("Select Path"));
        EXPECT_EQ(start, lib + QStringLiteral("/"));
        EXPECT_EQ(window.FolderEdit()->text(), c.expected) << c.answer.toStdString();
    }
}
