#pragma once

#include "cluster/panes/PaneStyle.h"
#include "config/ui/ConfigurationTab.h"

#include <QColor>
#include <QHash>

#include <array>
#include <functional>

class QGridLayout;
class QLabel;
class QSlider;

namespace tallyburn {

class ConfigDialogs;
class DesktopShell;
class SettingsStore;
class SpotColors;

// The "Display Fonts" tab of the configuration window: the colour selector, whose colour
// every colour button of the tab applies, and the colours and fonts of the cluster, IRC and
// spot grid displays.
class DisplayFontsTab : public ConfigurationTab {
    Q_OBJECT
public:
    DisplayFontsTab(SettingsStore& settings, SpotColors& spotColors, DesktopShell& desktop,
                    ConfigDialogs& dialogs, QWidget* parent = nullptr);

    QColor selectedColor() const { return m_selectedColor; }

Q_SIGNALS:
    // The colours or fonts of the cluster windows changed; they apply the new style.
    void clusterStyleChanged(const tallyburn::PaneStyle& style);
    // The colours or fonts of the IRC window changed in the settings; it reads them again.
    void ircStyleChanged();
    // The spot grid's font (the need colours go through SpotColors).
    void spotGridFontChanged(const QFont& font);

private:
    QWidget* buildClusterDisplayPage();
    QWidget* buildIrcDisplayPage();
    QWidget* buildSpotDisplayPage();
    QWidget* buildColorSelector();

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

    SettingsStore& m_settings;
    SpotColors& m_spotColors;
    ConfigDialogs& m_dialogs;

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
};

} // namespace tallyburn
