// The "Display Fonts" tab of the configuration window: the colour selector, the colour
// buttons and the font frames of the cluster, IRC and spot grid displays.
#include "config/ui/Config.h"

#include "common/DesktopShell.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "config/ui/ConfigDialogs.h"
#include "config/ui/FontNameLabel.h"
#include "app/Session.h"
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

// The travel of the font size sliders, in points. It does not limit the fonts themselves:
// readIrcFont accepts 4 to 96 and the font chooser may return other sizes, so wherever a slider is
// set the size is clamped for the slider alone.
constexpr int kSmallestFont = 6;
constexpr int kLargestFont = 36;

// Unpacks a stored colour with red in the lowest byte, then green, then blue. That is the reverse
// of the 0xRRGGBB order of QRgb, so the number must not be passed to QColor directly: 255 is red
// here, and 16711680 (0xFF0000) is blue.
QColor colorOf(int stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

// Reads a colour kept as decimal text. Text that is not a number, a negative value or one above
// 0xFFFFFF gives the fallback: " 255 " reads as 255, while "-1" and "16777216" do not count. The
// result therefore fits the three bytes that colorOf takes apart.
int readColor(const SettingsStore& store, const Setting& setting, int fallback)
{
    bool ok = false;
    const int value = store.get(setting).trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 0xFFFFFF ? value : fallback;
}

// Collects one font from four settings that share a prefix, "Pane" or "Keyboard". The name is
// taken as stored, even if it is blank, while the size is checked.
PaneFontSpec readIrcFont(const SettingsStore& store, const QString& prefix)
{
    PaneFontSpec font;
    font.name = store.get(settings::ircPaneStyle(prefix + QStringLiteral("FontName"))).trimmed();
    bool ok = false;
    const int size = store.get(settings::ircPaneStyle(prefix + QStringLiteral("FontSize"))).trimmed().toInt(&ok);
    // A size that is unreadable or outside 4 to 96 becomes 10: "48" is kept, "200" and "big" both
    // give 10.
    font.pointSize = ok && size >= 4 && size <= 96 ? size : 10;
    // Only the word True counts, in any case and with blanks around it; "1" or "yes" reads as
    // false. saveIrcStyle writes the matching True and False.
    const auto flag = [&](const char* what) {
        return store.get(settings::ircPaneStyle(prefix + QLatin1String(what))).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    };
    font.bold = flag("FontBold");
    font.italic = flag("FontItalic");
    return font;
}

// Turns a stored font into a QFont, both as the chooser's starting point and for the spot grid's
// signal. QFont::setPointSize needs a size above zero, which the places that fill a PaneFontSpec
// in this tab see to.
QFont fontOf(const PaneFontSpec& wanted)
{
    QFont font(wanted.name);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

// In the order of m_ircColors, which is also the order of the captions in buildIrcDisplayPage:
// white background, black received, blue transmitted, red status, green private and magenta error
// text, as colorOf unpacks them. The table serves both as the fallback when loading and as the
// target of Reset.
constexpr int kIrcDefaultColors[PaneStyle::kRoleCount] = {16777215, 0, 16711680, 255, 32768, 16711935};

} // namespace

// Loads the IRC look first and builds the pages afterwards, because the swatches, sliders and
// labels take their first values from the members while they are built. Reading the settings later
// would leave the controls showing old values.
QWidget* Config::buildDisplayTab()
{
    const SettingsStore& store = m_session.settings();
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        m_ircColors[size_t(i)] = readColor(store, settings::ircPaneColor(i), kIrcDefaultColors[i]);
    // The default is given twice, as text within the setting and as the number readColor falls
    // back to when the stored text is unusable. Change both together.
    m_ircKeyboardColor = readColor(store, settings::ircPaneStyle(QStringLiteral("KeyboardColor"), QStringLiteral("16711680")), 16711680);
    m_ircKeyboardBackgroundColor =
        readColor(store, settings::ircPaneStyle(QStringLiteral("KeyboardBackgroundColor"), QStringLiteral("16777215")), 16777215);
    m_ircPaneFont = readIrcFont(store, QStringLiteral("Pane"));
    m_ircKeyboardFont = readIrcFont(store, QStringLiteral("Keyboard"));
    // The spot grid's font starts from the application font rather than from the settings.
    // QFont::pointSize returns -1 for a font sized in pixels, and 10 is used then.
    const QFont gridFont = QApplication::font();
    m_spotFont.name = gridFont.family();
    m_spotFont.pointSize = gridFont.pointSize() > 0 ? gridFont.pointSize() : 10;

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(buildColorSelector());
    auto* inner = new QTabWidget(page);
    inner->setObjectName(QStringLiteral("DisplayTab"));
    inner->addTab(buildClusterDisplayPage(), QStringLiteral("DX Cluster"));
    inner->addTab(buildIrcDisplayPage(), QStringLiteral("IRC"));
    inner->addTab(buildSpotDisplayPage(), QStringLiteral("Spot Database"));
    layout->addWidget(inner);

    auto* buttons = new QHBoxLayout;
    QPushButton* reset = addButton(QStringLiteral("ResetDisplayColorCmd"), QStringLiteral("Reset"),
                                   QStringLiteral("sets colors to their original \"factory-delivered\" values "));
    connect(reset, &QPushButton::clicked, this, &Config::resetColors);
    QPushButton* help = addButton(QStringLiteral("ConfigDisplayHelpCmd"), QStringLiteral("Help"),
                                  QStringLiteral("display online help"));
    connect(help, &QPushButton::clicked, this,
            [this] { m_session.desktop().invokeHelp(QStringLiteral("ConfigurationDisplay.htm")); });
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    return page;
}

// Builds one slider and one value label for each of red, green and blue. The array index is the
// channel: updateSelectedColor relies on 0 being red, 1 green and 2 blue.
QWidget* Config::buildColorSelector()
{
    auto* frame = new QGroupBox(QStringLiteral("Color Selector"), this);
    frame->setObjectName(QStringLiteral("ColorSelectorFrame"));
    auto* layout = new QHBoxLayout(frame);
    m_selectedSwatch = new QLabel(frame);
    m_selectedSwatch->setObjectName(QStringLiteral("ColorSwatch"));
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
        slider->setObjectName(QStringLiteral("ColorSlider%1").arg(i));
        // The range is one byte, so that the channels cannot run into each other when they are
        // packed into one number. It is set before the signal is connected, so no update runs
        // while the arrays are still incomplete.
        slider->setRange(0, 255);
        explain(slider, QString::fromLatin1(explanations[size_t(i)]));
        auto* value = new QLabel(QStringLiteral("0"), channel);
        value->setObjectName(QStringLiteral("ColorValue%1").arg(i));
        value->setMinimumWidth(28);
        channelLayout->addWidget(slider, 1);
        channelLayout->addWidget(value);
        connect(slider, &QSlider::valueChanged, this, &Config::updateSelectedColor);
        m_colorSliders[size_t(i)] = slider;
        m_colorValues[size_t(i)] = value;
        layout->addWidget(channel, 1);
    }
    // Only now do all three sliders and labels exist, which updateSelectedColor needs. The call
    // brings the labels, the selected colour and the swatch into line with the sliders' starting
    // value 0, which is black.
    updateSelectedColor();
    return frame;
}

