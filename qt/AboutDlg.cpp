/*
 * Builds two dialogs from dialog units: an about box with a history list, and an information box
 * that closes itself after a given time. Each constructor sets its font first and derives its
 * DialogUnits from it, since the layout that follows is computed from that font's metrics. Child
 * widgets are parented to the dialog, which deletes them. For the timed box, ShowInfoDialog runs
 * exec(), showEvent starts the timer, and OnTimer closes the dialog, which ends exec().
 */
#include "qt/AboutDlg.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "qt/AppResources.h"
#include "qt/DialogUnits.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, FIXED_DIALOG_FLAGS)
{
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QStringLiteral("关于 ravel_tool"));
    const QIcon appIcon = AppIcon();
    setWindowIcon(appIcon);
    setFont(DialogFont(QStringLiteral("宋体"), 9));
    const DialogUnits du(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("IDR_MAINFRAME"));
    // An icon control takes the icon's own size, not the template's.
    icon->setPixmap(appIcon.pixmap(32, 32));
    icon->setGeometry(du.X(11), du.Y(17), 32, 32);

    auto* name = new QLabel(QStringLiteral("ravel_tool 1.0 版"), this);
    name->setTextFormat(Qt::PlainText);
    name->setGeometry(du.Rect(40, 10, 119, 8));

    auto* line2 = new QLabel(QStringLiteral("外设驱动配置工具 " RAVEL_VERSION_TEXT), this);
    line2->setObjectName(QStringLiteral("IDC_VERSION"));
    line2->setTextFormat(Qt::PlainText);
    line2->setGeometry(du.Rect(40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    ok->setGeometry(du.Rect(167, 8, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    m_historyList = new QListWidget(this);
    m_historyList->setObjectName(QStringLiteral("IDC_HISTORY"));
    m_historyList->setSortingEnabled(false);
    // Newest first, in the order added.
    m_historyList->addItem(QStringLiteral("2019/05/21 增加CAN"));
    m_historyList->addItem(QStringLiteral("2019/01/28 增加MCU描述字段"));
    m_historyList->addItem(QStringLiteral("2019/01/25 增加列表禁灰显示"));
    m_historyList->addItem(QStringLiteral("2019/01/24 V1.0项目创建"));

    // The template's 29 units hold about two lines of the dialog font: the
    // list is made tall enough for every line of the history, and the box
    // grows by as much below it; every other control keeps its place.
    const QRect listRect = du.Rect(10, 46, 213, 29);
    int rowsHeight = 0;
    for (int i = 0; i < m_historyList->count(); ++i)
        rowsHeight += qMax(m_historyList->sizeHintForRow(i), QFontMetrics(font()).lineSpacing());
    // With a font height of 16 pixels the 29 units give 58; four rows of 17 and a frame of 1 need
    // 70, so the list becomes 70 high and the box gets 12 more, 182 instead of 170. Where the rows
    // need less than 58, the template's height stands.
    const int listHeight = qMax(listRect.height(), rowsHeight + 2 * m_historyList->frameWidth());
    m_historyList->setGeometry(listRect.x(), listRect.y(), listRect.width(), listHeight);
    setFixedSize(du.X(235), du.Y(85) + (listHeight - listRect.height()));

    setTabOrder(ok, m_historyList);
    ok->setFocus();
}

CAboutDlg::~CAboutDlg() = default;

CInfoDlg::CInfoDlg(const QString& text, unsigned int elapse, QWidget* parent)
    : QDialog(parent, FIXED_DIALOG_FLAGS), m_text(text), m_elapse(elapse)
{
    setObjectName(QStringLiteral("IDD_INFO"));
    setWindowTitle(QStringLiteral("Information"));
    setFont(DialogFont(QStringLiteral("Arial"), 9));
    const DialogUnits du(font());
    setFixedSize(du.X(158), du.Y(81));

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("IDCANCEL"));
    close->setGeometry(du.Rect(94, 58, 50, 14));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* label = new QLabel(m_text, this);
    label->setObjectName(QStringLiteral("IDC_INFO_TEXT"));
    // Shown literally; the label's automatic format would treat text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(du.Rect(13, 13, 131, 27));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du.X(0), du.Y(47), du.X(155), 2);

    // Only configured here: the countdown begins in showEvent, so time spent before the box
    // appears does not count.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CInfoDlg::OnTimer);
    close->setFocus();
}

CInfoDlg::~CInfoDlg() = default;

void CInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again when the dialog is hidden and shown or restored; the flag lets the
    // first countdown run on instead of restarting it. An elapse of 0 closes the box as soon as
    // the event loop runs.
    if (!m_timerStarted) {
        m_timerStarted = true;
        m_timer.start(static_cast<int>(m_elapse));
    }
}

void CInfoDlg::OnTimer()
{
    // Ends the dialog as the close box would.
    close();
}

void ShowInfoDialog(const QString& text, QWidget* parent, unsigned int elapse)
{
    // The timer is a member of this stack object, so after an early close it goes with the dialog
    // and no late timeout follows.
    CInfoDlg dialog(text, elapse, parent);
    dialog.exec();
}
