// The "Spot Database" tab of the configuration window: the spot parameters, the database file,
// its size control and the web server.
#include "config/ui/Config.h"

#include "common/DesktopShell.h"
#include "common/UserMessages.h"
#include "config/ConfigurationStore.h"
#include "config/ParameterSet.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "app/Session.h"
#include "spots/SpotMaintenance.h"
#include "spots/SpotStore.h"
#include "spots/SpotStoreTexts.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyburn {

// Builds the frames from top to bottom. Each box is filled from its parameter before its
// textChanged is connected, so building the tab writes nothing back; after that every edit goes
// straight into m_parameters as text, with no Apply step. The pathname, the Open button, the prune
// date and the size frame are kept as members because the slots below read or change them later,
// while the other boxes are reached only through their own lambdas.
QWidget* Config::buildDatabaseTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* controls = new QGroupBox(QStringLiteral("Controls"), page);
    controls->setObjectName(QStringLiteral("ControlsFrame"));
    auto* controlsForm = new QFormLayout(controls);
    // The limit stays text all the way: the box shows the parameter's string and the lambda stores
    // the new string unconverted. A half-typed or emptied box is therefore stored as it stands,
    // and whoever reads the parameter has to cope with that.
    QLineEdit* age = addNumericEdit(QStringLiteral("SpotAgeConstraint"), m_parameters.spotAgeConstraint,
                                    QStringLiteral("incoming spots bearing times older than this will be discarded"),
                                    true);
    connect(age, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.spotAgeConstraint = text; });
    controlsForm->addRow(QStringLiteral("Maximum age of valid incoming spots (minutes) "), age);
    QLineEdit* range = addNumericEdit(QStringLiteral("FreqFilterRange"), m_parameters.freqFilterRange, QString(), true);
    connect(range, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.freqFilterRange = text; });
    controlsForm->addRow(QStringLiteral("Frequency filter range (kHz)"), range);
    layout->addWidget(controls);

    auto* combination = new QGroupBox(QStringLiteral("Combination Criteria"), page);
    combination->setObjectName(QStringLiteral("CombinationCriteriaFrame"));
    auto* combinationForm = new QFormLayout(combination);
    // One sentence serves both boxes: %1 becomes "time" for the first and "frequency" for the
    // second.
    const QString separate = QStringLiteral("spots of the same DX station separated by this much %1 will be considered "
                                            "separate appearances and not combined into a single entry");
    QLineEdit* time = addNumericEdit(QStringLiteral("SpotCombinationTimeConstraint"),
                                     m_parameters.spotCombinationTimeConstraint, separate.arg(QStringLiteral("time")), true);
    connect(time, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.spotCombinationTimeConstraint = text; });
    combinationForm->addRow(QStringLiteral("Maximum separation in  time (minutes)"), time);
    QLineEdit* frequency =
        addNumericEdit(QStringLiteral("SpotCombinationFreqConstraint"), m_parameters.spotCombinationFreqConstraint,
                       separate.arg(QStringLiteral("frequency")), true);
    connect(frequency, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.spotCombinationFreqConstraint = text; });
    combinationForm->addRow(QStringLiteral("Maximum separation in  frequency (kHz)"), frequency);
    layout->addWidget(combination);

    auto* file = new QGroupBox(QStringLiteral("Spot Database File"), page);
    file->setObjectName(QStringLiteral("SpotDatabaseFileFrame"));
    auto* fileLayout = new QHBoxLayout(file);
    m_pathname = addLineEdit(QStringLiteral("SpotDatabasePathname"), m_parameters.spotDatabasePathname, QString());
    QPushButton* select = addButton(QStringLiteral("SpotDatabaseSelectCmd"), QStringLiteral("Select"),
                                    QStringLiteral("click to select the database pathname"));
    // The caption "Open" is only a start value; updateOpenCreateButton replaces it a few lines
    // down according to the pathname.
    m_openButton = addButton(QStringLiteral("SpotDatabaseOpenCmd"), QStringLiteral("Open"), QString());
    fileLayout->addWidget(new QLabel(QStringLiteral("Pathname"), file));
    fileLayout->addWidget(m_pathname, 1);
    fileLayout->addWidget(select);
    fileLayout->addWidget(m_openButton);
    // This has to come after both m_pathname and m_openButton are set, since it reads the one and
    // changes the other. The pathname's textChanged is connected only afterwards, so the initial
    // text does not cause a save.
    updateOpenCreateButton();
    connect(m_pathname, &QLineEdit::textChanged, this, &Config::onPathnameChanged);
    connect(select, &QPushButton::clicked, this, &Config::selectSpotDatabase);
    connect(m_openButton, &QPushButton::clicked, this, &Config::openOrCreateSpotDatabase);
    layout->addWidget(file);

    m_sizeFrame = new QGroupBox(m_session.maintenance().sizeCaption(), page);
    m_sizeFrame->setObjectName(QStringLiteral("SizeLimitFrame"));
    // The frame's title carries the database size and is kept current from two sides: the
    // maintenance sends a finished caption, the spot store sends a bare count that is turned into
    // one. The size frame is the receiver of both connections, so they end with it.
    connect(&m_session.maintenance(), &SpotMaintenance::sizeCaptionUpdated, m_sizeFrame, &QGroupBox::setTitle);
    // Recording changes the count too, and an open of another file.
    connect(&m_session.spotStore(), &SpotStore::entryCountChanged, m_sizeFrame,
            [this](qint64 count) { m_sizeFrame->setTitle(spotDatabaseSizeCaption(count)); });
    auto* sizeLayout = new QHBoxLayout(m_sizeFrame);
    // A free text box, unlike the numeric ones: the date is not checked here but handed on as
    // typed when Prune is clicked.
    m_pruneDate = addLineEdit(QStringLiteral("PruneDate"), QString(),
                              QStringLiteral("entries with LastTimes older than this date will be deleted if you click Prune"));
    QPushButton* pruneButton =
        addButton(QStringLiteral("PruneCmd"), QStringLiteral("Prune"), QStringLiteral("click to prune the database"));
    QPushButton* clearButton = addButton(QStringLiteral("ClearDatabaseCmd"), QStringLiteral("Clear"),
                                         QStringLiteral("click to clear the database"));
    connect(pruneButton, &QPushButton::clicked, this, &Config::prune);
    connect(clearButton, &QPushButton::clicked, this, &Config::clearDatabase);
    sizeLayout->addWidget(new QLabel(QStringLiteral("Prune retention date"), m_sizeFrame));
    sizeLayout->addWidget(m_pruneDate, 1);
    sizeLayout->addWidget(pruneButton);
    sizeLayout->addWidget(clearButton);
    layout->addWidget(m_sizeFrame);

    auto* web = new QGroupBox(QStringLiteral("Web Server"), page);
    web->setObjectName(QStringLiteral("WebServerFrame"));
    auto* webForm = new QFormLayout(web);
    // Edits to the three web boxes only change the parameters. Nothing in this tab tells the
    // server about them; that is left to the Restart button.
    QLineEdit* port = addNumericEdit(QStringLiteral("WebServerPort"), m_parameters.webServerPort, QString(), false);
    connect(port, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.webServerPort = text; });
    webForm->addRow(QStringLiteral("Port"), port);
    QLineEdit* count = addNumericEdit(QStringLiteral("WebSpotCount"), m_parameters.webSpotCount,
                                      QStringLiteral("number of spots shown on generated web page"), false);
    connect(count, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.webSpotCount = text; });
    webForm->addRow(QStringLiteral("Spots per page"), count);
    QLineEdit* refresh = addNumericEdit(QStringLiteral("WebRefreshInterval"), m_parameters.webRefreshInterval,
                                        QStringLiteral("number of seconds between web page updates"), false);
    connect(refresh, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.webRefreshInterval = text; });
    webForm->addRow(QStringLiteral("Refresh interval (seconds)"), refresh);
    QPushButton* restart =
        addButton(QStringLiteral("RestartWebCmd"), QStringLiteral("Restart"), QStringLiteral("restart the web server"));
    // The click is passed on as the window's own signal, so the tab needs no access to the web
    // server.
    connect(restart, &QPushButton::clicked, this, &Config::webRestartRequested);
    webForm->addRow(restart);
    layout->addWidget(web);

    QPushButton* help = addButton(QStringLiteral("ConfigDatabaseHelpCmd"), QStringLiteral("Help"),
                                  QStringLiteral("display online help"));
    connect(help, &QPushButton::clicked, this,
            [this] { m_session.desktop().invokeHelp(QStringLiteral("ConfigurationDatabase.htm")); });
    layout->addWidget(help, 0, Qt::AlignRight);
    return page;
}

