/*
 * Keeps the latest solar-flux report in memory and mirrors it in the settings. A new report runs
 * through updatePropagation(), which stores, saves and then signals; loadPropagation() fills the
 * same members from the settings at start-up. caption() is worked out from those members at each
 * call.
 */
#include "cluster/parsing/Propagation.h"

#include "common/LocaleInfo.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"

#include <QDateTime>

namespace tallyburn {

namespace {
const QString kSfiKey = QStringLiteral("WWVSFI");
const QString kAKey = QStringLiteral("WWVA");
const QString kKKey = QStringLiteral("WWVK");
const QString kTimeKey = QStringLiteral("WWVTime");
// Settings written before WCY bulletins were taken have no such key: their report was a
// WWV one.
const QString kSourceKey = QStringLiteral("WWVSource");
const QString kWwv = QStringLiteral("WWV");
const QString kWcy = QStringLiteral("WCY");

PropagationSource sourceNamed(const QString& text)
{
    // Whatever is not "WCY", the empty text included, counts as WWV; blanks around it and letter
    // case do not matter.
    return text.trimmed().compare(kWcy, Qt::CaseInsensitive) == 0 ? PropagationSource::Wcy
                                                                  : PropagationSource::Wwv;
}

const QString& nameOf(PropagationSource source)
{
    return source == PropagationSource::Wcy ? kWcy : kWwv;
}
} // namespace

Propagation::Propagation(SettingsStore& settings, const LocaleInfo& locale, QObject* parent)
    : QObject(parent), m_settings(settings), m_locale(locale)
{
}

QString Propagation::caption() const
{
    QString when = m_time;
    // generalDateTimeText: the spot date, a blank, hh:mm:ss
    const qsizetype blank = m_time.lastIndexOf(u' ');
    // The split is at the last blank, so a date that holds blanks itself stays whole. If either
    // half fails to parse, the stored text stays in the caption.
    if (blank > 0) {
        const QDate date = m_locale.parseSpotDate(m_time.left(blank));
        const QTime time = QTime::fromString(m_time.mid(blank + 1), QStringLiteral("HH:mm:ss"));
        // The stored time is already UTC and is marked so, which keeps it unshifted and true to
        // the "Z" added below. Seconds are dropped: 14:05:33 shows as "1405".
        if (date.isValid() && time.isValid())
            when = m_locale.locale().toString(QDateTime(date, time, Qt::UTC), QStringLiteral("dd-MMM HHmm"));
    }
    return nameOf(m_source) + QStringLiteral(" @ ") + when + QLatin1Char('Z');
}

void Propagation::updatePropagation(const QString& sfi, const QString& a, const QString& k,
                                    const QString& time, PropagationSource source)
{
    m_sfi = sfi;
    m_a = a;
    m_k = k;
    m_time = time;
    m_source = source;
    // Comes after the members are set, because it writes them, and before changed(), so that a
    // receiver reading the settings finds the new report.
    savePropagation(time);
    Q_EMIT changed();
}

void Propagation::loadPropagation()
{
    m_sfi = m_settings.get(settings::propagation(kSfiKey));
    m_a = m_settings.get(settings::propagation(kAKey));
    m_k = m_settings.get(settings::propagation(kKKey));
    m_time = m_settings.get(settings::propagation(kTimeKey));
    m_source = sourceNamed(m_settings.get(settings::propagation(kSourceKey)));
    Q_EMIT changed();
}

void Propagation::savePropagation(const QString& time)
{
    m_settings.save(settings::propagation(kSfiKey), m_sfi);
    m_settings.save(settings::propagation(kAKey), m_a);
    m_settings.save(settings::propagation(kKKey), m_k);
    // The time comes from the argument; m_time is neither read nor changed here.
    m_settings.save(settings::propagation(kTimeKey), time);
    m_settings.save(settings::propagation(kSourceKey), nameOf(m_source));
}

} // namespace tallyburn
