#include "qt/DriverConfigDlg.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>

#include "qt/AboutDlg.h"
#include "qt/AppResources.h"
#include "qt/DialogUnits.h"
#include "qt/Prompts.h"
#include "config/DriverConfig.h"

namespace {

QString FromUtf8(const std::string& text)
{
    // The size is passed along, so the text need not end at a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The controller's numbers are not Qt's: here 1 is checked and 2 partial, while Qt::CheckState has
// 1 for partial and 2 for checked. A plain cast would swap the two. Other values show as
// unchecked.
Qt::CheckState ToCheckState(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QColor Mix(const QColor& a, const QColor& b, qreal aShare)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() * aShare + b.redF() * (1 - aShare)),
                            static_cast<float>(a.greenF() * aShare + b.greenF() * (1 - aShare)),
                            static_cast<float>(a.blueF() * aShare + b.blueF() * (1 - aShare)));
}

}  // namespace

void CIpRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    if (!(row.features & QStyleOptionViewItem::HasCheckIndicator))
        return;
    const QStyle* style = row.widget ? row.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, row.widget);
    // The palette's colour group is the row's: Disabled for a greyed one.
    DrawCheckBox(painter, box, row.palette, row.checkState == Qt::Checked);
}

void CIpRowDelegate::DrawCheckBox(QPainter* painter, const QRect& box, const QPalette& palette, bool checked)
{
    // Drawn over the style's own box, whose edge some palettes (a dark one
    // under Fusion) leave about as dark as the list: the edge here is the
    // row's text colour softened towards the list's, so an empty box reads
    // as well as a ticked one, and a greyed row's box is greyed with its text.
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const int side = qMin(box.width(), box.height());
    if (side <= 2)
        return;
    const QRect square(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2, side, side);
    const int pen = qMax(1, side / 12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(box, base);
    painter->fillRect(square, Mix(text, base, 0.8));
    painter->fillRect(square.adjusted(pen, pen, -pen, -pen), base);
    if (checked) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPainterPath tick;
        const QRectF in = QRectF(square).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        tick.moveTo(in.left(), in.top() + in.height() * 0.55);
        tick.lineTo(in.left() + in.width() * 0.38, in.bottom());
        tick.lineTo(in.right(), in.top());
        painter->setPen(QPen(text, qMax(1.5, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
}

void CSelectAllBox::nextCheckState()
{
    // Left as it is: the click reaches the window logic, which shows the next state.
}

// The controller is constructed while the widget pointers are still null, so its constructor must
// not call the view methods that use them. OnInitDialog is the first call made once the controls
// exist and their signals are connected.
CDriverConfigDlg::CDriverConfigDlg(ConfigSession& session, QWidget* parent)
    : QDialog(parent, FIXED_DIALOG_FLAGS), m_controller(*this, session)
{
    m_hIcon = AppIcon();
    CreateControls();
    setWindowIcon(m_hIcon);
    m_controller.OnInitDialog();
    // Enter generates from anywhere; the focus starts there when it can,
    // else at the first control, the Folder edit.
    m_generateButton->setFocus();
}

CDriverConfigDlg::~CDriverConfigDlg() = default;

void CDriverConfigDlg::CreateControls()
{
    setObjectName(QStringLiteral("IDD_DRIVERCONFIG_DIALOG"));
    setWindowTitle(QStringLiteral("ravel_cfg v1.00"));
    setFont(DialogFont(QStringLiteral("@等线"), 10));
    const DialogUnits du(font());
    setFixedSize(du.X(231), du.Y(321));

    // Created in the order they stand on the screen, which is also the tab
    // order; each label before its control, which it names and whose key it gives.
    auto* folderLabel = new QLabel(QStringLiteral("&Folder"), this);
    folderLabel->setGeometry(du.Rect(14, 14, 25, 8));

    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QString::fromLatin1(FOLDER_EDIT_NAME));
    m_folderEdit->setGeometry(du.Rect(54, 11, 149, 14));
    // The edit's own limit (32,767) would cut a long path silently; one too
    // long for the configuration is shown and refused instead.
    m_folderEdit->setMaxLength(FOLDER_SIZE + 1);
    m_folderEdit->setAccessibleName(QStringLiteral("Folder"));

    m_browseButton = new QPushButton(QStringLiteral("&..."), this);
    m_browseButton->setObjectName(QStringLiteral("IDC_BROWSE"));
    m_browseButton->setGeometry(du.Rect(203, 11, 15, 14));
    m_browseButton->setAccessibleName(QStringLiteral("Choose the folder"));

    auto* mcuLabel = new QLabel(QStringLiteral("&MCU Type"), this);
    mcuLabel->setGeometry(du.Rect(14, 34, 35, 8));

    m_mcuCombo = new QComboBox(this);
    m_mcuCombo->setObjectName(QStringLiteral("IDC_MCU_TYPE"));
    // The template's 75 units include the dropped-down list.
    m_mcuCombo->setGeometry(du.X(57), du.Y(32), du.X(90), du.Y(14));
    m_mcuCombo->setMaxVisibleItems(qMax(1, (du.Y(75) - du.Y(14)) / qMax(1, du.fontHeight)));
    m_mcuCombo->setAccessibleName(QStringLiteral("MCU Type"));

    m_selectAllBox = new CSelectAllBox(QStringLiteral("Select &All"), this);
    m_selectAllBox->setObjectName(QStringLiteral("IDC_SELECT_ALL"));
    m_selectAllBox->setTristate(true);
    m_selectAllBox->setGeometry(du.Rect(174, 33, 46, 10));
    m_selectAllBox->setAccessibleName(QStringLiteral("Select All"));

    auto* ipLabel = new QLabel(QStringLiteral("&IP Selection"), this);
    ipLabel->setGeometry(du.Rect(14, 48, 49, 8));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du.X(59), du.Y(52), du.X(159), 2);

    m_ipList = new QListWidget(this);
    m_ipList->setObjectName(QStringLiteral("IDC_IP_LIST"));
    m_ipList->setGeometry(du.Rect(15, 62, 108, 249));
    m_ipList->setSortingEnabled(false);
    m_ipList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ipList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ipList->setUniformItemSizes(true);
    m_ipList->setItemDelegate(new CIpRowDelegate(m_ipList));
    m_ipList->setAccessibleName(QStringLiteral("IP Selection"));

    m_generateButton = new QPushButton(QStringLiteral("&Generate configuration"), this);
    m_generateButton->setObjectName(QStringLiteral("IDOK"));
    m_generateButton->setDefault(true);
    m_generateButton->setGeometry(du.Rect(134, 62, 84, 14));

    m_closeButton = new QPushButton(QStringLiteral("&Close"), this);
    m_closeButton->setObjectName(QStringLiteral("IDCANCEL"));
    m_closeButton->setGeometry(du.Rect(134, 92, 84, 14));

    m_saveButton = new QPushButton(QStringLiteral("&Save Config File"), this);
    m_saveButton->setObjectName(QStringLiteral("IDC_SAVE_CONFIG"));
    m_saveButton->setGeometry(du.Rect(134, 293, 84, 17));

    folderLabel->setBuddy(m_folderEdit);
    mcuLabel->setBuddy(m_mcuCombo);
    ipLabel->setBuddy(m_ipList);

    // Which configuration file the window works on, under the buttons.
    auto* configLabel = new QLabel(QStringLiteral("Configuration file"), this);
    configLabel->setGeometry(du.Rect(134, 116, 84, 8));
    m_configFileLabel = new QLabel(this);
    m_configFileLabel->setObjectName(QStringLiteral("IDC_CONFIG_FILE"));
    m_configFileLabel->setGeometry(du.Rect(134, 126, 84, 8));
    m_configNoteLabel = new QLabel(this);
    m_configNoteLabel->setObjectName(QStringLiteral("IDC_CONFIG_NOTE"));
    m_configNoteLabel->setGeometry(du.Rect(134, 138, 84, 40));
    m_configNoteLabel->setWordWrap(true);
    m_configNoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The status line, in the note's place or below its text (PlaceStatus).
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("IDC_STATUS"));
    m_statusLabel->setGeometry(du.Rect(134, 138, 84, 40));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_waitLabel = new QLabel(this);
    m_waitLabel->setObjectName(QStringLiteral("IDC_WAITING"));
    m_waitLabel->setGeometry(du.Rect(134, 182, 84, 100));
    m_waitLabel->setWordWrap(true);
    m_waitLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_waitLabel->hide();

    // Plain text, except that a label with a buddy shows its key letter.
    for (QLabel* label : {mcuLabel, folderLabel, ipLabel, configLabel, m_configFileLabel, m_configNoteLabel,
                          m_statusLabel, m_waitLabel})
        label->setTextFormat(Qt::PlainText);

    m_templateHeight = du.Y(321);
    m_templateListHeight = m_ipList->height();
    m_templateSaveTop = m_saveButton->y();
    m_templateNoteBottom = m_configNoteLabel->geometry().bottom() + 1;
    FitIntoScreen();

    const QWidget* order[] = {m_folderEdit, m_browseButton, m_mcuCombo,    m_selectAllBox,
                              m_ipList,     m_generateButton, m_closeButton, m_saveButton};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));

    connect(m_generateButton, &QPushButton::clicked, this, [this] { m_controller.OnGenerateClicked(); });
    connect(m_closeButton, &QPushButton::clicked, this, &CDriverConfigDlg::reject);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_controller.OnSaveClicked(); });
    connect(m_selectAllBox, &QCheckBox::clicked, this, [this] { m_controller.OnSelectAllClicked(); });
    connect(m_browseButton, &QPushButton::clicked, this, &CDriverConfigDlg::OnBrowseFolder);
    connect(m_mcuCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller.OnSeriesChanged(index); });
    connect(m_ipList, &QListWidget::itemChanged, this, &CDriverConfigDlg::OnIpItemChanged);
    connect(m_ipList, &QListWidget::itemDoubleClicked, this,
            [this] { m_controller.OnIpRowToggle(m_ipList->currentRow()); });

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CDriverConfigDlg::OnAbout);

    m_dropTarget.Register(this, &m_controller);
}

