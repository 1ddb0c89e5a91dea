/*
 * Builds the tabbed configuration window and keeps it alive for the whole run. On the general tab,
 * a control writes its new value straight into the session's shared parameters, and some also
 * notify listeners. Storing is a separate step: saveConfiguration() writes the parameters and the
 * window's place, and closeEvent() calls it before hiding or closing the window. showConfig()
 * brings the window back, restoring the stored place only if it was hidden.
 */
#include "config/ui/Config.h"

#include "cluster/ui/MessageGenerator.h"
#include "common/DesktopShell.h"
#include "common/WindowPlacement.h"
#include "config/ConfigurationStore.h"
#include "config/ParameterSet.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "config/ui/DigitKeyFilter.h"
#include "app/Session.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// Where a control keeps its explanation while explanations are switched off.
constexpr const char* kExplanationProperty = "tallyburnExplanation";

// Both arrays share one order, and the stored location is the index plus one: "EU" at index 4 is
// location 5. Reordering them would change the meaning of locations already saved.
const std::array<const char*, 8> kLocationLabels{"NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
const std::array<const char*, 8> kLocationExplanations{"North American East", "North American Midwest",
                                                       "North American West", "South America", "Europe",
                                                       "Africa",              "Asia",        "Oceana"};

} // namespace

