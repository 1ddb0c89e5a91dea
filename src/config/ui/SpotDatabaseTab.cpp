/*
 * Builds the page for spot limits, combination rules, the database file, pruning and the web
 * server, and carries out the file and maintenance actions behind its buttons. Number boxes write
 * their parsed text into the shared parameters at each change. The pathname box is the source for
 * opening: choosing a file fills the box, and the open step reads it from there. The size caption
 * follows signals from both the maintenance and the spot store, with counts gathered during a
 * publishing pass so that the title changes once.
 */
#include "config/ui/SpotDatabaseTab.h"

#include "common/UserMessages.h"
#include "config/ConfigurationStore.h"
#include "config/ParameterSet.h"
#include "config/SettingValues.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "knowledge/log/LogDatabaseModule.h"
#include "spots/SpotMaintenance.h"
#include "spots/SpotStore.h"
#include "spots/SpotStoreTexts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// The hourglass over the configuration window while the database works.
class BusyPointer {
public:
    // The cursor is set for the lifetime of this object, so the scope that holds it decides when
    // the pointer returns to normal, early returns included.
    explicit BusyPointer(QWidget* window) : m_window(window) { m_window->setCursor(Qt::WaitCursor); }
    ~BusyPointer()
    {
        // The guarded pointer turns null if the window is destroyed while the work runs, and then
        // there is no cursor left to restore.
        if (m_window)
            m_window->unsetCursor();
    }
    // A copy would restore the cursor when the first of the two objects ended, while work might
    // still be going on.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

// Each control is filled from its current value before its change handler is connected. The
// pathname box, the Open button, the size frame and the prune widgets are kept as members because
// later methods read or update them.
SpotDatabaseTab::SpotDatabaseTab(const Services& services, UserMessages& messages, ConfigDialogs& dialogs,
                                 QWidget* parent)
    : ConfigurationTab(parent), m_services(services), m_parameters(services.parameters), m_messages(messages),
      m_dialogs(dialogs)
{
    auto* layout = new QVBoxLayout(this);

    auto* controls = new QGroupBox(QStringLiteral("Controls"), this);
    controls->setObjectName(QStringLiteral("controlsFrame"));
    auto* controlsForm = new QFormLayout(controls);
    using settingvalues::Fraction;
    using settingvalues::numberText;
    using settingvalues::parseLimit;
    QLineEdit* age =
        addNumericEdit(QStringLiteral("spotAgeConstraintEdit"), numberText(m_parameters.spotAgeConstraint),
                       QStringLiteral("incoming spots bearing times older than this will be discarded"),
                       Backspace::Accepted);
    // Runs at every change of the text, not just when editing ends, so half-typed numbers reach
    // the parameter as well. The age asks for truncated fractions, while the two combination
    // limits below ask for rounded ones; keep the modes apart when sharing code.
    connect(age, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_parameters.spotAgeConstraint = parseLimit(text, m_services.locale, Fraction::Truncated);
    });
    controlsForm->addRow(QStringLiteral("Maximum age of valid incoming spots (minutes) "), age);
    QLineEdit* range = addNumericEdit(QStringLiteral("freqFilterRangeEdit"),
                                      settingvalues::decimalText(m_parameters.freqFilterRange), QString(),
                                      Backspace::Accepted);
    // The range is the one setting here that goes through the decimal helpers for both display and
    // parsing. The two must stay paired so that a shown value reads back the same way.
    connect(range, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_parameters.freqFilterRange = settingvalues::parseDecimal(text);
    });
    controlsForm->addRow(QStringLiteral("Frequency filter range (kHz)"), range);
    layout->addWidget(controls);

    auto* combination = new QGroupBox(QStringLiteral("Combination Criteria"), this);
    combination->setObjectName(QStringLiteral("combinationCriteriaFrame"));
    auto* combinationForm = new QFormLayout(combination);
    // The placeholder is filled twice, with "time" and with "frequency", to give the two boxes
    // matching explanations.
    const QString separate =
        QStringLiteral("spots of the same DX station separated by this much %1 will be considered "
                       "separate appearances and not combined into a single entry");
    QLineEdit* time = addNumericEdit(QStringLiteral("spotCombinationTimeConstraintEdit"),
                                     numberText(m_parameters.spotCombinationTimeConstraint),
                                     separate.arg(QStringLiteral("time")), Backspace::Accepted);
    connect(time, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_parameters.spotCombinationTimeConstraint = parseLimit(text, m_services.locale, Fraction::Rounded);
    });
    combinationForm->addRow(QStringLiteral("Maximum separation in  time (minutes)"), time);
    QLineEdit* frequency = addNumericEdit(QStringLiteral("spotCombinationFreqConstraintEdit"),
                                          numberText(m_parameters.spotCombinationFreqConstraint),
                                          separate.arg(QStringLiteral("frequency")), Backspace::Accepted);
    connect(frequency, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_parameters.spotCombinationFreqConstraint = parseLimit(text, m_services.locale, Fraction::Rounded);
    });
    combinationForm->addRow(QStringLiteral("Maximum separation in  frequency (kHz)"), frequency);
    layout->addWidget(combination);

    auto* awards = new QGroupBox(QStringLiteral("Award Checking"), this);
    awards->setObjectName(QStringLiteral("awardCheckingFrame"));
    auto* awardsLayout = new QVBoxLayout(awards);
    auto* digital =
        new QCheckBox(QStringLiteral("Digital DXCC: count MFSK (FT8, FT4, ...) and PSK as RTTY"), awards);
    digital->setObjectName(QStringLiteral("digitalDxccCheck"));
    digital->setChecked(m_services.log.digitalDxcc());
    digital->setToolTip(QStringLiteral(
        "when checked, new MFSK and PSK spots show the log's RTTY progress and the RTTY award, "
        "as the Digital DXCC award counts every data mode; a log written by --import-adif "
        "counts its FT8, PSK and other data QSOs as RTTY from its next import"));
    // This switch is held by the log module rather than the parameters. Connecting after
    // setChecked keeps the tab's construction from calling setDigitalDxcc.
    connect(digital, &QCheckBox::toggled, this,
            [this](bool checked) { m_services.log.setDigitalDxcc(checked); });
    awardsLayout->addWidget(digital);
    layout->addWidget(awards);

    auto* file = new QGroupBox(QStringLiteral("Spot Database File"), this);
    file->setObjectName(QStringLiteral("spotDatabaseFileFrame"));
    auto* fileLayout = new QHBoxLayout(file);
    m_pathname =
        addLineEdit(QStringLiteral("spotDatabasePathnameEdit"), m_parameters.spotDatabasePathname, QString());
    QPushButton* select = addButton(QStringLiteral("spotDatabaseSelectButton"), QStringLiteral("Select"),
                                    QStringLiteral("click to select the database pathname"));
    m_openButton = addButton(QStringLiteral("spotDatabaseOpenButton"), QStringLiteral("Open"), QString());
    fileLayout->addWidget(new QLabel(QStringLiteral("Pathname"), file));
    fileLayout->addWidget(m_pathname, 1);
    fileLayout->addWidget(select);
    fileLayout->addWidget(m_openButton);
    // Needs both the pathname box and the button to exist, since it derives the button's text from
    // the box.
    updateOpenCreateButton();
    // The file in the box is the one open: the button has nothing to do until the box changes.
    m_openButton->setEnabled(!m_services.spotStore.isSpotDatabaseOpen());
    // Connected once the box is filled and the button's state is set. Earlier, the initial text
    // could have saved the pathname again and enabled the button.
    connect(m_pathname, &QLineEdit::textChanged, this, &SpotDatabaseTab::onPathnameChanged);
    connect(select, &QPushButton::clicked, this, &SpotDatabaseTab::selectSpotDatabase);
    connect(m_openButton, &QPushButton::clicked, this, &SpotDatabaseTab::openOrCreateSpotDatabase);
    layout->addWidget(file);

    m_sizeFrame = new QGroupBox(m_services.maintenance.sizeCaption(), this);
    m_sizeFrame->setObjectName(QStringLiteral("sizeLimitFrame"));
    connect(&m_services.maintenance, &SpotMaintenance::sizeCaptionUpdated, m_sizeFrame, &QGroupBox::setTitle);
    // Recording changes the count too, and an open of another file. A drain pass announces
    // each entry; the caption takes the pass's last count once, when the pass is over.
    connect(&m_services.spotStore, &SpotStore::noticesAboutToBePublished, m_sizeFrame,
            [this] { m_countInPass.emplace(-1); });
    // Within a pass each count overwrites the one before: 101, 102, 103 leaves 103 for the end.
    // Outside a pass the optional is empty and the title changes at once.
    connect(&m_services.spotStore, &SpotStore::entryCountChanged, m_sizeFrame, [this](qint64 count) {
        if (m_countInPass)
            *m_countInPass = count;
        else
            m_sizeFrame->setTitle(spotDatabaseSizeCaption(count));
    });
    connect(&m_services.spotStore, &SpotStore::noticesPublished, m_sizeFrame, [this] {
        // Emptying the optional here ends the pass, so the next count outside one goes straight to
        // the title. A pass without any count still holds -1 and leaves the caption alone, while a
        // count of 0 is shown.
        const std::optional<qint64> count = std::exchange(m_countInPass, std::nullopt);
        if (count && *count >= 0)
            m_sizeFrame->setTitle(spotDatabaseSizeCaption(*count));
    });
    auto* sizeLayout = new QVBoxLayout(m_sizeFrame);
    // Starts empty and is not stored in the parameters; the text is read when Prune is clicked.
    m_pruneDate = addLineEdit(
        QStringLiteral("pruneDateEdit"), QString(),
        QStringLiteral("entries with LastTimes older than this date will be deleted if you click Prune"));
    QPushButton* pruneButton = addButton(QStringLiteral("pruneButton"), QStringLiteral("Prune"),
                                         QStringLiteral("click to prune the database"));
    QPushButton* clearButton = addButton(QStringLiteral("clearDatabaseButton"), QStringLiteral("Clear"),
                                         QStringLiteral("click to clear the database"));
    connect(pruneButton, &QPushButton::clicked, this, &SpotDatabaseTab::prune);
    connect(clearButton, &QPushButton::clicked, this, &SpotDatabaseTab::clearDatabase);
    auto* pruneRow = new QHBoxLayout;
    pruneRow->addWidget(new QLabel(QStringLiteral("Prune retention date"), m_sizeFrame));
    pruneRow->addWidget(m_pruneDate, 1);
    pruneRow->addWidget(pruneButton);
    pruneRow->addWidget(clearButton);
    sizeLayout->addLayout(pruneRow);
    // What the last Prune did: the size caption alone does not say a click was taken.
    m_pruneResult = new QLabel(m_sizeFrame);
    m_pruneResult->setObjectName(QStringLiteral("pruneResultLabel"));
    sizeLayout->addWidget(m_pruneResult);
    layout->addWidget(m_sizeFrame);

    auto* web = new QGroupBox(QStringLiteral("Web Server"), this);
    web->setObjectName(QStringLiteral("webServerFrame"));
    auto* webForm = new QFormLayout(web);
    using settingvalues::parseDigits;
    QLineEdit* port = addNumericEdit(QStringLiteral("webServerPortEdit"),
                                     numberText(m_parameters.webServerPort), QString(), Backspace::Discarded);
    // Editing the port changes the parameter alone and does not restart anything. The three web
    // boxes use parseDigits, which takes no locale, unlike the limits above.
    connect(port, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.webServerPort = parseDigits(text); });
    webForm->addRow(QStringLiteral("Port"), port);
    m_webStatus = new QLabel(web);
    m_webStatus->setObjectName(QStringLiteral("webServerStatusLabel"));
    m_webStatus->setWordWrap(true);
    webForm->addRow(m_webStatus);
    QLineEdit* count =
        addNumericEdit(QStringLiteral("webSpotCountEdit"), numberText(m_parameters.webSpotCount),
                       QStringLiteral("number of spots shown on generated web page"), Backspace::Discarded);
    connect(count, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.webSpotCount = parseDigits(text); });
    webForm->addRow(QStringLiteral("Spots per page"), count);
    QLineEdit* refresh =
        addNumericEdit(QStringLiteral("webRefreshIntervalEdit"), numberText(m_parameters.webRefreshInterval),
                       QStringLiteral("number of seconds between web page updates"), Backspace::Discarded);
    connect(refresh, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.webRefreshInterval = parseDigits(text); });
    webForm->addRow(QStringLiteral("Refresh interval (seconds)"), refresh);
    QPushButton* restart = addButton(QStringLiteral("restartWebButton"), QStringLiteral("Restart"),
                                     QStringLiteral("restart the web server"));
    // The click is passed on as the tab's own signal; the tab does not handle the server itself.
    // Status text comes back through showWebServerStatus.
    connect(restart, &QPushButton::clicked, this, &SpotDatabaseTab::webRestartRequested);
    webForm->addRow(restart);
    layout->addWidget(web);

    layout->addWidget(addHelpButton(QStringLiteral("databaseHelpButton"), m_services.desktop,
                                    QStringLiteral("ConfigurationDatabase.htm")),
                      0, Qt::AlignRight);
    layout->addStretch(1);
}