int CDriverConfigDlg::FrameHeight() const
{
    // Known once a window manager has framed the window, which is after the
    // show; until then a title bar and a border are allowed for.
    const QWindow* handle = windowHandle();
    const QMargins margins = handle && isVisible() ? handle->frameMargins() : QMargins();
    if (margins.top() + margins.bottom() > 0)
        return margins.top() + margins.bottom();
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) +
           2 * qMax(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
}

void CDriverConfigDlg::FitIntoScreen()
{
    const QScreen* where = screen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    const int frame = FrameHeight();
    m_fittedFrame = frame;
    const int row = m_ipList->count() > 0 ? m_ipList->sizeHintForRow(0) : fontMetrics().height();
    const int shortest = qMin(m_templateListHeight, 4 * qMax(1, row) + 2 * m_ipList->frameWidth());
    const int shrink = qBound(0, m_templateHeight + frame - area.height(), m_templateListHeight - shortest);
    m_ipList->resize(m_ipList->width(), m_templateListHeight - shrink);
    m_saveButton->move(m_saveButton->x(), m_templateSaveTop - shrink);
    // The note gives up height before it would reach Save.
    const int noteBottom = qMin(m_templateNoteBottom, m_saveButton->y() - fontMetrics().height() / 2);
    m_configNoteLabel->resize(m_configNoteLabel->width(), qMax(0, noteBottom - m_configNoteLabel->y()));
    m_waitLabel->resize(m_waitLabel->width(),
                        qMax(0, m_saveButton->y() - m_waitLabel->y() - fontMetrics().height() / 2));
    PlaceStatus();
    setFixedSize(width(), m_templateHeight - shrink);
    if (isVisible()) {
        // Back onto the screen where the larger window had been placed off
        // its edge; the frame, title bar included, is part of the window.
        const QRect outer = frameGeometry();
        const int outerHeight = height() + frame;
        const int x = qMax(area.left(), qMin(outer.left(), area.right() + 1 - outer.width()));
        const int y = qMax(area.top(), qMin(outer.top(), area.bottom() + 1 - outerHeight));
        if (x != outer.left() || y != outer.top())
            move(x, y);
    }
}

