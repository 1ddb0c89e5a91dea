#pragma once

#include "cluster/panes/PaneStyle.h"

#include <QColor>
#include <QWidget>

#include <QHash>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QRegularExpressionValidator;
class QSlider;
class QTabWidget;

namespace tallyburn {

class ConfigDialogs;
class DoubleClickLineEdit;
class FontNameLabel;
class MessageGenerator;
class ParameterSet;
class ClusterSubsystem;
class ConfigurationStore;
class DesktopShell;
class LocaleInfo;
class SettingsStore;
class SpotColors;
class SpotMaintenance;
class SpotStore;
class UserMessages;

// The configuration window. Its fields are the live parameter set: every edit lands in the
// ParameterSet at once, so the other subsystems read it at their next use. It is created
// hidden once the configuration is loaded and is only hidden when closed; each hide (and
// the shutdown) saves the spot and filter parameters, the callsign, the location and the
// window's place.
class Config : public QWidget {
    Q_OBJECT
public:
    enum Tab { GeneralTab = 0, SpotSourcesTab = 1, DisplayFontsTab = 2, SpotDatabaseTab = 3 };

    // What the tabs edit and act on; every object outlives the window.
    struct Services {
        ParameterSet& parameters;
        SettingsStore& settings;
        // How the operator writes numbers: the limits are typed in the user's notation.
        const LocaleInfo& locale;
        ConfigurationStore& configuration;
        DesktopShell& desktop;
        // The program folder, where the file choosers start.
        QString home;
        SpotStore& spotStore;
        SpotMaintenance& maintenance;
        SpotColors& spotColors;
        ClusterSubsystem& clusters;
    };

    Config(const Services& services, UserMessages& messages, ConfigDialogs& dialogs, QWidget* parent = nullptr);
    ~Config() override;

    // Shows the window in normal state at its saved place (a visible window is only restored
    // from minimised) and, for a tab number 0..3, on that tab.
    void showConfig(int tab = -1);
    // SaveSpotParameters, SaveFilterParameters, the place, the callsign and the location.
    void saveConfiguration();
    // The program is ending: the close box closes for real.
    void allowClose() { m_closingAllowed = true; }

    // The "Test" box shows and hides it.
    void setMessageGenerator(MessageGenerator* generator);

    QColor selectedColor() const { return m_selectedColor; }
    bool isDialogBusy() const { return m_dialogBusy; }

    // The Open/Create button of the spot database frame.
    void openOrCreateSpotDatabase();

Q_SIGNALS:
    // The colours or fonts of the cluster windows changed; they apply the new style.
    void clusterStyleChanged(const tallyburn::PaneStyle& style);
    // The spot grid's font (the need colours go through SpotColors).
    void spotGridFontChanged(const QFont& font);
    // The Restart button of the web frame.
    void webRestartRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Drops Backspace in the web boxes, which only take digits.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildSourcesTab();
    QWidget* buildDisplayTab();
    QWidget* buildDatabaseTab();
    QWidget* buildClusterDisplayPage();
    QWidget* buildIrcDisplayPage();
    QWidget* buildSpotDisplayPage();
    QWidget* buildColorSelector();

    QLineEdit* addLineEdit(const QString& name, const QString& text, const QString& explanation);
    enum class Backspace { Accepted, Discarded };
    // A box that takes the digits 0-9 only (typed or pasted), and Backspace where accepted.
    QLineEdit* addNumericEdit(const QString& name, const QString& text, const QString& explanation,
                              Backspace backspace);
    QPushButton* addButton(const QString& name, const QString& caption, const QString& explanation);

    void onClusterEnabledClicked(int row, bool checked);
    void onUserNameChanged(int row, const QString& text);
    void onPathnameChanged(const QString& text);
    void updateOpenCreateButton();
    void selectSpotDatabase();
    void selectBrowser();
    void prune();
    void clearDatabase();
    void updateSelectedColor();
    // A colour button with its swatch in row `row` of `grid`; a click applies the selected colour.
    void addColorButton(QWidget* parent, QGridLayout* grid, int row, const QString& name,
                        const QString& caption, const QString& explanation, const RgbColor& color,
                        std::function<void(const RgbColor&)> apply);
    void paintSwatch(const QString& buttonName, const RgbColor& color);
    // A font frame: the name label (double-click: the font chooser), the size slider and label.
    QWidget* addFontFrame(QWidget* parent, const QString& prefix, PaneFontSpec* font,
                          std::function<void()> applied);
    void chooseFont(const QString& prefix, PaneFontSpec* font, const std::function<void()>& applied);
    void saveIrcStyle();
    void applyClusterStyle();
    void resetColors();
    void onTestToggled(bool checked);
    void restorePlace();

    Services m_services;
    ParameterSet& m_parameters;
    UserMessages& m_messages;
    ConfigDialogs& m_dialogs;
    MessageGenerator* m_generator = nullptr;

    QRegularExpressionValidator* m_digits = nullptr;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_callsign = nullptr;
    QButtonGroup* m_locations = nullptr; // the operator location options
    std::array<QCheckBox*, 4> m_clusterEnabled{};
    std::array<QLineEdit*, 4> m_passwords{};
    QButtonGroup* m_outgoing = nullptr;
    QLineEdit* m_pathname = nullptr;
    QPushButton* m_openButton = nullptr;
    QGroupBox* m_sizeFrame = nullptr;
    QLineEdit* m_pruneDate = nullptr;
    QLineEdit* m_browser = nullptr;

    std::array<QSlider*, 3> m_colorSliders{};
    std::array<QLabel*, 3> m_colorValues{};
    QLabel* m_selectedSwatch = nullptr;
    QColor m_selectedColor{Qt::black};

    PaneStyle m_clusterStyle;
    // The IRC window reads these from the settings; its colours live in the same shape.
    std::array<RgbColor, PaneStyle::kRoleCount> m_ircColors{};
    RgbColor m_ircKeyboardColor = PaneStyle().keyboardColor;
    RgbColor m_ircKeyboardBackgroundColor = PaneStyle().keyboardBackgroundColor;
    PaneFontSpec m_ircPaneFont;
    PaneFontSpec m_ircKeyboardFont;
    PaneFontSpec m_spotFont;
    // The swatch beside each colour button, by the button's name.
    QHash<QString, QLabel*> m_swatches;
    QHash<QString, std::function<void()>> m_fontRefreshers;

    bool m_dialogBusy = false;
    bool m_closingAllowed = false;
};

} // namespace tallyburn