// Runs at every move of any slider and works out the whole colour afresh from all three. It
// changes only the selector; the displays keep their colours until a colour button is clicked.
void Config::updateSelectedColor()
{
    for (size_t i = 0; i < 3; ++i)
        m_colorValues[i]->setNum(m_colorSliders[i]->value());
    // Packs the channels in the layout colorOf reads. Red 255, green 128 and blue 0 give 255 + 256
    // * 128 = 33023, and colorOf takes the same three values out of it again.
    m_selectedColor = m_colorSliders[0]->value() + 256 * m_colorSliders[1]->value() + 65536 * m_colorSliders[2]->value();
    QPalette palette = m_selectedSwatch->palette();
    palette.setColor(QPalette::Window, colorOf(m_selectedColor));
    m_selectedSwatch->setPalette(palette);
}

// The name does three jobs: it identifies the button, names the swatch with "Swatch" added, and is
// the key under which resetColors finds the swatch again. It has to be unique across the three
// display pages. What a click changes is left to the caller's apply function.
void Config::addColorButton(QWidget* parent, QGridLayout* grid, int row, const QString& name, const QString& caption,
                            const QString& explanation, int color, std::function<void(int)> apply)
{
    QPushButton* button = addButton(name, caption, explanation);
    button->setParent(parent);
    auto* swatch = new QLabel(parent);
    swatch->setObjectName(name + QStringLiteral("Swatch"));
    swatch->setFixedSize(24, 16);
    swatch->setAutoFillBackground(true);
    // The swatch must be entered before paintSwatch is called, since that looks it up by name and
    // does nothing if it is not there.
    m_swatches.insert(name, swatch);
    paintSwatch(name, color);
    // The lambda reads m_selectedColor when clicked, not when built, so it takes whatever the
    // sliders show at that moment. The new colour is applied first and the swatch painted after
    // it.
    connect(button, &QPushButton::clicked, this, [this, name, apply = std::move(apply)] {
        apply(m_selectedColor);
        paintSwatch(name, m_selectedColor);
    });
    grid->addWidget(button, row, 0);
    grid->addWidget(swatch, row, 1);
}