void CDriverConfigDlg::PlaceStatus()
{
    // Where the note is empty, as it mostly is, in its place; else below its text; down to Save.
    const int gap = fontMetrics().height() / 2;
    const QRect note = m_configNoteLabel->geometry();
    const int noteText = m_configNoteLabel->text().isEmpty()
                             ? 0
                             : qMin(note.height(), m_configNoteLabel->heightForWidth(note.width())) + gap;
    const int top = note.top() + noteText;
    m_statusLabel->setGeometry(note.left(), top, note.width(), qMax(0, m_saveButton->y() - gap - top));
}

void CDriverConfigDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // A window manager frames the window after the show: fitted again with the frame it gave.
    if (isVisible() && FrameHeight() != m_fittedFrame)
        FitIntoScreen();
}

void CDriverConfigDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The native window handle may not exist before the first show, so the connection is made
    // here; the flag prevents a second one on later shows.
    if (!m_followsScreen && windowHandle()) {
        m_followsScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitIntoScreen(); });
    }
    FitIntoScreen();
    // After the window has appeared, so that a box has it as its owner on screen.
    QTimer::singleShot(0, this, [this] { m_controller.OnShown(); });
}

// Ticks are told apart by id. Until StartPumpTimer has run, m_timerId is 0, which no running timer
// has, and other timers of the dialog go on to the base class.
void CDriverConfigDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CDriverConfigDlg::OnTimer()
{
    m_controller.OnTimer();
}