// Caption and explanation both follow from the pathname now in the box, so this must run again
// whenever the text changes and after each attempt to create or open, when the same text may call
// for another caption.
void Config::updateOpenCreateButton()
{
    const DatabaseButtonText text = spotDatabaseButtonText(m_pathname->text());
    m_openButton->setText(text.caption);
    explain(m_openButton, text.explanation);
    // The tooltip is cleared after explain has run, so that with tooltips switched off the button
    // has none, whatever explain has set. Swapping the two steps could bring it back.
    if (!m_parameters.showTooltips)
        m_openButton->setToolTip(QString());
}

// Runs for each keystroke and also when selectSpotDatabase sets the text, because textChanged
// reports both. It records the name only; no file is opened or created until
// openOrCreateSpotDatabase is called.
void Config::onPathnameChanged(const QString& text)
{
    m_parameters.spotDatabasePathname = text;
    // The save takes no argument, so the parameter has to hold the new name before this call.
    m_session.configuration().saveSpotDatabasePathname();
    m_parameters.notifyChanged(); // the main caption names the file
    updateOpenCreateButton();
    m_openButton->setEnabled(true);
}

void Config::selectSpotDatabase()
{
    if (m_dialogBusy)
        return;
    // The flag is up only while the dialog is open. A modal dialog runs its own event loop, so
    // another request can arrive meanwhile, and the check above turns it away. chooseFont uses the
    // same flag, so the two choosers exclude each other as well.
    m_dialogBusy = true;
    SettingsStore& store = m_session.settings();
    const QString folder = store.get(settings::spotDatabaseDirectory(m_session.folders().home));
    const QString chosen = m_dialogs.chooseSpotDatabase(this, folder);
    m_dialogBusy = false;
    // On a cancel the pathname, the remembered folder and the open database all stay as they were.
    if (chosen.isEmpty())
        return;
    // If the name differs from the one shown, this fires onPathnameChanged at once, so the
    // parameter is stored before the file is opened below. Choosing the same name again fires
    // nothing, but the database is still reopened.
    m_pathname->setText(chosen);
    // Only the folder is remembered, as the start of the next choice: for "/data/spots.db" that is
    // "/data".
    store.save(settings::spotDatabaseDirectory(m_session.folders().home), QFileInfo(chosen).absolutePath());
    openOrCreateSpotDatabase();
}

