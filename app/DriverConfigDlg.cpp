/*
 * Runs the main configuration dialog around one shared record, g_liveConfig. Signal handlers for
 * the buttons, the Select All box and the MCU combo box mostly just raise request flags. A timer
 * tick copies the controls into the record, carries out the raised requests in a fixed order and
 * then refreshes the buttons. IP check marks are the exception, as they change the record at once.
 * Whenever the record changes underneath the controls, they are redrawn from it with m_syncing
 * set, so that the redraw is not taken for user input. Loading must come before the controls are
 * built, since they are filled from the record.
 */
#include "app/DriverConfigDlg.h"

#include <cstring>
#include <string>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTimerEvent>

#include "app/AboutDlg.h"
#include "app/AppResources.h"
#include "app/DialogUnits.h"
#include "app/Prompts.h"
#include "generator/Diff.h"
#include "config/DriverConfig.h"
#include "config/SelectionRules.h"
#include "generator/FileBufferPool.h"
#include "generator/Generate.h"
#include "config/ConfigFile.h"
#include "platform/Platform.h"

int g_timerPending = 1;
int g_pumpBusy = 0;

namespace {

// Both overloads read bytes in the local 8-bit encoding, the reverse of the toLocal8Bit call in
// FolderFromText, so a path survives the trip from the edit to the configuration and back.
QString FromBytes(const char* text)
{
    return QString::fromLocal8Bit(text);
}

QString FromBytes(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt numbers PartiallyChecked 1 and Checked 2, the reverse of the 1 and 2 used here, so a plain
// cast would swap the two states. Any value other than 1 or 2 counts as unchecked.
Qt::CheckState ToCheckState(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int FromCheckState(Qt::CheckState state)
{
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// The Folder text as a folder: a relative text is taken against the
// configuration file's folder, the base the file's own Path value uses, so
// that enabling Generate, generating and saving all mean the same folder
// whatever the working folder is.
std::string FolderFromText(const QString& text, const std::string& configFolder)
{
    // An empty text stays empty instead of turning into the configuration file's folder. For
    // example, with the configuration in /work, "out" is joined to /work, while "/out" is returned
    // as typed.
    const QByteArray bytes = text.toLocal8Bit();
    const std::string_view typed(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (typed.empty() || IsAbsolutePath(typed))
        return std::string(typed);
    return CombinePath(configFolder, ToHostSeparators(typed));
}

// What a generation would do to both files, for the confirmation's details.
QString GenerationPreview(const DriverConfig& config)
{
    GenerationPlan plan;
    std::string error;
    // A failed plan does not block the question: the reason takes the place of the diff, and the
    // user can still answer.
    if (!PlanGeneration(config, plan, &error))
        return QStringLiteral("The changes cannot be shown: %1\n").arg(FromBytes(error));
    const std::string library = RemoveLastComponent(plan.sourcePath);
    const std::string diff = PlanDiff(plan);
    // An empty diff means that both files already match, so the text says so instead of showing an
    // empty details pane. Plan warnings follow in either case.
    QString text = diff.empty() ? QStringLiteral("%1 and %2 are already up to date: generating changes nothing.\n")
                                      .arg(FromBytes(plan.sourcePath), FromBytes(plan.headerPath))
                                : QStringLiteral("Driver library: %1\n\n%2").arg(FromBytes(library), FromBytes(diff));
    for (const std::string& warning : plan.warnings)
        text += QStringLiteral("warning: %1\n").arg(FromBytes(warning));
    return text;
}

// Resets the pump guard however a pump run ends.
struct PumpGuard {
    PumpGuard() { g_pumpBusy = 1; }
    ~PumpGuard() { g_pumpBusy = 0; }
    PumpGuard(const PumpGuard&) = delete;
    PumpGuard& operator=(const PumpGuard&) = delete;
};

}  // namespace

// Qt calls this on a user's click before it emits clicked, so the box already shows the new state
// when OnSelectAll raises its request. The stock tristate order would visit the indeterminate
// state before the checked one.
void CSelectAllBox::nextCheckState()
{
    switch (checkState()) {
    case Qt::Unchecked:
        setCheckState(Qt::Checked);
        break;
    case Qt::Checked:
        setCheckState(Qt::PartiallyChecked);
        break;
    default:
        setCheckState(Qt::Unchecked);
        break;
    }
}

// The order of the three calls matters: ClearRequests loads g_liveConfig, CreateControls builds
// and connects the widgets, and OnInitDialog fills them from the loaded record. The signals are
// already connected during filling, which is why the fill methods set m_syncing.
CDriverConfigDlg::CDriverConfigDlg(QWidget* parent)
    : QDialog(parent, FIXED_DIALOG_FLAGS)
{
    m_hIcon = AppIcon();
    ClearRequests();
    CreateControls();
    OnInitDialog();
}

CDriverConfigDlg::~CDriverConfigDlg()
{
    // The pump timer dies with this window; the next main window starts its own.
    g_timerPending = 1;
}

// Besides clearing the flags, this loads the configuration. Problems are only collected here,
// because there is no window yet to own a message box; showEvent schedules their display.
void CDriverConfigDlg::ClearRequests()
{
    m_saveRequest = 0;
    m_selectAllRequest = 0;
    m_configDirty = 0;
    m_generateRequest = 0;
    m_mcuChangeRequest = 0;
    std::string error;
    ConfigLoadReport report;
    // Asked once: the pump resolves a relative Folder text against it.
    m_configFolder = RemoveLastComponent(GetConfigFilePath());
    if (!LoadConfig(&error, 1, &report))
        m_loadError = FromBytes(error);
    m_loadNotUnderstood = !report.understood;
    // Each warning starts with its own line break, so the collected text can be put straight after
    // a heading in ShowLoadProblems.
    for (const std::string& warning : report.warnings)
        m_loadWarnings += QLatin1Char('\n') + FromBytes(warning);
}

void CDriverConfigDlg::CreateControls()
{
    setObjectName(QStringLiteral("IDD_DRIVERCONFIG_DIALOG"));
    setWindowTitle(QStringLiteral("ravel_cfg v1.00"));
    // The font has to be set before DialogUnits is built from it, since every position and size
    // below is converted through du.
    setFont(DialogFont(QStringLiteral("@等线"), 10));
    const DialogUnits du(font());
    setFixedSize(du.X(231), du.Y(321));

    // Created in the template's order, which is also the tab order.
    m_generateButton = new QPushButton(QStringLiteral("Generate configuration"), this);
    m_generateButton->setObjectName(QStringLiteral("IDOK"));
    m_generateButton->setDefault(true);
    m_generateButton->setGeometry(du.Rect(134, 62, 84, 14));

    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("IDCANCEL"));
    m_closeButton->setGeometry(du.Rect(134, 92, 84, 14));

    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QString::fromLatin1(FOLDER_EDIT_NAME));
    m_folderEdit->setGeometry(du.Rect(54, 11, 149, 14));

    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    m_browseButton->setObjectName(QStringLiteral("IDC_BROWSE"));
    m_browseButton->setGeometry(du.Rect(203, 11, 15, 14));

    m_saveButton = new QPushButton(QStringLiteral("&Save Config File"), this);
    m_saveButton->setObjectName(QStringLiteral("IDC_SAVE_CONFIG"));
    m_saveButton->setGeometry(du.Rect(134, 293, 84, 17));

    m_ipList = new QListWidget(this);
    m_ipList->setObjectName(QStringLiteral("IDC_IP_LIST"));
    m_ipList->setGeometry(du.Rect(15, 62, 108, 249));
    m_ipList->setSortingEnabled(false);
    m_ipList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ipList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ipList->setUniformItemSizes(true);

    m_selectAllBox = new CSelectAllBox(QStringLiteral("Select All"), this);
    m_selectAllBox->setObjectName(QStringLiteral("IDC_SELECT_ALL"));
    m_selectAllBox->setTristate(true);
    m_selectAllBox->setGeometry(du.Rect(174, 33, 46, 10));

    auto* mcuLabel = new QLabel(QStringLiteral("MCU Type"), this);
    mcuLabel->setGeometry(du.Rect(14, 34, 35, 8));

    m_mcuCombo = new QComboBox(this);
    m_mcuCombo->setObjectName(QStringLiteral("IDC_MCU_TYPE"));
    // The template's 75 units include the dropped-down list.
    m_mcuCombo->setGeometry(du.X(57), du.Y(32), du.X(90), du.Y(14));
    // The list height left after the closed box is divided into text rows. If 75 units came to 150
    // pixels, 14 units to 28 and the font height were 16, this would be 122 / 16, so 7 rows. The
    // inner qMax prevents a division by zero and the outer one keeps at least one row.
    m_mcuCombo->setMaxVisibleItems(qMax(1, (du.Y(75) - du.Y(14)) / qMax(1, du.fontHeight)));

    auto* folderLabel = new QLabel(QStringLiteral("Folder"), this);
    folderLabel->setGeometry(du.Rect(14, 14, 25, 8));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(du.X(59), du.Y(52), du.X(159), 2);

    auto* ipLabel = new QLabel(QStringLiteral("IP Selection"), this);
    ipLabel->setGeometry(du.Rect(14, 48, 49, 8));

    for (QLabel* label : {mcuLabel, folderLabel, ipLabel})
        label->setTextFormat(Qt::PlainText);

    setTabOrder(m_generateButton, m_closeButton);
    setTabOrder(m_closeButton, m_folderEdit);
    setTabOrder(m_folderEdit, m_browseButton);
    setTabOrder(m_browseButton, m_saveButton);
    setTabOrder(m_saveButton, m_ipList);
    setTabOrder(m_ipList, m_selectAllBox);
    setTabOrder(m_selectAllBox, m_mcuCombo);

    connect(m_generateButton, &QPushButton::clicked, this, &CDriverConfigDlg::OnGenerate);
    connect(m_closeButton, &QPushButton::clicked, this, &CDriverConfigDlg::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &CDriverConfigDlg::OnSaveConfig);
    // Connected to clicked rather than to a state change signal, because clicked is not emitted by
    // setCheckState. ShowSelectAll can therefore update the box without raising a request.
    connect(m_selectAllBox, &QCheckBox::clicked, this, &CDriverConfigDlg::OnSelectAll);
    connect(m_browseButton, &QPushButton::clicked, this, &CDriverConfigDlg::OnBrowseFolder);
    // This signal also fires when code changes the index, so the flag has to be tested here.
    connect(m_mcuCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_syncing)
            OnMcuChange();
    });
    connect(m_ipList, &QListWidget::itemChanged, this, &CDriverConfigDlg::OnIpItemChanged);
    connect(m_ipList, &QListWidget::itemDoubleClicked, this, &CDriverConfigDlg::OnIpListDblClk);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &CDriverConfigDlg::OnAbout);

    // Has to come after the Folder edit is created and named, because Register looks it up among
    // the children to turn off its own drop handling.
    m_dropTarget.Register(this);
}

void CDriverConfigDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    FillMcuCombo();
    FillIpList();
    UpdateControlsFromConfig();
    // Right from the start rather than one tick later.
    UpdateButtons();
    m_generateButton->setFocus();
}

// Adding the first entry to an empty combo box moves its index from -1 to 0 and emits the change
// signal. Without m_syncing, merely opening the window would request an MCU change.
void CDriverConfigDlg::FillMcuCombo()
{
    m_syncing = true;
    for (const std::string& parts : GetMcuPartsList())
        m_mcuCombo->addItem(FromBytes(parts));
    m_syncing = false;
}

void CDriverConfigDlg::FillIpList()
{
    m_syncing = true;
    m_ipList->clear();
    const IpEntry* table = CurrentIpTable(g_liveConfig);
    const int rows = CurrentIpRowCount(g_liveConfig);
    for (int i = 0; i < rows; ++i) {
        // Passing the list as parent appends the item and gives the list ownership, so the clear
        // call above deletes the old rows. Rows follow the table order, and the handlers rely on a
        // row number being the table index.
        auto* item = new QListWidgetItem(FromBytes(table[i].name), m_ipList);
        // Setting a state is what gives the row a check box at all; the real marks come from
        // UpdateIpChecks.
        item->setCheckState(Qt::Unchecked);
    }
    m_syncing = false;
}