void SpotDatabaseTab::showWebServerStatus(const QString& text)
{
    m_webStatus->setText(text);
}

// Called when the path changes and again after an open or create attempt, because the path then
// stays the same while the file behind it may have come into being.
void SpotDatabaseTab::updateOpenCreateButton()
{
    const DatabaseButtonText text = spotDatabaseButtonText(m_pathname->text());
    m_openButton->setText(text.caption);
    m_openButton->setToolTip(text.explanation);
}

// Handles typing as well as a path set by selectSpotDatabase. It records the new path and readies
// the button, but leaves the open database untouched until openOrCreateSpotDatabase runs.
void SpotDatabaseTab::onPathnameChanged(const QString& text)
{
    m_parameters.spotDatabasePathname = text;
    // The save call takes no path, so the parameter has to be assigned before it.
    m_services.configuration.saveSpotDatabasePathname();
    m_parameters.notifyChanged(); // the main caption names the file
    updateOpenCreateButton();
    // Any edit enables the button, even one that brings back the path of the file already open;
    // clicking then reopens that file.
    m_openButton->setEnabled(true);
}

// Lets the operator pick a file, remembers its folder for the next choice and opens it without a
// further click.
void SpotDatabaseTab::selectSpotDatabase()
{
    SettingsStore& store = m_services.settings;
    const QString folder = store.get(settings::spotDatabaseDirectory(m_services.home));
    const QString chosen = m_dialogs.chooseSpotDatabase(window(), folder);
    // Cancelling leaves the box, the remembered folder and the open database as they were.
    if (chosen.isEmpty())
        return;
    // The box must be set first, because openOrCreateSpotDatabase takes its path from there.
    // Choosing the path already shown emits no textChanged, so nothing is saved again, yet the
    // file is still reopened.
    m_pathname->setText(chosen);
    // The folder alone is kept: choosing "/data/spots/my.db" stores "/data/spots". It is saved
    // before the open, so it is remembered even if the open fails.
    store.save(settings::spotDatabaseDirectory(m_services.home), QFileInfo(chosen).absolutePath());
    openOrCreateSpotDatabase();
}