// Changes only what is shown beside a button; storing the colour is the caller's task. A name
// without a swatch is passed over.
void Config::paintSwatch(const QString& buttonName, int color)
{
    QLabel* swatch = m_swatches.value(buttonName);
    if (!swatch)
        return;
    QPalette palette = swatch->palette();
    // Setting the Window role is enough because the swatch fills its background automatically.
    palette.setColor(QPalette::Window, colorOf(color));
    swatch->setPalette(palette);
    // Keeps the packed number on the widget too, so the colour can be read back without taking the
    // palette apart.
    swatch->setProperty("tallyburnColor", color);
}

// The slider, the refresher and the chooser all work on the caller's font through the pointer, so
// it must stay valid as long as the frame. The callers pass members of this window. The prefix is
// the key of the refresher, so two frames with the same prefix would leave only the later one
// refreshed.
QWidget* Config::addFontFrame(QWidget* parent, const QString& prefix, PaneFontSpec* font, std::function<void()> applied)
{
    auto* frame = new QGroupBox(QStringLiteral("Font"), parent);
    auto* layout = new QHBoxLayout(frame);
    auto* name = new FontNameLabel(font->name, frame);
    name->setObjectName(prefix + QStringLiteral("FontSelector"));
    explain(name, QStringLiteral("double-click to select a font"));
    auto* slider = new QSlider(Qt::Horizontal, frame);
    slider->setObjectName(prefix + QStringLiteral("FontSizeSlider"));
    slider->setRange(kSmallestFont, kLargestFont);
    // The value is set before the signal is connected, so building a frame applies nothing. A 48
    // point font puts the slider at its end, 36, while the label beside it shows the true 48.
    slider->setValue(std::clamp(font->pointSize, kSmallestFont, kLargestFont));
    auto* size = new QLabel(QString::number(font->pointSize), frame);
    size->setObjectName(prefix + QStringLiteral("FontSizeLabel"));
    layout->addWidget(name, 1);
    layout->addWidget(slider, 1);
    layout->addWidget(size);
    // With a slider's default tracking this runs at each step of a drag, so the display follows at
    // once and applied is called for every new size. A value equal to the present size only
    // rewrites the label.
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
        // Blocking the signal also protects sizes beyond the slider. For a chosen 48 point font
        // the slider goes to 36; if that were reported, the handler above would overwrite the 48
        // with 36. As it is, the font and the label keep 48.
        slider->setValue(std::clamp(font->pointSize, kSmallestFont, kLargestFont));
        size->setNum(font->pointSize);
    });
    connect(name, &FontNameLabel::doubleClicked, this, [this, prefix, font, applied] { chooseFont(prefix, font, applied); });
    return frame;
}