// Compares the row count and then each name in order, so a table of the same length with other or
// reordered names also causes a refill.
bool CDriverConfigDlg::IpListMatchesTable() const
{
    const IpEntry* table = CurrentIpTable(g_liveConfig);
    const int rows = CurrentIpRowCount(g_liveConfig);
    if (m_ipList->count() != rows)
        return false;
    for (int i = 0; i < rows; ++i) {
        if (m_ipList->item(i)->text() != FromBytes(table[i].name))
            return false;
    }
    return true;
}

// The reverse of UpdateConfigFromControls. Called at start-up and after a handler has changed the
// record, so that the next tick does not copy outdated control values back over it.
void CDriverConfigDlg::UpdateControlsFromConfig()
{
    m_mcuIndex = g_liveConfig.mcuIndex;
    m_selectAll = SelectAllState();
    m_syncing = true;
    // An index past the end of the combo box is shown as no selection: with 3 entries, index 2 is
    // selected but index 5 becomes -1.
    if (m_mcuCombo->currentIndex() != m_mcuIndex)
        m_mcuCombo->setCurrentIndex(m_mcuIndex < m_mcuCombo->count() ? m_mcuIndex : -1);
    m_syncing = false;
    ShowSelectAll();
    // A relative text the user typed stays as typed while it names the same folder.
    if (!m_folderRefused && FolderFromText(m_folderEdit->text(), m_configFolder) != g_liveConfig.folder)
        m_folderEdit->setText(FromBytes(g_liveConfig.folder));
    UpdateIpChecks();
}

