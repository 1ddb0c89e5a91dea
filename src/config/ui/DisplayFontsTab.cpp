/*
 * Lets the user set the colours and fonts of the cluster panes, the IRC panes and the spot grid.
 * Three sliders mix one selected colour, and a click on a colour button copies it to that button's
 * target and repaints the swatch beside it. Changes take effect at once: cluster and IRC styles
 * are saved and then signalled, spot colours go to SpotColors, and the spot grid's font is only
 * signalled. Swatches are looked up by button name and font frames by prefix, so resetColors and
 * chooseFont can refresh widgets built elsewhere. The constructor loads the current values before
 * it builds the pages that display them.
 */
#include "config/ui/DisplayFontsTab.h"

#include "common/ui/ColorConversion.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "config/ui/FontNameLabel.h"
#include "view/SpotColors.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tallyburn {

namespace {

// Limits of the size sliders only. A font may have a size outside them, picked in the font chooser
// or read from the settings; the slider then rests at its nearest end while the label shows the
// real size.
constexpr int kSmallestFont = 6;
constexpr int kLargestFont = 36;

// Reads one of the two IRC fonts, with the prefix "Pane" or "Keyboard" in front of each setting
// name. A size that is missing or outside 4 to 96 becomes 10: a stored 3 gives 10, a stored 48
// stays 48. The setting names must match those that saveIrcStyle writes.
PaneFontSpec readIrcFont(const SettingsStore& store, const QString& prefix)
{
    PaneFontSpec font;
    font.name = store.get(settings::ircPaneStyle(prefix + QStringLiteral("FontName"))).trimmed();
    const std::optional<int> size =
        store.integer(settings::ircPaneStyle(prefix + QStringLiteral("FontSize")));
    font.pointSize = size && *size >= 4 && *size <= 96 ? *size : 10;
    font.bold = store.isTrue(settings::ircPaneStyle(prefix + QStringLiteral("FontBold")));
    font.italic = store.isTrue(settings::ircPaneStyle(prefix + QStringLiteral("FontItalic")));
    return font;
}

RgbColor ircDefaultColor(int index)
{
    return SettingsStore::defaultColor(settings::ircPaneColor(index));
}

// QFont::setPointSize needs a size above zero, which is why the code that fills a PaneFontSpec in
// this tab falls back to 10 or keeps the earlier size when it is offered none.
QFont fontOf(const PaneFontSpec& wanted)
{
    QFont font(wanted.name);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

} // namespace

DisplayFontsTab::DisplayFontsTab(SettingsStore& settings, SpotColors& spotColors, DesktopShell& desktop,
                                 ConfigDialogs& dialogs, QWidget* parent)
    : ConfigurationTab(parent), m_settings(settings), m_spotColors(spotColors), m_dialogs(dialogs),
      m_clusterStyle(PaneStyle::load(settings))
{
    const SettingsStore& store = m_settings;
    // A colour with no stored value takes its default, the same one that resetColors restores.
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        m_ircColors[size_t(i)] = store.color(settings::ircPaneColor(i)).value_or(ircDefaultColor(i));
    const PaneStyle factory;
    m_ircKeyboardColor =
        store.color(settings::ircPaneStyle(QStringLiteral("KeyboardColor"))).value_or(factory.keyboardColor);
    m_ircKeyboardBackgroundColor =
        store.color(settings::ircPaneStyle(QStringLiteral("KeyboardBackgroundColor")))
            .value_or(factory.keyboardBackgroundColor);
    m_ircPaneFont = readIrcFont(store, QStringLiteral("Pane"));
    m_ircKeyboardFont = readIrcFont(store, QStringLiteral("Keyboard"));
    // The spot grid's font starts from the application font. QFont::pointSize returns -1 for a
    // font sized in pixels, and 10 then stands in for it.
    const QFont gridFont = QApplication::font();
    m_spotFont.name = gridFont.family();
    m_spotFont.pointSize = gridFont.pointSize() > 0 ? gridFont.pointSize() : 10;

    // The colour and font members must be filled by now: the page builders paint the swatches and
    // set the sliders from them, and nothing repaints the pages afterwards.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildColorSelector());
    auto* inner = new QTabWidget(this);
    inner->setObjectName(QStringLiteral("displayTabWidget"));
    inner->addTab(buildClusterDisplayPage(), QStringLiteral("DX Cluster"));
    inner->addTab(buildIrcDisplayPage(), QStringLiteral("IRC"));
    inner->addTab(buildSpotDisplayPage(), QStringLiteral("Spot Database"));
    layout->addWidget(inner);

    auto* buttons = new QHBoxLayout;
    QPushButton* reset =
        addButton(QStringLiteral("resetDisplayColorButton"), QStringLiteral("Reset"),
                  QStringLiteral("sets colors to their original \"factory-delivered\" values "));
    connect(reset, &QPushButton::clicked, this, &DisplayFontsTab::resetColors);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(addHelpButton(QStringLiteral("displayHelpButton"), desktop,
                                     QStringLiteral("ConfigurationDisplay.htm")));
    layout->addLayout(buttons);
}

QWidget* DisplayFontsTab::buildColorSelector()
{
    auto* frame = new QGroupBox(QStringLiteral("Color Selector"), this);
    frame->setObjectName(QStringLiteral("colorSelectorFrame"));
    auto* layout = new QHBoxLayout(frame);
    m_selectedSwatch = new QLabel(frame);
    m_selectedSwatch->setObjectName(QStringLiteral("colorSwatchLabel"));
    m_selectedSwatch->setFixedSize(48, 48);
    m_selectedSwatch->setAutoFillBackground(true);
    layout->addWidget(m_selectedSwatch);
    const std::array<const char*, 3> names{"Red", "Green", "Blue"};
    const std::array<const char*, 3> explanations{"click to select color swatch red-ness",
                                                  "click to select color swatch green-ness",
                                                  "click to select color swatch blue-ness"};
    for (int i = 0; i < 3; ++i) {
        auto* channel = new QGroupBox(QString::fromLatin1(names[size_t(i)]), frame);
        auto* channelLayout = new QHBoxLayout(channel);
        auto* slider = new QSlider(Qt::Horizontal, channel);
        slider->setObjectName(QStringLiteral("colorSlider%1").arg(i));
        slider->setRange(0, 255);
        slider->setToolTip(QString::fromLatin1(explanations[size_t(i)]));
        auto* value = new QLabel(QStringLiteral("0"), channel);
        value->setObjectName(QStringLiteral("colorValueLabel%1").arg(i));
        value->setMinimumWidth(28);
        channelLayout->addWidget(slider, 1);
        channelLayout->addWidget(value);
        connect(slider, &QSlider::valueChanged, this, &DisplayFontsTab::updateSelectedColor);
        m_colorSliders[size_t(i)] = slider;
        m_colorValues[size_t(i)] = value;
        layout->addWidget(channel, 1);
    }
    // The sliders start at 0 and have sent no signal, so the swatch is painted black by this call.
    // It has to follow the loop, because updateSelectedColor reads all three sliders and labels.
    updateSelectedColor();
    return frame;
}

// Runs on each slider movement and rebuilds the colour from all three values, whichever slider
// moved. With the sliders at 255, 128 and 0 the selected colour is an orange. It changes no pane;
// that takes a click on a colour button.
void DisplayFontsTab::updateSelectedColor()
{
    for (size_t i = 0; i < 3; ++i)
        m_colorValues[i]->setNum(m_colorSliders[i]->value());
    m_selectedColor =
        QColor(m_colorSliders[0]->value(), m_colorSliders[1]->value(), m_colorSliders[2]->value());
    QPalette palette = m_selectedSwatch->palette();
    palette.setColor(QPalette::Window, m_selectedColor);
    m_selectedSwatch->setPalette(palette);
}

// Builds a button and its swatch in one grid row. The name serves as object name and as key into
// m_swatches, so it must be unique within the tab and match the name that resetColors uses. The
// apply callback stores the colour in its target and triggers any saving; this method looks after
// the swatch.
void DisplayFontsTab::addColorButton(QWidget* parent, QGridLayout* grid, int row, const QString& name,
                                     const QString& caption, const QString& explanation,
                                     const RgbColor& color, std::function<void(const RgbColor&)> apply)
{
    QPushButton* button = addButton(name, caption, explanation);
    button->setParent(parent);
    auto* swatch = new QLabel(parent);
    // The swatch beside "clusterDisplayColorButton3" is "clusterDisplayColorSwatchLabel3".
    swatch->setObjectName(
        QString(name).replace(QLatin1String("ColorButton"), QLatin1String("ColorSwatchLabel")));
    swatch->setFixedSize(24, 16);
    swatch->setAutoFillBackground(true);
    // The swatch has to be registered before it is painted, since paintSwatch finds it through
    // this map.
    m_swatches.insert(name, swatch);
    paintSwatch(name, color);
    // The selected colour is read at the moment of the click, so a button applies whatever the
    // sliders show then. The name and the callback are held by value, as both outlive this call.
    connect(button, &QPushButton::clicked, this, [this, name, apply = std::move(apply)] {
        const RgbColor selected = toRgbColor(m_selectedColor);
        apply(selected);
        paintSwatch(name, selected);
    });
    grid->addWidget(button, row, 0);
    grid->addWidget(swatch, row, 1);
}

// A name without a registered swatch is ignored, so a misspelt one shows up only as a swatch that
// keeps its old colour.
void DisplayFontsTab::paintSwatch(const QString& buttonName, const RgbColor& color)
{
    QLabel* swatch = m_swatches.value(buttonName);
    if (!swatch)
        return;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    swatch->setPalette(palette);
    // The property repeats the palette colour on the label, so the two must be set together.
    swatch->setProperty("tallyburnColor", toQColor(color));
}

// Builds a frame that edits the given font in place. The pointer is kept by the connections and
// the refresher, so it must point to something that lives as long as the tab; the callers pass
// members of the tab. The applied callback runs after the font has changed and does the saving or
// signalling.
QWidget* DisplayFontsTab::addFontFrame(QWidget* parent, const QString& prefix, PaneFontSpec* font,
                                       std::function<void()> applied)
{
    auto* frame = new QGroupBox(QStringLiteral("Font"), parent);
    auto* layout = new QHBoxLayout(frame);
    auto* name = new FontNameLabel(font->name, frame);
    name->setObjectName(prefix + QStringLiteral("FontNameLabel"));
    name->setToolTip(QStringLiteral("double-click to select a font"));
    auto* slider = new QSlider(Qt::Horizontal, frame);
    slider->setObjectName(prefix + QStringLiteral("FontSizeSlider"));
    slider->setRange(kSmallestFont, kLargestFont);
    // Set before the signal is connected, so building the frame applies nothing. A font of size 48
    // puts the slider at 36, yet the font keeps 48 and the label says so until the slider is
    // moved.
    slider->setValue(std::clamp(font->pointSize, kSmallestFont, kLargestFont));
    auto* size = new QLabel(QString::number(font->pointSize), frame);
    size->setObjectName(prefix + QStringLiteral("FontSizeLabel"));
    layout->addWidget(name, 1);
    layout->addWidget(slider, 1);
    layout->addWidget(size);
    // A drag sends a signal for each step, so the callback may run many times in one drag. A value
    // the font already has updates the label and goes no further.
    connect(slider, &QSlider::valueChanged, this, [font, size, applied](int value) {
        size->setNum(value);
        if (font->pointSize == value)
            return;
        font->pointSize = value;
        applied();
    });
    // After a chosen font the frame shows it; the slider's own signal is held back so that
    // the target is set once, with name, style and size together.
    m_fontRefreshers.insert(prefix, [font, name, slider, size] {
        name->setText(font->name);
        const QSignalBlocker blocker(slider);
        slider->setValue(std::clamp(font->pointSize, kSmallestFont, kLargestFont));
        size->setNum(font->pointSize);
    });
    connect(name, &FontNameLabel::doubleClicked, this,
            [this, prefix, font, applied] { chooseFont(prefix, font, applied); });
    return frame;
}

// Lets the user pick a font and copies it into the target. An empty result means cancelled, or
// refused because another chooser is open, and leaves everything as it was.
void DisplayFontsTab::chooseFont(const QString& prefix, PaneFontSpec* font,
                                 const std::function<void()>& applied)
{
    const std::optional<QFont> chosen = m_dialogs.chooseFont(window(), fontOf(*font));
    if (!chosen)
        return;
    font->name = chosen->family();
    // A font sized in pixels reports no point size, so the earlier size is kept.
    font->pointSize = chosen->pointSize() > 0 ? chosen->pointSize() : font->pointSize;
    font->bold = chosen->bold();
    font->italic = chosen->italic();
    // The frame is refreshed before the callback runs. With the slider's signal blocked there, a
    // change from size 10 to 14 reaches the callback once, from here, and not a second time
    // through the slider.
    if (const auto refresh = m_fontRefreshers.value(prefix))
        refresh();
    applied();
}

QWidget* DisplayFontsTab::buildClusterDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const auto clusterChanged = [this] { applyClusterStyle(); };