Config::Config(Session& session, UserMessages& messages, ConfigDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_session(session), m_parameters(session.parameters()), m_messages(messages), m_dialogs(dialogs),
      m_clusterStyle(PaneStyle::load(session.settings()))
{
    setObjectName(QStringLiteral("Config"));
    setWindowTitle(QStringLiteral("Tallyburn Configuration"));
    // addNumericEdit() installs one of these two filters, so they must exist before the tab
    // builders run.
    m_digitsAndBackspace = new DigitKeyFilter(DigitKeyFilter::Backspace::Accepted, this);
    m_digitsOnly = new DigitKeyFilter(DigitKeyFilter::Backspace::Discarded, this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    // The order of these calls fixes the index that showConfig() takes, from 0 for General to 3
    // for Spot Database.
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("General"));
    m_tabs->addTab(buildSourcesTab(), QStringLiteral("Spot Sources"));
    m_tabs->addTab(buildDisplayTab(), QStringLiteral("Display Fonts"));
    m_tabs->addTab(buildDatabaseTab(), QStringLiteral("Spot Database"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // explain() gives each control a visible tooltip while the tabs are built, so this must follow
    // them to blank the tooltips when the operator has switched them off.
    showExplanations(m_parameters.showTooltips);
    // A fixed border: the layout decides the size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

Config::~Config() = default;

// The text goes in through the constructor, before a caller can connect to textChanged, so filling
// the field does not count as an edit. The window is the first parent; adding the field to a
// page's layout moves it to that page.
QLineEdit* Config::addLineEdit(const QString& name, const QString& text, const QString& explanation)
{
    auto* box = new QLineEdit(text, this);
    box->setObjectName(name);
    explain(box, explanation);
    return box;
}

QLineEdit* Config::addNumericEdit(const QString& name, const QString& text, const QString& explanation,
                                  bool backspace)
{
    QLineEdit* box = addLineEdit(name, text, explanation);
    box->installEventFilter(backspace ? m_digitsAndBackspace : m_digitsOnly);
    return box;
}

QPushButton* Config::addButton(const QString& name, const QString& caption, const QString& explanation)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    explain(button, explanation);
    return button;
}

// The text is stored twice because showExplanations() empties the tooltip and later needs the
// property to bring it back. A tooltip set without this method is not affected by the switch.
void Config::explain(QWidget* widget, const QString& explanation)
{
    widget->setProperty(kExplanationProperty, explanation);
    widget->setToolTip(explanation);
}

void Config::setMessageGenerator(MessageGenerator* generator)
{
    m_generator = generator;
    // Closing the generator by its own close box clears Test, as clearing Test hides it.
    if (m_generator)
        connect(m_generator, &MessageGenerator::closed, this, [this] {
            // The checkbox is found by the object name given in buildGeneralTab(), so the two must
            // stay equal. Clearing it runs onTestToggled(), which resets the parameter and hides
            // the generator. If it is already clear, no toggled signal follows, so the two cannot
            // trigger each other endlessly.
            if (auto* test = findChild<QCheckBox*>(QStringLiteral("TestEnable")))
                test->setChecked(false);
        });
}

void Config::showExplanations(bool show)
{
    // The search is recursive, so it also reaches controls inside pages and group boxes.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QVariant explanation = widget->property(kExplanationProperty);
        if (explanation.isValid())
            widget->setToolTip(show ? explanation.toString() : QString());
    }
}

// Each control receives its current value before its signal is connected. Loading the parameters
// therefore neither notifies listeners nor opens the message generator.
QWidget* Config::buildGeneralTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);

    m_callsign = addLineEdit(QStringLiteral("MyCallsign"), m_parameters.myCallsign, QStringLiteral("operator callsign"));
    connect(m_callsign, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.myCallsign = text; });
    layout->addWidget(new QLabel(QStringLiteral("Operator callsign"), page), 0, 0);
    layout->addWidget(m_callsign, 0, 1);

    auto* tooltips = new QCheckBox(QStringLiteral("Show control explanations"), page);
    tooltips->setObjectName(QStringLiteral("TooltipsCheckbox"));
    tooltips->setChecked(m_parameters.showTooltips);
    explain(tooltips, QStringLiteral(
                          "when checked, explanations like this one appear when the mouse lingers over a control"));
    // The parameter is set first, so that listeners reached by notifyChanged() or by the signal
    // already read the new value.
    connect(tooltips, &QCheckBox::toggled, this, [this](bool checked) {
        m_parameters.showTooltips = checked;
        showExplanations(checked);
        m_parameters.notifyChanged();
        Q_EMIT explanationsToggled(checked);
    });
    layout->addWidget(tooltips, 1, 0, 1, 2);

    auto* slashZero = new QCheckBox(QStringLiteral("Show 0 as \u00D8"), page);
    slashZero->setObjectName(QStringLiteral("SlashZeroCheckbox"));
    slashZero->setChecked(m_parameters.showSlashedZero);
    explain(slashZero, QStringLiteral("when checked, displays zero as \u00D8"));
    connect(slashZero, &QCheckBox::toggled, this, [this](bool checked) {
        m_parameters.showSlashedZero = checked;
        m_parameters.notifyChanged();
    });
    layout->addWidget(slashZero, 2, 0, 1, 2);

    auto* locationFrame = new QGroupBox(QStringLiteral("Operator location"), page);
    locationFrame->setObjectName(QStringLiteral("OperatorLocationFrame"));
    auto* locations = new QGridLayout(locationFrame);
    // Eight buttons fill two rows of four. For i = 4 the button is "OperatorLocation5", in row 1,
    // column 0. Their common parent, the frame, makes them exclude one another.
    for (int i = 0; i < 8; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kLocationLabels[size_t(i)]), locationFrame);
        button->setObjectName(QStringLiteral("OperatorLocation%1").arg(i + 1));
        explain(button, QString::fromLatin1(kLocationExplanations[size_t(i)]));
        // A stored location outside 1 to 8 leaves all the buttons unchecked.
        button->setChecked(m_parameters.operatorLocation == i + 1);
        // clicked does not fire for setChecked(), so code that checks a button itself must also
        // set the parameter.
        connect(button, &QRadioButton::clicked, this, [this, i] { m_parameters.operatorLocation = i + 1; });
        locations->addWidget(button, i / 4, i % 4);
        m_locations[size_t(i)] = button;
    }
    layout->addWidget(locationFrame, 3, 0, 1, 2);

    auto* test = new QCheckBox(QStringLiteral("Test"), page);
    test->setObjectName(QStringLiteral("TestEnable"));
    test->setChecked(m_parameters.testEnable);
    explain(test, QStringLiteral("activate message generator"));
    connect(test, &QCheckBox::toggled, this, &Config::onTestToggled);
    layout->addWidget(test, 4, 0);

    auto* browserFrame = new QGroupBox(QStringLiteral("Help Browser"), page);
    browserFrame->setObjectName(QStringLiteral("HelpBrowserFrame"));
    auto* browserLayout = new QHBoxLayout(browserFrame);
    m_browser = addLineEdit(QStringLiteral("BrowserPathname"), m_parameters.browserPathname,
                            QStringLiteral("if empty, your system's default browser is used to view online help pages"));
    // The help service took the browser at load; an edit here counts from the next start.
    connect(m_browser, &QLineEdit::textChanged, this, [this](const QString& text) { m_parameters.browserPathname = text; });
    QPushButton* select = addButton(
        QStringLiteral("BrowserSelectCmd"), QStringLiteral("Select"),
        QStringLiteral("click to select the browser with which you wish to view online help pages"));
    connect(select, &QPushButton::clicked, this, &Config::selectBrowser);
    browserLayout->addWidget(new QLabel(QStringLiteral("Browser pathname"), browserFrame));
    browserLayout->addWidget(m_browser, 1);
    browserLayout->addWidget(select);
    layout->addWidget(browserFrame, 5, 0, 1, 2);

    QPushButton* help = addButton(QStringLiteral("ConfigGeneralHelpCmd"), QStringLiteral("Help"),
                                  QStringLiteral("display online help"));
    connect(help, &QPushButton::clicked, this,
            [this] { m_session.desktop().invokeHelp(QStringLiteral("ConfigurationGeneral.htm")); });
    layout->addWidget(help, 6, 1, Qt::AlignRight);
    return page;
}