void CDriverConfigDlg::UpdateIpChecks()
{
    // A hand-edited file can give the series tables of their own: a row must
    // always show the IP it toggles.
    if (!IpListMatchesTable())
        FillIpList();
    // Set only now because FillIpList clears the flag when it finishes. Set before that call, it
    // would be off in the loop below, and each changed row would reach OnIpItemChanged as a
    // possible toggle.
    m_syncing = true;
    const IpEntry* table = CurrentIpTable(g_liveConfig);
    const int rows = CurrentIpRowCount(g_liveConfig);
    for (int i = 0; i < rows; ++i) {
        QListWidgetItem* item = m_ipList->item(i);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
        if (!table[i].available)
            flags = Qt::NoItemFlags;  // greyed, and the user cannot tick it
        // Flags and marks are written only where they differ, which avoids needless change signals
        // and repaints.
        if (item->flags() != flags)
            item->setFlags(flags);
        const Qt::CheckState state = table[i].checked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state)
            item->setCheckState(state);
    }
    m_syncing = false;
}

void CDriverConfigDlg::ShowSelectAll()
{
    const Qt::CheckState state = ToCheckState(m_selectAll);
    if (m_selectAllBox->checkState() != state)
        m_selectAllBox->setCheckState(state);
}

// Runs on each tick, before the preview and before closing, so it must be cheap and repeatable:
// with unchanged controls it leaves the record alone and requests no new comparison.
void CDriverConfigDlg::UpdateConfigFromControls()
{
    m_selectAll = FromCheckState(m_selectAllBox->checkState());
    m_mcuIndex = m_mcuCombo->currentIndex();
    if (g_liveConfig.mcuIndex != m_mcuIndex)
        m_dirtyCheckDue = true;
    g_liveConfig.mcuIndex = m_mcuIndex;

    const std::string folder = FolderFromText(m_folderEdit->text(), m_configFolder);
    // Still the text that was refused: nothing to try again.
    if (m_folderRefused && folder == m_refusedFolder)
        return;
    std::string error;
    const bool folderEdited = folder != g_liveConfig.folder;
    if (folderEdited)
        m_dirtyCheckDue = true;
    // Typing the stored folder again after a refusal makes folderEdited false, hence refused
    // false, and the lines below then lift the refusal and clear the tooltip.
    const bool refused = folderEdited && !SetConfigFolder(g_liveConfig, folder, &error);
    if (refused)
        m_refusedFolder = folder;
    if (refused == m_folderRefused)
        return;
    // A path cut to fit would name another folder: the configuration keeps
    // the last folder that fitted, and nothing is generated meanwhile.
    m_folderRefused = refused;
    m_folderEdit->setToolTip(refused ? FromBytes(error) : QString());
}