// Fills the font from the chooser, refreshes the frame and then calls applied once. A cancel
// leaves the font and the display unchanged.
void Config::chooseFont(const QString& prefix, PaneFontSpec* font, const std::function<void()>& applied)
{
    // One chooser at a time: a second double-click while it is open does nothing.
    if (m_dialogBusy)
        return;
    m_dialogBusy = true;
    const std::optional<QFont> chosen = m_dialogs.chooseFont(this, fontOf(*font));
    m_dialogBusy = false;
    if (!chosen)
        return;
    font->name = chosen->family();
    // A chosen font sized in pixels reports a point size of -1; the previous size is kept in that
    // case.
    font->pointSize = chosen->pointSize() > 0 ? chosen->pointSize() : font->pointSize;
    font->bold = chosen->bold();
    font->italic = chosen->italic();
    // The prefix must be the one given to addFontFrame. An unknown one yields an empty function,
    // which is skipped, and the font is still applied.
    if (const auto refresh = m_fontRefreshers.value(prefix))
        refresh();
    applied();
}

// Every control here changes one field of m_clusterStyle and then calls applyClusterStyle, so each
// change is saved and announced by itself.
QWidget* Config::buildClusterDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const auto clusterChanged = [this] { applyClusterStyle(); };

    auto* receive = new QGroupBox(QStringLiteral("Receive Pane"), page);
    auto* receiveGrid = new QGridLayout(receive);
    const std::array<const char*, PaneStyle::kRoleCount> roles{"Background", "Received", "WWV",
                                                               "DX",         "Transmitted", "Error message"};
    // One index ties together the button's number, its caption and its place in roleColors, so the
    // captions must stay in the order of that array.
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        addColorButton(receive, receiveGrid, i, QStringLiteral("ClusterDisplayColorCmd%1").arg(i),
                       QString::fromLatin1(roles[size_t(i)]), QString(), m_clusterStyle.roleColors[size_t(i)],
                       [this, i](int color) {
                           m_clusterStyle.roleColors[size_t(i)] = color;
                           applyClusterStyle();
                       });
    // The font frame stands in column 2, beside the buttons and swatches, and spans all the colour
    // rows.
    receiveGrid->addWidget(addFontFrame(receive, QStringLiteral("ClusterDisplay"), &m_clusterStyle.paneFont, clusterChanged),
                           0, 2, PaneStyle::kRoleCount, 1);
    layout->addWidget(receive);

    auto* transmit = new QGroupBox(QStringLiteral("Transmit Pane"), page);
    auto* transmitGrid = new QGridLayout(transmit);
    addColorButton(transmit, transmitGrid, 0, QStringLiteral("ClusterKeyboardBackgroundColorCmd"),
                   QStringLiteral("Background"), QString(), m_clusterStyle.keyboardBackgroundColor, [this](int color) {
                       m_clusterStyle.keyboardBackgroundColor = color;
                       applyClusterStyle();
                   });
    addColorButton(transmit, transmitGrid, 1, QStringLiteral("ClusterKeyboardTextColorCmd"), QStringLiteral("Text"),
                   QString(), m_clusterStyle.keyboardColor, [this](int color) {
                       m_clusterStyle.keyboardColor = color;
                       applyClusterStyle();
                   });
    transmitGrid->addWidget(
        addFontFrame(transmit, QStringLiteral("ClusterKeyboard"), &m_clusterStyle.keyboardFont, clusterChanged), 0, 2, 2, 1);
    layout->addWidget(transmit);
    return page;
}