void Config::selectBrowser()
{
    if (m_dialogBusy)
        return;
    // The flag stays set until the chooser returns, so another click on Select in the meantime
    // does not open a second one.
    m_dialogBusy = true;
    // The folder that holds the program folder, where a portable browser would sit beside it.
    const QString folder = QFileInfo(m_session.folders().home).absolutePath();
    const QString chosen = m_dialogs.chooseProgram(this, folder);
    m_dialogBusy = false;
    // An empty result leaves the present browser in place. Otherwise setText() fires textChanged,
    // whose handler stores the pathname in the parameters.
    if (!chosen.isEmpty())
        m_browser->setText(chosen);
}

// The parameter follows the checkbox even when no generator has been attached.
// setMessageGenerator() does not show the generator by itself; only a later toggle does.
void Config::onTestToggled(bool checked)
{
    m_parameters.testEnable = checked;
    if (!m_generator)
        return;
    if (checked)
        m_generator->present();
    else
        m_generator->hide();
}

void Config::showConfig(int tab)
{
    // A tab number out of range, such as -1, leaves the tab that was last in use.
    if (tab >= 0 && tab < m_tabs->count())
        m_tabs->setCurrentIndex(tab);
    // A minimized window still counts as visible. A window already open stays where the operator
    // put it; its stored place is not applied again.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    // A hidden window can still carry the minimized or maximized flag. It is cleared first, so
    // that the move in restorePlace() acts on a normal window.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    restorePlace();
    show();
    raise();
    activateWindow();
}

// Each coordinate is handled on its own. Text that is not a number, or -1, counts as no stored
// place and keeps the current coordinate: with Left "abc" and Top "40" only the vertical position
// is set. Values that are used pass through clampToScreen() with the screen's size, or with 1024
// by 768 when there is no screen.
void Config::restorePlace()
{
    const SettingsStore& store = m_session.settings();
    bool okLeft = false;
    bool okTop = false;
    const int left = store.get(settings::configWindowPosition(QStringLiteral("Left"))).trimmed().toInt(&okLeft);
    const int top = store.get(settings::configWindowPosition(QStringLiteral("Top"))).trimmed().toInt(&okTop);
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QPoint place = pos();
    if (okLeft && left != -1)
        place.setX(WindowPlacement::clampToScreen(left, area.width()));
    if (okTop && top != -1)
        place.setY(WindowPlacement::clampToScreen(top, area.height()));
    move(place);
}

void Config::saveConfiguration()
{
    ConfigurationStore& configuration = m_session.configuration();
    configuration.saveSpotParameters();
    configuration.saveFilterParameters();
    // The place is that of the normal state, whatever state the window is in now.
    const Qt::WindowStates state = windowState();
    // This must come before x() and y() are read below, since a maximized or minimized window
    // would report a different position. The earlier state is put back once both coordinates are
    // saved.
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    SettingsStore& store = m_session.settings();
    store.save(settings::configWindowPosition(QStringLiteral("Left")), QString::number(x()));
    store.save(settings::configWindowPosition(QStringLiteral("Top")), QString::number(y()));
    if (state != windowState())
        setWindowState(state);
    configuration.saveGeneralSettings();
}

// Saving comes first on both paths, so a close that only hides the window also writes the
// settings. Only when m_closingAllowed is set does the window really close.
void Config::closeEvent(QCloseEvent* event)
{
    saveConfiguration();
    if (m_closingAllowed) {
        event->accept();
        return;
    }
    // The window holds the live parameters for the whole run: closing only hides it.
    event->ignore();
    hide();
}

} // namespace tallyburn