// A window can be shown more than once, so the timer starts only while g_timerPending is 1 and the
// load problems are shown only once.
void CDriverConfigDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (g_timerPending == 1) {
        g_timerPending = 0;
        m_timerId = startTimer(PUMP_INTERVAL_MS);
    }
    if ((!m_loadError.isEmpty() || !m_loadWarnings.isEmpty()) && !m_loadErrorShown) {
        m_loadErrorShown = true;
        // After the window has appeared, so the box has it as its owner on screen.
        QTimer::singleShot(0, this, [this] { ShowLoadProblems(); });
    }
}

void CDriverConfigDlg::ShowLoadProblems()
{
    const QString warnings =
        m_loadWarnings.isEmpty() ? QString() : QStringLiteral("\n\nWarnings:") + m_loadWarnings;
    // Warnings alone get a warning box. With an error, both go into a single error box, with the
    // warnings as its last part.
    if (m_loadError.isEmpty()) {
        ShowWarningBox(QStringLiteral("The configuration file was read with warnings:") + m_loadWarnings, this);
        return;
    }
    const QString afterwards =
        m_loadNotUnderstood
            ? QStringLiteral("The settings that could be read are shown. Saving writes a new file and keeps "
                             "the original beside it as a .bak copy.")
            : QStringLiteral("The settings that could be read are shown.");
    ShowErrorBox(QStringLiteral("The configuration file could not be read:\n%1\n\n%2%3")
                     .arg(m_loadError, afterwards, warnings),
                 this);
}

void CDriverConfigDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

// The request order is fixed: MCU change, save, Select All, generate. The controls are copied
// first so that each handler works on what the window shows, and the buttons are refreshed last so
// that they reflect what the handlers did.
void CDriverConfigDlg::OnTimer()
{
    // The handlers open modal boxes whose event loops keep delivering timer events. Such nested
    // ticks end here, so no handler starts inside another.
    if (g_pumpBusy == 1)
        return;
    PumpGuard guard;
    if (m_mcuChangeRequest || m_saveRequest || m_selectAllRequest || m_generateRequest)
        m_dirtyCheckDue = true;
    UpdateConfigFromControls();
    if (m_mcuChangeRequest) {
        // Each flag is lowered before its handler runs, so a request raised while the handler is
        // busy is kept for the next tick.
        m_mcuChangeRequest = 0;
        DoMcuChange();
    }
    if (m_saveRequest) {
        m_saveRequest = 0;
        DoSave();
    }
    if (m_selectAllRequest) {
        m_selectAllRequest = 0;
        DoSelectAll();
    }
    if (m_generateRequest) {
        m_generateRequest = 0;
        DoGenerate();
    }
    UpdateButtons();
}

void CDriverConfigDlg::DoMcuChange()
{
    // The tick has already copied the combo box index into the record. The new series may have
    // another IP table, so the controls are redrawn afterwards.
    SelectMcu(g_liveConfig.mcuIndex);
    UpdateControlsFromConfig();
}

void CDriverConfigDlg::DoSave()
{
    SaveAndReport(QString());
}