    auto* receive = new QGroupBox(QStringLiteral("Receive Pane"), page);
    auto* receiveGrid = new QGridLayout(receive);
    const std::array<const char*, PaneStyle::kRoleCount> roles{"Background", "Received",    "WWV",
                                                               "DX",         "Transmitted", "Error message"};
    // The loop index is both the row and the role: button 3, "DX", sets roleColors[3]. The
    // captions must therefore stay in the order of the roles. The index is captured by value
    // because the callback runs long after the loop has ended.
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        addColorButton(receive, receiveGrid, i, QStringLiteral("clusterDisplayColorButton%1").arg(i),
                       QString::fromLatin1(roles[size_t(i)]), QString(), m_clusterStyle.roleColors[size_t(i)],
                       [this, i](const RgbColor& color) {
                           m_clusterStyle.roleColors[size_t(i)] = color;
                           applyClusterStyle();
                       });
    // The font frame sits in the third column and spans all the colour rows.
    receiveGrid->addWidget(
        addFontFrame(receive, QStringLiteral("clusterDisplay"), &m_clusterStyle.paneFont, clusterChanged), 0,
        2, PaneStyle::kRoleCount, 1);
    layout->addWidget(receive);

    auto* transmit = new QGroupBox(QStringLiteral("Transmit Pane"), page);
    auto* transmitGrid = new QGridLayout(transmit);
    addColorButton(transmit, transmitGrid, 0, QStringLiteral("clusterKeyboardBackgroundColorButton"),
                   QStringLiteral("Background"), QString(), m_clusterStyle.keyboardBackgroundColor,
                   [this](const RgbColor& color) {
                       m_clusterStyle.keyboardBackgroundColor = color;
                       applyClusterStyle();
                   });
    addColorButton(transmit, transmitGrid, 1, QStringLiteral("clusterKeyboardTextColorButton"),
                   QStringLiteral("Text"), QString(), m_clusterStyle.keyboardColor,
                   [this](const RgbColor& color) {
                       m_clusterStyle.keyboardColor = color;
                       applyClusterStyle();
                   });
    transmitGrid->addWidget(addFontFrame(transmit, QStringLiteral("clusterKeyboard"),
                                         &m_clusterStyle.keyboardFont, clusterChanged),
                            0, 2, 2, 1);
    layout->addWidget(transmit);
    return page;
}