void CDriverConfigDlg::OnBrowseFolder()
{
    m_controller.OnBrowseClicked();
}

void CDriverConfigDlg::OnIpItemChanged(QListWidgetItem* item)
{
    // Only a change of the check mark can be a toggle; the controller tells.
    m_controller.OnIpRowCheckChanged(m_ipList->row(item), item->checkState() == Qt::Checked);
}

// Escape, the Close button, the menu entry and the title bar's close box all end up here. Nothing
// is closed yet: the controller decides, and the window goes only when CloseWindow is called.
void CDriverConfigDlg::reject()
{
    m_controller.OnCloseRequested();
}

// The menu belongs to the dialog and lives as long as it does unless the caller arranges an
// earlier deletion, as contextMenuEvent does.
QMenu* CDriverConfigDlg::CreateWindowMenu()
{
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Close"), this, &CDriverConfigDlg::reject);
    menu->addSeparator();
    QAction* about = menu->addAction(QStringLiteral("关于 ravel_tool(&A)..."), this, &CDriverConfigDlg::OnAbout);
    about->setObjectName(QStringLiteral("IDM_ABOUTBOX"));
    return menu;
}

void CDriverConfigDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = CreateWindowMenu();
    // popup() returns at once, so the menu has to outlive this function; the attribute deletes it
    // when it closes, or one would pile up for each right-click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CDriverConfigDlg::OnAbout()
{
    m_controller.OnAboutRequested();
}

// ---- WindowView -------------------------------------------------------------

std::string CDriverConfigDlg::FolderText() const
{
    return ToUtf8(m_folderEdit->text());
}

void CDriverConfigDlg::SetFolderText(const std::string& text)
{
    m_folderEdit->setText(FromUtf8(text));
}

void CDriverConfigDlg::ShowFolderProblem(const std::string& reason)
{
    m_folderEdit->setToolTip(FromUtf8(reason));
}

void CDriverConfigDlg::SetFolderPlaceholder(const std::string& text)
{
    m_folderEdit->setPlaceholderText(FromUtf8(text));
}