// Creates the file if it is missing, then switches the store over to it. The store's own open
// state, not a return value, decides whether the switch succeeded.
void SpotDatabaseTab::openOrCreateSpotDatabase()
{
    const QString pathname = m_pathname->text();
    SpotStore& store = m_services.spotStore;
    // An existing file skips creation, as the second test runs only when the first finds nothing.
    // If creation fails, the method returns before the close, so the database in use stays open.
    if (!QFileInfo::exists(pathname) && !store.createSpotDatabase(pathname)) {
        m_messages.showMessage(QStringLiteral("unable to create spot database: ") + pathname);
        updateOpenCreateButton();
        return;
    }
    // The current database is closed before the new one is opened. From here on a failure leaves
    // no database open instead of going back to the former one.
    store.closeSpotDatabase();
    store.openSpotdatabase(pathname);
    if (!store.isSpotDatabaseOpen())
        m_messages.showMessage(QStringLiteral("unable to open spot database: ") + pathname);
    // Set on failure as well, so the frame does not go on showing the size of the closed file.
    m_sizeFrame->setTitle(m_services.maintenance.sizeCaption());
    updateOpenCreateButton();
    // After a failed open the button stays enabled, so the operator can try the same path again.
    m_openButton->setEnabled(!store.isSpotDatabaseOpen());
    // Comes last, so that listeners see the final open or closed state.
    m_parameters.notifyChanged();
}