// Works like the cluster page, but the colours and fonts are separate members of this tab and each
// change goes through saveIrcStyle.
QWidget* DisplayFontsTab::buildIrcDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const auto ircChanged = [this] { saveIrcStyle(); };

    auto* receive = new QGroupBox(QStringLiteral("Receive Pane"), page);
    auto* receiveGrid = new QGridLayout(receive);
    // The IRC pane numbers its colours 0, 1, 2, 4, 5, 6; the swatches and settings run 0..5.
    const std::array<const char*, PaneStyle::kRoleCount> roles{"Background", "Received", "Transmitted",
                                                               "Status",     "Private",  "Error message"};
    // Only the button names use these numbers. Row 3, "Status", is button 4 but still stores its
    // colour at index 3. resetColors has the same table, and the two must agree or a reset misses
    // some swatches.
    const std::array<int, PaneStyle::kRoleCount> buttonNumbers{0, 1, 2, 4, 5, 6};
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        addColorButton(receive, receiveGrid, i,
                       QStringLiteral("ircDisplayColorButton%1").arg(buttonNumbers[size_t(i)]),
                       QString::fromLatin1(roles[size_t(i)]), QString(), m_ircColors[size_t(i)],
                       [this, i](const RgbColor& color) {
                           m_ircColors[size_t(i)] = color;
                           saveIrcStyle();
                       });
    receiveGrid->addWidget(addFontFrame(receive, QStringLiteral("ircDisplay"), &m_ircPaneFont, ircChanged), 0,
                           2, PaneStyle::kRoleCount, 1);
    layout->addWidget(receive);

    auto* transmit = new QGroupBox(QStringLiteral("Transmit Pane"), page);
    auto* transmitGrid = new QGridLayout(transmit);
    addColorButton(transmit, transmitGrid, 0, QStringLiteral("ircKeyboardBackgroundColorButton"),
                   QStringLiteral("Background"), QString(), m_ircKeyboardBackgroundColor,
                   [this](const RgbColor& color) {
                       m_ircKeyboardBackgroundColor = color;
                       saveIrcStyle();
                   });
    addColorButton(transmit, transmitGrid, 1, QStringLiteral("ircKeyboardTextColorButton"),
                   QStringLiteral("Text"), QString(), m_ircKeyboardColor, [this](const RgbColor& color) {
                       m_ircKeyboardColor = color;
                       saveIrcStyle();
                   });
    transmitGrid->addWidget(
        addFontFrame(transmit, QStringLiteral("ircKeyboard"), &m_ircKeyboardFont, ircChanged), 0, 2, 2, 1);
    layout->addWidget(transmit);
    return page;
}