// Adding the first entry to an empty combo box makes it current, so the selection is cleared at
// the end. While the list is being filled, the controller can therefore receive index changes that
// no user made.
void CDriverConfigDlg::FillSeries(const std::vector<std::string>& entries)
{
    m_mcuCombo->clear();
    for (const std::string& entry : entries)
        m_mcuCombo->addItem(FromUtf8(entry));
    m_mcuCombo->setCurrentIndex(-1);
}

void CDriverConfigDlg::SelectSeries(int index)
{
    if (m_mcuCombo->currentIndex() != index)
        m_mcuCombo->setCurrentIndex(index);
}

// clear() deletes the old items, and each new one is appended to and owned by the list through its
// constructor. Setting a check state is what gives a row its check box; it also emits itemChanged,
// so the controller hears of each row as unchecked.
void CDriverConfigDlg::FillIpRows(const std::vector<std::string>& names)
{
    m_ipList->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(FromUtf8(name), m_ipList);
        item->setCheckState(Qt::Unchecked);
    }
}

// Writes only what differs, because setFlags and setCheckState emit itemChanged, which returns to
// the controller through OnIpItemChanged. Flags go first, so that signal still carries the old
// check mark. A row outside the list is ignored.
void CDriverConfigDlg::ShowIpRow(int row, bool checked, bool available)
{
    QListWidgetItem* item = m_ipList->item(row);
    if (!item)
        return;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    if (!available)
        flags = Qt::NoItemFlags;  // greyed, and the user cannot tick it
    if (item->flags() != flags)
        item->setFlags(flags);
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != state)
        item->setCheckState(state);
}

void CDriverConfigDlg::ShowSelectAll(int state)
{
    // Setting the state from code does not emit clicked, so this cannot trigger OnSelectAllClicked
    // again.
    const Qt::CheckState shown = ToCheckState(state);
    if (m_selectAllBox->checkState() != shown)
        m_selectAllBox->setCheckState(shown);
}

void CDriverConfigDlg::EnableButtons(bool save, bool generate)
{
    m_saveButton->setEnabled(save);
    m_generateButton->setEnabled(generate);
}

void CDriverConfigDlg::ShowGenerateHint(const std::string& reason)
{
    m_generateButton->setToolTip(FromUtf8(reason));
    m_generateButton->setAccessibleDescription(FromUtf8(reason));
}

void CDriverConfigDlg::ShowStatus(const std::string& text)
{
    m_statusLabel->setText(FromUtf8(text));
}

void CDriverConfigDlg::ShowConfigFile(const std::string& path, const std::string& note)
{
    const QString full = path.empty() ? QStringLiteral("none") : QDir::toNativeSeparators(FromUtf8(path));
    // The file's name stays in sight, its folder gives way; the whole path
    // is in the tool tip.
    const QFontMetrics metrics = m_configFileLabel->fontMetrics();
    const int width = m_configFileLabel->width();
    QString shown = full;
    if (metrics.horizontalAdvance(full) > width) {
        const qsizetype cut = full.lastIndexOf(QDir::separator()) + 1;
        const QString name = full.mid(cut);
        const int room = width - metrics.horizontalAdvance(name);
        shown = room > metrics.horizontalAdvance(QStringLiteral("…/"))
                    ? metrics.elidedText(full.left(cut), Qt::ElideMiddle, room) + name
                    : metrics.elidedText(name, Qt::ElideRight, width);
    }
    m_configFileLabel->setText(shown);
    m_configFileLabel->setToolTip(full);
    m_configNoteLabel->setText(FromUtf8(note));
    m_configNoteLabel->setToolTip(note.empty() ? QString() : full);
    // Out of the way of the status line, and of a screen reader, while it says nothing.
    m_configNoteLabel->setVisible(!note.empty());
    PlaceStatus();
}

void CDriverConfigDlg::StartPumpTimer(int intervalMs)
{
    // timerEvent recognises only the id stored by the latest call.
    m_timerId = startTimer(intervalMs);
}

