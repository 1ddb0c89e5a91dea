/*
 * Builds the page of general options and copies each edit straight into the shared ParameterSet.
 * Controls are filled from the parameters first and connected afterwards, so building the page
 * does not report the starting check states as changes. The two display switches also call
 * notifyChanged. The Test box drives a message generator that is handed over after construction,
 * and that window's close signal travels back through the same box.
 */
#include "config/ui/GeneralTab.h"

#include "cluster/ui/MessageGeneratorWindow.h"
#include "config/ParameterSet.h"
#include "config/ui/ConfigDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace tallyburn {

namespace {

// Both tables are indexed by area minus one, so their order must match each other and the stored
// operatorLocation values; moving an entry changes what a saved number means.
const std::array<const char*, 8> kLocationLabels{"NA-E", "NA-M", "NA-W", "SA", "EU", "AF", "AS", "OC"};
const std::array<const char*, 8> kLocationExplanations{"North American East",
                                                       "North American Midwest",
                                                       "North American West",
                                                       "South America",
                                                       "Europe",
                                                       "Africa",
                                                       "Asia",
                                                       "Oceana"};

} // namespace

GeneralTab::GeneralTab(ParameterSet& parameters, DesktopShell& desktop, const QString& home,
                       ConfigDialogs& dialogs, QWidget* parent)
    : ConfigurationTab(parent), m_parameters(parameters), m_home(home), m_dialogs(dialogs)
{
    auto* layout = new QGridLayout(this);

    QLineEdit* callsign = addLineEdit(QStringLiteral("callsignEdit"), m_parameters.myCallsign,
                                      QStringLiteral("operator callsign"));
    connect(callsign, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.myCallsign = text; });
    layout->addWidget(new QLabel(QStringLiteral("Operator callsign"), this), 0, 0);
    layout->addWidget(callsign, 0, 1);

    auto* tooltips = new QCheckBox(QStringLiteral("Show control explanations"), this);
    tooltips->setObjectName(QStringLiteral("tooltipsCheck"));
    tooltips->setChecked(m_parameters.showTooltips);
    tooltips->setToolTip(QStringLiteral(
        "when checked, explanations like this one appear when the mouse lingers over a control"));
    // Connected after setChecked, so the starting state does not trigger a notification.
    connect(tooltips, &QCheckBox::toggled, this, [this](bool checked) {
        // The explanation filter of the program asks the parameter at every tool tip.
        m_parameters.showTooltips = checked;
        // The parameter is written before the notification, so whoever reacts to it reads the new
        // value.
        m_parameters.notifyChanged();
    });
    layout->addWidget(tooltips, 1, 0, 1, 2);

    auto* slashZero = new QCheckBox(QStringLiteral("Show 0 as \u00D8"), this);
    slashZero->setObjectName(QStringLiteral("slashZeroCheck"));
    slashZero->setChecked(m_parameters.showSlashedZero);
    slashZero->setToolTip(QStringLiteral("when checked, displays zero as \u00D8"));
    connect(slashZero, &QCheckBox::toggled, this, [this](bool checked) {
        m_parameters.showSlashedZero = checked;
        m_parameters.notifyChanged();
    });
    layout->addWidget(slashZero, 2, 0, 1, 2);

    auto* locationFrame = new QGroupBox(QStringLiteral("Operator location"), this);
    locationFrame->setObjectName(QStringLiteral("operatorLocationFrame"));
    auto* locationLayout = new QGridLayout(locationFrame);
    // The id of each option is its area, 1 to 8.
    auto* locations = new QButtonGroup(locationFrame);
    // The index gives table entry, id and grid cell together: i = 5 is "AF" with id 6, placed in
    // row 1, column 1 of a grid four options wide.
    for (int i = 0; i < 8; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kLocationLabels[size_t(i)]), locationFrame);
        button->setObjectName(QStringLiteral("operatorLocationRadio%1").arg(i + 1));
        button->setToolTip(QString::fromLatin1(kLocationExplanations[size_t(i)]));
        // A stored location outside 1 to 8 matches no option, so the frame opens with none checked
        // and the parameter keeps its value until the operator clicks one.
        button->setChecked(m_parameters.operatorLocation == i + 1);
        locationLayout->addWidget(button, i / 4, i % 4);
        locations->addButton(button, i + 1);
    }
    // idClicked answers clicks but not setChecked, so preselecting the stored area writes nothing
    // back.
    connect(locations, &QButtonGroup::idClicked, this,
            [this](int area) { m_parameters.operatorLocation = area; });
    layout->addWidget(locationFrame, 3, 0, 1, 2);

    m_test = new QCheckBox(QStringLiteral("Test"), this);
    m_test->setObjectName(QStringLiteral("testCheck"));
    m_test->setChecked(m_parameters.testEnable);
    m_test->setToolTip(QStringLiteral("activate message generator"));
    // Connected after the stored state is set, so a box that starts checked does not run
    // onTestToggled while the tab is being built.
    connect(m_test, &QCheckBox::toggled, this, &GeneralTab::onTestToggled);
    layout->addWidget(m_test, 4, 0);

    auto* browserFrame = new QGroupBox(QStringLiteral("Help Browser"), this);
    browserFrame->setObjectName(QStringLiteral("helpBrowserFrame"));
    auto* browserLayout = new QHBoxLayout(browserFrame);
    m_browser = addLineEdit(
        QStringLiteral("browserPathnameEdit"), m_parameters.browserPathname,
        QStringLiteral("if empty, your system's default browser is used to view online help pages"));
    // The help service took the browser at load; an edit here counts from the next start.
    connect(m_browser, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_parameters.browserPathname = text; });
    QPushButton* select = addButton(
        QStringLiteral("browserSelectButton"), QStringLiteral("Select"),
        QStringLiteral("click to select the browser with which you wish to view online help pages"));
    connect(select, &QPushButton::clicked, this, &GeneralTab::selectBrowser);
    browserLayout->addWidget(new QLabel(QStringLiteral("Browser pathname"), browserFrame));
    browserLayout->addWidget(m_browser, 1);
    browserLayout->addWidget(select);
    layout->addWidget(browserFrame, 5, 0, 1, 2);

    layout->addWidget(addHelpButton(QStringLiteral("generalHelpButton"), desktop,
                                    QStringLiteral("ConfigurationGeneral.htm")),
                      6, 1, Qt::AlignRight);
}