// The need colours have no copy in this tab: they are read from SpotColors when the page is built,
// and a click writes straight back to it. The level index selects the caption, the tooltip and the
// colour alike.
QWidget* DisplayFontsTab::buildSpotDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* colors = new QGroupBox(QStringLiteral("Colors"), page);
    auto* grid = new QGridLayout(colors);
    const std::array<const char*, SpotColors::LevelCount> captions{"Unneeded DX", "Unconfirmed DX",
                                                                   "Unworked DX"};
    const std::array<const char*, SpotColors::LevelCount> explanations{
        "", "sets the spot color for worked but unconfirmed DX to that of the color selector",
        "sets the spot color for unworked DX to that of the color selector"};
    for (int i = 0; i < SpotColors::LevelCount; ++i)
        addColorButton(colors, grid, i, QStringLiteral("spotDisplayColorButton%1").arg(i),
                       QString::fromLatin1(captions[size_t(i)]), QString::fromLatin1(explanations[size_t(i)]),
                       m_spotColors.spotColor(i),
                       [this, i](const RgbColor& color) { m_spotColors.setSpotColor(i, color); });
    layout->addWidget(colors);
    layout->addWidget(addFontFrame(page, QStringLiteral("spotDisplay"), &m_spotFont,
                                   [this] { Q_EMIT spotGridFontChanged(fontOf(m_spotFont)); }));
    return page;
}

