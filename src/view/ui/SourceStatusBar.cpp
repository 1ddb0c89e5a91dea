/*
 * Keeps a row of small indicators in step with the spot sources and the sibling links. The
 * constructor creates the widgets, connects the change signals and fills the indicators once;
 * after that a signal leads to a method that reads the current state afresh. The status, the links
 * and the locale are held by reference and must outlive the bar.
 */
#include "view/ui/SourceStatusBar.h"

#include "cluster/SocketStateName.h"
#include "common/LocaleInfo.h"
#include "links/SiblingLinks.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace tallyburn {

namespace {

// Created without a parent: addWidget or addPermanentWidget makes the status bar its owner.
QLabel* statusLabel(const QString& name, const QString& tip)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setToolTip(tip);
    return label;
}

} // namespace

SourceStatusBar::SourceStatusBar(const SourceStatus& status, const SiblingLinks& siblings,
                                 const LocaleInfo& locale, QWidget* parent)
    : QStatusBar(parent), m_status(status), m_siblings(siblings), m_locale(locale)
{
    setObjectName(QStringLiteral("statusBar"));
    // The main window is resized from its own edges; a grip here would be a second one.
    setSizeGripEnabled(false);
    for (int index = 0; index < SourceStatus::kSourceCount; ++index) {
        const bool irc = index == SourceStatus::kIrcSource;
        QLabel* label =
            irc ? statusLabel(QStringLiteral("ircStatusLabel"), QStringLiteral("state of the IRC connection"))
                : statusLabel(
                    QStringLiteral("cluster%1StatusLabel").arg(index + 1),
                    QStringLiteral("state of the connection to Telnet DX Cluster %1").arg(index + 1));
        m_sources[size_t(index)] = label;
        addWidget(label);
        // Needs the label stored in m_sources and already added to the bar: making a label without
        // a parent visible would open it as a window of its own.
        showSource(index);
    }

    m_warning = new QToolButton;
    m_warning->setObjectName(QStringLiteral("warningButton"));
    m_warning->setAutoRaise(true);
    m_warning->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_warning->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_warning->setToolTip(QStringLiteral("click to open the error log"));
    connect(m_warning, &QToolButton::clicked, this, &SourceStatusBar::errorLogRequested);
    // Permanent widgets sit at the right end in the order they are added, and a temporary status
    // message does not cover them as it does the source labels.
    addPermanentWidget(m_warning);
    m_radio = statusLabel(QStringLiteral("radioStatusLabel"),
                          QStringLiteral("transceiver's current frequency and mode"));
    addPermanentWidget(m_radio);
    m_reports =
        statusLabel(QStringLiteral("spotRateLabel"),
                    QStringLiteral("spots recorded in the last minute (new entries and combined reports)"));
    addPermanentWidget(m_reports);
    m_entries =
        statusLabel(QStringLiteral("entryCountLabel"), QStringLiteral("entries in the spot database"));
    addPermanentWidget(m_entries);

    connect(&m_status, &SourceStatus::sourceChanged, this, &SourceStatusBar::showSource);
    connect(&m_status, &SourceStatus::countsChanged, this, &SourceStatusBar::showCounts);
    connect(&m_status, &SourceStatus::warningChanged, this, &SourceStatusBar::showWarning);
    connect(&m_siblings, &SiblingLinks::linkChanged, this, &SourceStatusBar::showRadio);
    connect(&m_siblings, &SiblingLinks::transceiverReadoutChanged, this, &SourceStatusBar::showRadio);
    // These three use the widgets created above; without them the fields would stay unfilled until
    // the first change.
    showCounts();
    showRadio();
    showWarning();
}

QString SourceStatusBar::sourceName(int index, const QString& caption)
{
    // A caption of blanks counts as empty, and "  Home " becomes "Home".
    if (!caption.trimmed().isEmpty())
        return caption.trimmed();
    if (index == SourceStatus::kIrcSource)
        return QStringLiteral("IRC");
    return QStringLiteral("DXC%1").arg(index + 1);
}

void SourceStatusBar::showSource(int index)
{
    // The index goes straight into a fixed array below, so one out of range is ignored.
    if (index < 0 || index >= SourceStatus::kSourceCount)
        return;
    const SourceStatus::SourceState state = m_status.source(index);
    QLabel* label = m_sources[size_t(index)];
    // The state in the words of the source's own window caption.
    label->setText(sourceName(index, state.caption) + QStringLiteral(": ")
                   + socketStateName(state.socketState));
    label->setVisible(state.enabled);
}

// Numbers follow the given locale: 12345 entries read "12,345" with US English settings.
void SourceStatusBar::showCounts()
{
    const QLocale& locale = m_locale.locale();
    m_reports->setText(QStringLiteral("Spots/min: ") + locale.toString(m_status.reportsLastMinute()));
    m_entries->setText(QStringLiteral("Entries: ") + locale.toString(m_status.entryCount()));
}

void SourceStatusBar::showRadio()
{
    const bool up = m_siblings.isLinkUp(SiblingLinks::Sibling::TransceiverControl);
    m_radio->setVisible(up);
    // Cleared as well as hidden, so that no old frequency is left in the label.
    if (!up) {
        m_radio->clear();
        return;
    }
    QString text = QStringLiteral("Radio ") + m_siblings.transceiverFrequencyText() + QStringLiteral(" kHz");
    const QString mode = m_siblings.transceiverModeText();
    // Without a mode the text ends at "kHz"; with "CW" it ends in "kHz CW".
    if (!mode.isEmpty())
        text += u' ' + mode;
    m_radio->setText(text);
}

void SourceStatusBar::showWarning()
{
    // Dropped spots take precedence over logged errors in the text: 1 gives "1 spot dropped", 3
    // gives "3 spots dropped" and 0 gives "Errors logged". Whether the button shows is decided by
    // hasWarning() alone.
    const int dropped = m_status.droppedSpots();
    if (dropped > 0)
        m_warning->setText(
            m_locale.locale().toString(dropped)
            + (dropped == 1 ? QStringLiteral(" spot dropped") : QStringLiteral(" spots dropped")));
    else
        m_warning->setText(QStringLiteral("Errors logged"));
    m_warning->setVisible(m_status.hasWarning());
}

} // namespace tallyburn