// Takes over the window that the Test box controls. The tab keeps a plain pointer that
// onTestToggled uses, so the generator must stay alive while the box can change; passing null
// detaches the box from it. Attaching neither shows nor hides the window.
void GeneralTab::setMessageGenerator(MessageGeneratorWindow* generator)
{
    m_generator = generator;
    // Closing the generator by its own close box clears Test, as clearing Test hides it.
    if (m_generator)
        connect(m_generator, &MessageGeneratorWindow::closed, this, [this] { m_test->setChecked(false); });
}

// The start folder is the parent of the home path: "/opt/app" gives "/opt". A trailing slash would
// give the home folder itself. An empty result from the chooser leaves the current browser in
// place.
void GeneralTab::selectBrowser()
{
    // The folder that holds the program folder, where a portable browser would sit beside it.
    const QString folder = QFileInfo(m_home).absolutePath();
    const QString chosen = m_dialogs.chooseProgram(window(), folder);
    if (!chosen.isEmpty())
        m_browser->setText(chosen);
}

// The parameter is recorded even when no generator is attached. When the operator closes the
// generator, its signal clears the box and this runs with false, hiding a window that is already
// closing; the box is then clear, so a further setChecked(false) emits nothing and the exchange
// ends.
void GeneralTab::onTestToggled(bool checked)
{
    m_parameters.testEnable = checked;
    if (!m_generator)
        return;
    if (checked)
        m_generator->present();
    else
        m_generator->hide();
}

} // namespace tallyburn