Answer CDriverConfigDlg::Ask(const std::string& caption, const std::string& text, bool withCancel,
                             const std::string& details)
{
    // Without Cancel the box's result is the answer itself, and only this form is given the
    // details. With Cancel, the return value tells whether a choice was made and yes holds which
    // one.
    if (!withCancel)
        return AskYesNo(FromUtf8(text), this, FromUtf8(caption), FromUtf8(details)) ? Answer::Yes : Answer::No;
    bool yes = false;
    if (!AskYesNoCancel(FromUtf8(text), &yes, this, FromUtf8(caption)))
        return Answer::Cancel;
    return yes ? Answer::Yes : Answer::No;
}

Answer CDriverConfigDlg::AskGenerateOrAdopt(const std::string& caption, const std::string& text,
                                            const std::string& details, const std::string& adoptLabel)
{
    const QMessageBox::StandardButton answer =
        ::AskGenerateOrAdopt(FromUtf8(text), this, FromUtf8(caption), FromUtf8(details), FromUtf8(adoptLabel));
    return answer == QMessageBox::Yes ? Answer::Yes : answer == QMessageBox::Apply ? Answer::Adopt : Answer::No;
}

Answer CDriverConfigDlg::AskOverwriteOrReload(const std::string& caption, const std::string& text)
{
    // The leading :: is needed because this method hides the free function of the same name. Retry
    // stands for Reload, and a result other than Yes or Retry counts as No.
    const QMessageBox::StandardButton answer = ::AskOverwriteOrReload(FromUtf8(text), this, FromUtf8(caption));
    return answer == QMessageBox::Yes ? Answer::Yes : answer == QMessageBox::Retry ? Answer::Reload : Answer::No;
}

void CDriverConfigDlg::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text)
{
    switch (kind) {
    case MessageKind::Error:
        ShowErrorBox(FromUtf8(text), this, FromUtf8(caption));
        break;
    case MessageKind::Warning:
        ShowWarningBox(FromUtf8(text), this, FromUtf8(caption));
        break;
    case MessageKind::Information:
        ShowNoticeBox(FromUtf8(text), this, FromUtf8(caption));
        break;
    }
}

void CDriverConfigDlg::ShowInformationDialog(const std::string& text, unsigned int elapseMs)
{
    // Blocks until the box closes, but its nested event loop still delivers timer events, so
    // OnTimer can run meanwhile.
    ShowInfoDialog(FromUtf8(text), this, elapseMs);
}

void CDriverConfigDlg::ShowAboutBox()
{
    CAboutDlg about(this);
    about.exec();
}

std::string CDriverConfigDlg::ChooseFolder(const std::string& title, const std::string& start)
{
    return ToUtf8(::ChooseFolder(this, FromUtf8(title), FromUtf8(start)));
}

void CDriverConfigDlg::ShowWaiting(const std::string& text)
{
    const bool waiting = !text.empty();
    m_waitLabel->setText(FromUtf8(text));
    m_waitLabel->setVisible(waiting);
    m_statusLabel->setVisible(!waiting);
    if (waiting == !m_offWhileWaiting.empty())
        return;
    if (waiting) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Close stays on: it stops the wait.
        for (QWidget* control : std::initializer_list<QWidget*>{m_generateButton, m_saveButton, m_browseButton,
                                                                m_folderEdit, m_ipList, m_selectAllBox, m_mcuCombo}) {
            m_offWhileWaiting.emplace_back(control, control->isEnabled());
            control->setEnabled(false);
        }
        return;
    }
    for (const auto& [control, wasOn] : m_offWhileWaiting)
        control->setEnabled(wasOn);
    m_offWhileWaiting.clear();
    QApplication::restoreOverrideCursor();
}

void CDriverConfigDlg::PumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CDriverConfigDlg::CloseWindow()
{
    // Calls the base class directly; the override would only ask the controller again and never
    // close the window.
    QDialog::reject();
}