// Works like the cluster page, but each change ends in saveIrcStyle, which writes the settings and
// emits no signal.
QWidget* Config::buildIrcDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const auto ircChanged = [this] { saveIrcStyle(); };

    auto* receive = new QGroupBox(QStringLiteral("Receive Pane"), page);
    auto* receiveGrid = new QGridLayout(receive);
    // The IRC pane numbers its colours 0, 1, 2, 4, 5, 6; the swatches and settings run 0..5.
    const std::array<const char*, PaneStyle::kRoleCount> roles{"Background", "Received", "Transmitted",
                                                               "Status",     "Private",  "Error message"};
    // Translates the running index into the number in the button's name: index 3, "Status", is the
    // button IRCDisplayColorCmd4 but edits m_ircColors[3]. resetColors has the same table, and if
    // the two differ, Reset misses swatches or paints the wrong ones.
    const std::array<int, PaneStyle::kRoleCount> buttonNumbers{0, 1, 2, 4, 5, 6};
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        addColorButton(receive, receiveGrid, i, QStringLiteral("IRCDisplayColorCmd%1").arg(buttonNumbers[size_t(i)]),
                       QString::fromLatin1(roles[size_t(i)]), QString(), m_ircColors[size_t(i)], [this, i](int color) {
                           m_ircColors[size_t(i)] = color;
                           saveIrcStyle();
                       });
    receiveGrid->addWidget(addFontFrame(receive, QStringLiteral("IRCDisplay"), &m_ircPaneFont, ircChanged), 0, 2,
                           PaneStyle::kRoleCount, 1);
    layout->addWidget(receive);

    auto* transmit = new QGroupBox(QStringLiteral("Transmit Pane"), page);
    auto* transmitGrid = new QGridLayout(transmit);
    addColorButton(transmit, transmitGrid, 0, QStringLiteral("IRCKeyboardBackgroundColorCmd"),
                   QStringLiteral("Background"), QString(), m_ircKeyboardBackgroundColor, [this](int color) {
                       m_ircKeyboardBackgroundColor = color;
                       saveIrcStyle();
                   });
    addColorButton(transmit, transmitGrid, 1, QStringLiteral("IRCKeyboardTextColorCmd"), QStringLiteral("Text"),
                   QString(), m_ircKeyboardColor, [this](int color) {
                       m_ircKeyboardColor = color;
                       saveIrcStyle();
                   });
    transmitGrid->addWidget(addFontFrame(transmit, QStringLiteral("IRCKeyboard"), &m_ircKeyboardFont, ircChanged), 0, 2,
                            2, 1);
    layout->addWidget(transmit);
    return page;
}

// The need colours have no copy in this window: the swatches start from SpotColors and a click
// writes to it directly. The font takes another way, as a signal sent whenever it changes, and is
// not saved here.
QWidget* Config::buildSpotDisplayPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* colors = new QGroupBox(QStringLiteral("Colors"), page);
    auto* grid = new QGridLayout(colors);
    const std::array<const char*, SpotColors::LevelCount> captions{"Unneeded DX", "Unconfirmed DX", "Unworked DX"};
    const std::array<const char*, SpotColors::LevelCount> explanations{
        "", "sets the spot color for worked but unconfirmed DX to that of the color selector",
        "sets the spot color for unworked DX to that of the color selector"};
    // The index is the need level that SpotColors uses, so the captions have to follow its order.
    for (int i = 0; i < SpotColors::LevelCount; ++i)
        addColorButton(colors, grid, i, QStringLiteral("SpotDisplayColorCmd%1").arg(i),
                       QString::fromLatin1(captions[size_t(i)]), QString::fromLatin1(explanations[size_t(i)]),
                       m_session.spotColors().spotColor(i),
                       [this, i](int color) { m_session.spotColors().setSpotColor(i, color); });
    layout->addWidget(colors);
    layout->addWidget(addFontFrame(page, QStringLiteral("SpotDisplay"), &m_spotFont,
                                   [this] { Q_EMIT spotGridFontChanged(fontOf(m_spotFont)); }));
    return page;
}

// The style is saved before the signal goes out, so a receiver that looks in the settings already
// finds the new values there.
void Config::applyClusterStyle()
{
    m_clusterStyle.save(m_session.settings());
    Q_EMIT clusterStyleChanged(m_clusterStyle);
}