// Shared by the Save request and by closing, which passes afterError to say that the window stays
// open. A false result covers a lock that was not obtained, a declined overwrite and a failed
// write.
bool CDriverConfigDlg::SaveAndReport(const QString& afterError)
{
    std::string error;
    std::string notice;
    const std::string path = GetConfigFilePath();
    // Held from the check to the write, so that no other ravel_tool changes
    // the file in between.
    ConfigFileLock lock;
    if (!lock.Acquire(path, &error)) {
        ShowErrorBox(QStringLiteral("The configuration could not be saved:\n%1").arg(FromBytes(error)) + afterError,
                     this);
        return false;
    }
    if (ConfigFileChangedOnDisk(path) == 1 &&
        !AskYesNo(QStringLiteral("%1 was changed by another program. Overwrite it?").arg(FromBytes(FileNameOf(path))),
                  this, QStringLiteral("Question")))
        return false;
    if (!SaveConfig(&error, &notice)) {
        ShowErrorBox(QStringLiteral("The configuration could not be saved:\n%1").arg(FromBytes(error)) + afterError,
                     this);
        return false;
    }
    if (!notice.empty())
        ShowNoticeBox(FromBytes(notice), this);
    return true;
}

void CDriverConfigDlg::DoSelectAll()
{
    // Both 0 and 2 clear the selection. From a checked box, a click moves it to indeterminate, the
    // tick reads 2 and 0 is applied. The redraw then sets the box to what SelectAllState reports.
    ApplySelectAll(m_selectAll == 2 ? 0 : m_selectAll);
    UpdateControlsFromConfig();
}

void CDriverConfigDlg::DoGenerate()
{
    GenerateReport report;
    if (!GenerateDriver(&report)) {
        ShowErrorBox(QStringLiteral("The driver could not be created:\n%1\n\nThe driver files are unchanged.")
                         .arg(FromBytes(report.error)),
                     this);
        return;
    }
    QString warnings;
    for (const std::string& warning : report.warnings)
        warnings += QLatin1Char('\n') + FromBytes(warning);
    // A library whose regions were not all generated is no success: its
    // table, enumeration and prototypes may number the IPs differently.
    if (report.incomplete) {
        // The incomplete case returns before the success message, so the user sees just one
        // verdict on the run.
        ShowWarningBox(QStringLiteral("The driver files were written, but the driver is incomplete:") + warnings,
                       this);
        return;
    }
    ShowInfoDialog(QStringLiteral("Create driver successfully!"), this, 1000);
    if (!warnings.isEmpty())
        ShowWarningBox(QStringLiteral("The driver was created with warnings:") + warnings, this);
}

void CDriverConfigDlg::UpdateButtons()
{
    // With a tick every 50 ms, 20 ticks make one second. A counter at 19 becomes 20 here and
    // triggers the comparison, after which counting restarts from 0. A raised m_dirtyCheckDue does
    // not wait for the count.
    if (m_dirtyCheckDue || ++m_ticksSinceDirtyCheck >= DIRTY_RECHECK_TICKS) {
        m_configDirty = IsConfigDirty();
        m_dirtyCheckDue = false;
        m_ticksSinceDirtyCheck = 0;
    }
    m_saveButton->setEnabled(m_configDirty != 0);
    // Unlike the dirty state, this is worked out on every call. A refused folder disables the
    // button because the record still holds the previous folder, not the one on screen.
    m_generateButton->setEnabled(!m_folderRefused && CanGenerate() != 0);
}

void CDriverConfigDlg::OnGenerate()
{
    // The preview shows what the next tick will generate from these controls.
    UpdateConfigFromControls();
    const QString details = GenerationPreview(g_liveConfig);
    // The question is asked outside the pump, so ticks go on while it is open. The request is
    // raised only after a yes, and the next tick does the generating.
    if (AskYesNo(QStringLiteral("Sure to create driver?"), this, QStringLiteral("Question"), details))
        m_generateRequest = 1;
}

void CDriverConfigDlg::OnSaveConfig()
{
    m_saveRequest = 1;
}