// Serves the button and the file choice alike and takes the name from the box. A missing file is
// created first, then both cases go through the same close and open.
void Config::openOrCreateSpotDatabase()
{
    const QString pathname = m_pathname->text();
    SpotStore& store = m_session.spotStore();
    // An existing file skips the creation, as the second operand is then not evaluated. If
    // creating fails, the method returns before closeSpotDatabase, so a mistyped name does not
    // close the database in use.
    if (!QFileInfo::exists(pathname) && !store.createSpotDatabase(pathname)) {
        m_messages.showMessage(QStringLiteral("unable to create spot database: ") + pathname);
        updateOpenCreateButton();
        return;
    }
    store.closeSpotDatabase();
    store.openSpotdatabase(pathname);
    if (!store.isSpotDatabaseOpen())
        m_messages.showMessage(QStringLiteral("unable to open spot database: ") + pathname);
    // From here on success and failure take the same path: after a failed open the old database is
    // already closed, so the title, the button and the listeners need refreshing just as much.
    m_sizeFrame->setTitle(m_session.maintenance().sizeCaption());
    updateOpenCreateButton();
    m_parameters.notifyChanged();
}

void Config::prune()
{
    // The maintenance tells the operator about an unreadable date itself.
    m_session.maintenance().prune(m_pruneDate->text());
}

// The operator is asked first, and No leaves the database untouched. Prune has no such question
// and acts on the click.
void Config::clearDatabase()
{
    if (m_dialogs.confirm(this, QStringLiteral("Clear the Spot Database?")))
        m_session.maintenance().clearDatabase();
}

} // namespace tallyburn