// Writes the complete IRC look after any single change. The keys and formats are those
// buildDisplayTab and readIrcFont read: colours as decimal numbers, styles as True or False.
void Config::saveIrcStyle()
{
    // Kept in the settings, where the IRC window reads its look.
    SettingsStore& store = m_session.settings();
    for (int i = 0; i < PaneStyle::kRoleCount; ++i)
        store.save(settings::ircPaneColor(i), QString::number(m_ircColors[size_t(i)]));
    store.save(settings::ircPaneStyle(QStringLiteral("KeyboardColor")), QString::number(m_ircKeyboardColor));
    store.save(settings::ircPaneStyle(QStringLiteral("KeyboardBackgroundColor")),
               QString::number(m_ircKeyboardBackgroundColor));
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    // These prefixes belong to the settings and are not the widget prefixes "IRCDisplay" and
    // "IRCKeyboard" given to addFontFrame.
    for (const auto& [prefix, font] : {std::pair{QStringLiteral("Pane"), &m_ircPaneFont},
                                       std::pair{QStringLiteral("Keyboard"), &m_ircKeyboardFont}}) {
        store.save(settings::ircPaneStyle(prefix + QStringLiteral("FontName")), font->name);
        store.save(settings::ircPaneStyle(prefix + QStringLiteral("FontSize")), QString::number(font->pointSize));
        store.save(settings::ircPaneStyle(prefix + QStringLiteral("FontBold")), flag(font->bold));
        store.save(settings::ircPaneStyle(prefix + QStringLiteral("FontItalic")), flag(font->italic));
    }
}

// Puts the colours of all three displays back and leaves the fonts alone. The swatches are
// repainted by name, because changing a stored colour does not touch them.
void Config::resetColors()
{
    for (int i = 0; i < PaneStyle::kRoleCount; ++i) {
        m_clusterStyle.roleColors[size_t(i)] = PaneStyle::defaultRoleColor(i);
        paintSwatch(QStringLiteral("ClusterDisplayColorCmd%1").arg(i), m_clusterStyle.roleColors[size_t(i)]);
    }
    // A newly constructed PaneStyle supplies the default keyboard colours, for the cluster windows
    // here and for the IRC window below.
    const PaneStyle factory;
    m_clusterStyle.keyboardColor = factory.keyboardColor;
    m_clusterStyle.keyboardBackgroundColor = factory.keyboardBackgroundColor;
    paintSwatch(QStringLiteral("ClusterKeyboardTextColorCmd"), factory.keyboardColor);
    paintSwatch(QStringLiteral("ClusterKeyboardBackgroundColorCmd"), factory.keyboardBackgroundColor);
    // Called once, after all the cluster colours are set, so the windows get one complete style
    // instead of one for each colour.
    applyClusterStyle();

    const std::array<int, PaneStyle::kRoleCount> ircButtons{0, 1, 2, 4, 5, 6};
    for (int i = 0; i < PaneStyle::kRoleCount; ++i) {
        m_ircColors[size_t(i)] = kIrcDefaultColors[i];
        paintSwatch(QStringLiteral("IRCDisplayColorCmd%1").arg(ircButtons[size_t(i)]), kIrcDefaultColors[i]);
    }
    m_ircKeyboardColor = factory.keyboardColor;
    m_ircKeyboardBackgroundColor = factory.keyboardBackgroundColor;
    paintSwatch(QStringLiteral("IRCKeyboardTextColorCmd"), m_ircKeyboardColor);
    paintSwatch(QStringLiteral("IRCKeyboardBackgroundColorCmd"), m_ircKeyboardBackgroundColor);
    saveIrcStyle();

    // SpotColors resets itself first, and the swatches are then painted from what it reports. Its
    // defaults therefore need not be known here.
    m_session.spotColors().resetSpotColors();
    for (int i = 0; i < SpotColors::LevelCount; ++i)
        paintSwatch(QStringLiteral("SpotDisplayColorCmd%1").arg(i), m_session.spotColors().spotColor(i));
}

} // namespace tallyburn