void CDriverConfigDlg::OnSelectAll()
{
    m_selectAllRequest = 1;
}

void CDriverConfigDlg::OnMcuChange()
{
    m_mcuChangeRequest = 1;
}

void CDriverConfigDlg::OnBrowseFolder()
{
    // A relative text is resolved first, so the chooser opens in the folder the text stands for.
    // Only the edit is changed below; the next tick carries the new text into the record.
    const std::string start = FolderFromText(m_folderEdit->text(), m_configFolder);
    const QString chosen = ChooseFolder(this, QStringLiteral("Select Path"), FromBytes(start));
    if (chosen.isEmpty())
        return;
    SetFolderText(this, FOLDER_EDIT_NAME, WithTrailingSeparator(chosen));
}

// The view has already changed the mark when this runs, so the mark is compared with the record.
// If the record has 0 and the row now shows a tick, they differ and the row is toggled; if they
// agree, the signal came from something else.
void CDriverConfigDlg::OnIpItemChanged(QListWidgetItem* item)
{
    if (m_syncing)
        return;
    const int row = m_ipList->row(item);
    const IpEntry* table = CurrentIpTable(g_liveConfig);
    if (!table || row < 0 || row >= CurrentIpRowCount(g_liveConfig))
        return;
    // Only a change of the check mark is a toggle; other item changes are not.
    const bool shown = item->checkState() == Qt::Checked;
    if (shown != (table[row].checked != 0))
        ToggleIpRow(row);
}

void CDriverConfigDlg::OnIpListDblClk()
{
    // With no current row this passes -1, which the range check in ToggleIpRow turns away.
    ToggleIpRow(m_ipList->currentRow());
}

void CDriverConfigDlg::ToggleIpRow(int row)
{
    m_dirtyCheckDue = true;
    // Taken from the box first so that, when nothing is toggled, the ShowSelectAll call at the end
    // leaves the box as it is.
    m_selectAll = FromCheckState(m_selectAllBox->checkState());
    IpEntry* table = CurrentIpTable(g_liveConfig);
    if (table && row >= 0 && row < CurrentIpRowCount(g_liveConfig) && row < m_ipList->count()) {
        IpEntry& entry = table[row];
        if (entry.available) {
            ToggleIp(row, entry.checked ? 0 : 1);
            m_selectAll = SelectAllState();
        }
        m_syncing = true;
        // Read back from the record after ToggleIp instead of assuming the requested value, so the
        // row shows what is really stored. For an unavailable IP this restores the stored mark.
        m_ipList->item(row)->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
        m_syncing = false;
    }
    ShowSelectAll();
}

// Escape, the Close button, the menu entry and the title bar's close button all arrive here,
// because QDialog routes its close event through reject. If ConfirmClose says no, the dialog stays
// visible.
void CDriverConfigDlg::reject()
{
    OnCancel();
}

void CDriverConfigDlg::OnCancel()
{
    if (ConfirmClose())
        QDialog::reject();
}

bool CDriverConfigDlg::ConfirmClose()
{
    // Judged afresh: an edit made since the last tick counts too.
    UpdateConfigFromControls();
    m_configDirty = IsConfigDirty();
    if (m_configDirty) {
        bool save = false;
        // Cancel keeps the window open, No closes without saving, and Yes closes only if the save
        // succeeds, so a failed save does not lose the edits.
        if (!AskYesNoCancel(QStringLiteral("Option has changed, save it before close?"), &save, this,
                            QStringLiteral("Question")))
            return false;
        if (save && !SaveAndReport(QStringLiteral("\n\nThe window stays open.")))
            return false;
    }
    // Reached only when the window is really going to close; on the early returns above, the
    // buffers are kept for further work.
    ReleaseFileBuffers();
    return true;
}

// The menu is a child of the dialog, so unless the caller arranges otherwise it lives as long as
// the window. contextMenuEvent has it deleted on closing, or each right click would leave another
// menu behind.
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CDriverConfigDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}
