/*
 * Hosts the four configuration tabs in one window that normally lives, hidden or shown, until the
 * program ends. Edits are handled in the tabs; the window passes their signals on, forwards calls
 * to the tab concerned and wraps the dialogs so that the tabs share one busy flag. showConfig puts
 * the window at its stored place before showing it, and closeEvent saves before it hides or
 * closes. Only a window that showConfig has shown writes its place back, so a run that never opens
 * it keeps the stored one.
 */
#include "config/ui/ConfigurationWindow.h"

#include "common/WindowPlacement.h"
#include "common/ui/WindowFrame.h"
#include "config/ConfigurationStore.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "config/ui/DisplayFontsTab.h"
#include "config/ui/GeneralTab.h"
#include "config/ui/SpotDatabaseTab.h"
#include "config/ui/SpotSourcesTab.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tallyburn {

// The choosers of all tabs, one at a time: a chooser's own event loop still delivers, say,
// a double-click on a font label, and a second chooser asked for while one is open counts
// as cancelled. The Yes/No question is not a chooser and always asks.
class ExclusiveDialogs final : public ConfigDialogs {
public:
    explicit ExclusiveDialogs(ConfigDialogs& dialogs) : m_dialogs(dialogs) {}

    bool isBusy() const { return m_busy; }

    QString chooseSpotDatabase(QWidget* parent, const QString& folder) override
    {
        return exclusive<QString>([&] { return m_dialogs.chooseSpotDatabase(parent, folder); });
    }
    QString chooseProgram(QWidget* parent, const QString& folder) override
    {
        return exclusive<QString>([&] { return m_dialogs.chooseProgram(parent, folder); });
    }
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override
    {
        return exclusive<std::optional<QFont>>([&] { return m_dialogs.chooseFont(parent, initial); });
    }
    bool confirm(QWidget* parent, const QString& question) override
    {
        return m_dialogs.confirm(parent, question);
    }

private:
    // Runs one chooser under the shared flag. A nested request gets a default-constructed result,
    // an empty string or an empty optional, which is also how callers see a cancelled chooser. The
    // flag is cleared only after the inner call returns, so it covers the chooser's whole event
    // loop.
    template <typename Result, typename Open> Result exclusive(const Open& open)
    {
        if (m_busy)
            return Result();
        m_busy = true;
        Result chosen = open();
        m_busy = false;
        return chosen;
    }

    ConfigDialogs& m_dialogs;
    bool m_busy = false;
};

ConfigurationWindow::ConfigurationWindow(const Services& services, UserMessages& messages,
                                         ConfigDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_settings(services.settings), m_configuration(services.configuration),
      m_dialogs(std::make_unique<ExclusiveDialogs>(dialogs))
{
    setObjectName(QStringLiteral("configurationWindow"));
    setWindowTitle(QStringLiteral("Tallyburn Configuration"));

    // The tabs must be added in the order of the Tab enum, because showConfig uses its number
    // directly as the tab index. The dialog wrapper already exists here, as three of the tabs take
    // a reference to it.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_generalTab = new GeneralTab(services.parameters, services.desktop, services.home, *m_dialogs, this);
    m_tabs->addTab(m_generalTab, QStringLiteral("General"));
    m_tabs->addTab(new SpotSourcesTab(services.parameters, services.clusters, services.desktop, this),
                   QStringLiteral("Spot Sources"));
    m_displayFontsTab =
        new DisplayFontsTab(services.settings, services.spotColors, services.desktop, *m_dialogs, this);
    connect(m_displayFontsTab, &DisplayFontsTab::clusterStyleChanged, this,
            &ConfigurationWindow::clusterStyleChanged);
    connect(m_displayFontsTab, &DisplayFontsTab::spotGridFontChanged, this,
            &ConfigurationWindow::spotGridFontChanged);
    m_tabs->addTab(m_displayFontsTab, QStringLiteral("Display Fonts"));
    m_databaseTab = new SpotDatabaseTab({services.parameters, services.settings, services.locale,
                                         services.configuration, services.desktop, services.home,
                                         services.spotStore, services.maintenance, services.log},
                                        messages, *m_dialogs, this);
    connect(m_databaseTab, &SpotDatabaseTab::webRestartRequested, this,
            &ConfigurationWindow::webRestartRequested);
    m_tabs->addTab(m_databaseTab, QStringLiteral("Spot Database"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // A fixed border: the layout decides the size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Defined here because the unique_ptr needs the complete ExclusiveDialogs type to delete it, and
// the header only declares that class.
ConfigurationWindow::~ConfigurationWindow() = default;

void ConfigurationWindow::setMessageGenerator(MessageGeneratorWindow* generator)
{
    m_generalTab->setMessageGenerator(generator);
}

void ConfigurationWindow::showWebServerStatus(const QString& text)
{
    m_databaseTab->showWebServerStatus(text);
}

QColor ConfigurationWindow::selectedColor() const
{
    return m_displayFontsTab->selectedColor();
}

bool ConfigurationWindow::isDialogBusy() const
{
    return m_dialogs->isBusy();
}

// A number outside the tabs, such as the default -1, keeps the current tab.
void ConfigurationWindow::showConfig(int tab)
{
    if (tab >= 0 && tab < m_tabs->count())
        m_tabs->setCurrentIndex(tab);
    // Qt counts a minimised window as visible, so that case is handled here. A visible window is
    // not moved back to its stored place.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    restorePlace();
    // From here on the window has a place worth saving, which saveConfiguration checks.
    m_shown = true;
    show();
    raise();
    activateWindow();
}

// Each coordinate is restored on its own. With Left 300 and Top -1 stored, x becomes 300 after
// clamping to the screen width and y stays as the window has it now.
void ConfigurationWindow::restorePlace()
{
    const std::optional<int> left =
        m_settings.integer(settings::configWindowPosition(QStringLiteral("Left")));
    const std::optional<int> top = m_settings.integer(settings::configWindowPosition(QStringLiteral("Top")));
    // -1 (never saved) leaves the place to the window manager, which keeps a new window on
    // the screen.
    if ((!left || *left == -1) && (!top || *top == -1))
        return;
    const QRect area = WindowFrame::screenArea(*this);
    QPoint place = WindowFrame::place(*this);
    if (left && *left != -1)
        place.setX(WindowPlacement::clampToScreen(*left, area.width()));
    if (top && *top != -1)
        place.setY(WindowPlacement::clampToScreen(*top, area.height()));
    WindowFrame::placeAt(*this, place);
}

// Also works on a hidden window, as the parameters are saved whether or not it was shown.
void ConfigurationWindow::saveConfiguration()
{
    m_configuration.saveSpotParameters();
    m_configuration.saveFilterParameters();
    // The place is that of the normal state, whatever state the window is in now.
    const Qt::WindowStates state = windowState();
    // Leaving the minimised or maximised state comes before the place is read, and the state is
    // put back afterwards. Without this the coordinates of the special state would be stored and
    // used for a normal window next time.
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    // A window never shown this run has no place of its own: the stored one stands.
    if (m_shown) {
        const QPoint place = WindowFrame::place(*this);
        m_settings.saveInteger(settings::configWindowPosition(QStringLiteral("Left")), place.x());
        m_settings.saveInteger(settings::configWindowPosition(QStringLiteral("Top")), place.y());
    }
    if (state != windowState())
        setWindowState(state);
    m_configuration.saveGeneralSettings();
}

// Saving comes first so that both outcomes, hiding and closing for real, keep the edits. The flag
// is set by allowClose; until then the close event is refused.
void ConfigurationWindow::closeEvent(QCloseEvent* event)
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