// Each cluster change, colour or font, ends here and passes on the complete style. Saving comes
// before the signal, so a receiver that reads the settings finds the new values.
void DisplayFontsTab::applyClusterStyle()
{
    m_clusterStyle.save(m_settings);
    Q_EMIT clusterStyleChanged(m_clusterStyle);
}

// Writes the whole IRC look even when a single value changed, which keeps the stored set
// consistent with the members. The signal comes last, so a window that reloads on it does not read
// a half-written style.
void DisplayFontsTab::saveIrcStyle()
{
    // Kept in the settings, where the IRC window reads its look.
    SettingsStore& store = m_settings;
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        store.saveColor(settings::ircPaneColor(i), m_ircColors[size_t(i)]);
    store.saveColor(settings::ircPaneStyle(QStringLiteral("KeyboardColor")), m_ircKeyboardColor);
    store.saveColor(settings::ircPaneStyle(QStringLiteral("KeyboardBackgroundColor")),
                    m_ircKeyboardBackgroundColor);
    // The pairs hold pointers to the two font members. The prefix "Pane" makes the names
    // PaneFontName, PaneFontSize, PaneFontBold and PaneFontItalic, the ones readIrcFont looks up.
    for (const auto& [prefix, font] : {std::pair{QStringLiteral("Pane"), &m_ircPaneFont},
                                       std::pair{QStringLiteral("Keyboard"), &m_ircKeyboardFont}}) {
        store.save(settings::ircPaneStyle(prefix + QStringLiteral("FontName")), font->name);
        store.saveInteger(settings::ircPaneStyle(prefix + QStringLiteral("FontSize")), font->pointSize);
        store.saveBoolean(settings::ircPaneStyle(prefix + QStringLiteral("FontBold")), font->bold);
        store.saveBoolean(settings::ircPaneStyle(prefix + QStringLiteral("FontItalic")), font->italic);
    }
    Q_EMIT ircStyleChanged();
}