// Clears the earlier result first, so a prune that does not finish cannot leave an old count on
// display.
void SpotDatabaseTab::prune()
{
    m_pruneResult->clear();
    // Declared outside the inner block so that it outlives the busy pointer: the cursor is back to
    // normal before the result is shown.
    MaintenanceResult result;
    {
        const BusyPointer busy(window());
        // The maintenance tells the operator about an unreadable date itself.
        result = m_services.maintenance.prune(m_pruneDate->text());
    }
    // An unfinished prune leaves the label empty. A finished one reports its count even when
    // nothing matched: 0 gives "0 entries removed", 1 takes the singular text.
    if (result.done())
        m_pruneResult->setText(result.entries == 1
                                   ? QStringLiteral("1 entry removed")
                                   : QStringLiteral("%1 entries removed").arg(result.entries));
}

// Asks before touching anything, so declining also keeps the last prune result on display. The
// caption is not set here; it follows the signals connected in the constructor.
void SpotDatabaseTab::clearDatabase()
{
    if (!m_dialogs.confirm(window(), QStringLiteral("Clear the Spot Database?")))
        return;
    m_pruneResult->clear();
    // Created after the question, so the wait cursor does not cover the dialog, and held until the
    // method returns.
    const BusyPointer busy(window());
    m_services.maintenance.clearDatabase();
}

} // namespace tallyburn