// Resets the colours of all three pages and leaves the fonts and the colour selector alone. Each
// group updates its values and swatches first and is then saved or applied once, so receivers are
// not signalled for each colour.
void DisplayFontsTab::resetColors()
{
    for (int i = 0; i < PaneStyle::kRoleCount; ++i) {
        m_clusterStyle.roleColors[size_t(i)] = PaneStyle::defaultRoleColor(i);
        paintSwatch(QStringLiteral("clusterDisplayColorButton%1").arg(i),
                    m_clusterStyle.roleColors[size_t(i)]);
    }
    // A default-constructed PaneStyle supplies the factory keyboard colours, here for the cluster
    // panes and further down for the IRC panes as well.
    const PaneStyle factory;
    m_clusterStyle.keyboardColor = factory.keyboardColor;
    m_clusterStyle.keyboardBackgroundColor = factory.keyboardBackgroundColor;
    paintSwatch(QStringLiteral("clusterKeyboardTextColorButton"), factory.keyboardColor);
    paintSwatch(QStringLiteral("clusterKeyboardBackgroundColorButton"), factory.keyboardBackgroundColor);
    applyClusterStyle();

    const std::array<int, PaneStyle::kRoleCount> ircButtons{0, 1, 2, 4, 5, 6};
    for (int i = 0; i < PaneStyle::kRoleCount; ++i) {
        m_ircColors[size_t(i)] = ircDefaultColor(i);
        paintSwatch(QStringLiteral("ircDisplayColorButton%1").arg(ircButtons[size_t(i)]),
                    m_ircColors[size_t(i)]);
    }
    m_ircKeyboardColor = factory.keyboardColor;
    m_ircKeyboardBackgroundColor = factory.keyboardBackgroundColor;
    paintSwatch(QStringLiteral("ircKeyboardTextColorButton"), m_ircKeyboardColor);
    paintSwatch(QStringLiteral("ircKeyboardBackgroundColorButton"), m_ircKeyboardBackgroundColor);
    saveIrcStyle();

    // The reset must come before the loop, which reads the restored colours back from SpotColors
    // to repaint the swatches.
    m_spotColors.resetSpotColors();
    for (int i = 0; i < SpotColors::LevelCount; ++i)
        paintSwatch(QStringLiteral("spotDisplayColorButton%1").arg(i), m_spotColors.spotColor(i));
}

} // namespace tallyburn
