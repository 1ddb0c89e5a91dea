#pragma once

#include <QObject>
#include <QString>

namespace tallyburn {

// Which kind of bulletin a report came from; the frame caption names it.
enum class PropagationSource {
    Wwv, // "WWV de NODE <18>: SFI=70, A=5, K=1, ..."
    Wcy, // "WCY de DK0WCY-1 <18> : K=3 expK=2 A=10 R=58 SFI=112 ..."
};

// One solar-flux bulletin as a node sent it: the three index texts unchecked beyond being
// digits, and the time it arrived.
struct PropagationReport {
    QString sfi;
    QString a;
    QString k;
    QString time; // the arrival time (UTC) as generalDateTimeText writes it
    PropagationSource source = PropagationSource::Wwv;

    friend bool operator==(const PropagationReport&, const PropagationReport&) = default;
};

class LocaleInfo;
class SettingsStore;

// The latest solar-flux report (SFI, A and K index and when it arrived), whichever cluster
// window or the IRC channel brought it. Every report is written to the settings at once, so
// a run that ends without a clean shutdown, or a headless run, still starts with it next time.
class Propagation : public QObject {
    Q_OBJECT
public:
    Propagation(SettingsStore& settings, const LocaleInfo& locale, QObject* parent = nullptr);

    QString sfi() const { return m_sfi; }
    QString a() const { return m_a; }
    QString k() const { return m_k; }
    // The report's arrival time as it was stored (generalDateTimeText of UTC).
    QString time() const { return m_time; }
    PropagationSource source() const { return m_source; }

    // The frame title of the main window: "WWV @ " (or "WCY @ " for a WCY bulletin) + the
    // time as "dd-MMM hhmm" + "Z". A stored time that is no date is shown as it is; an empty
    // one gives "WWV @ Z".
    QString caption() const;

    // A new report: keeps it, saves it and tells the displays.
    void updatePropagation(const QString& sfi, const QString& a, const QString& k, const QString& time,
                           PropagationSource source = PropagationSource::Wwv);
    // At start-up: the last report saved, or empty texts when there was none.
    void loadPropagation();
    // Writes the three index texts and the given time text to "WWVSFI", "WWVA", "WWVK" and
    // "WWVTime" of section "Spot", and the bulletin kind ("WWV" or "WCY") to "WWVSource".
    void savePropagation(const QString& time);

Q_SIGNALS:
    void changed();

private:
    SettingsStore& m_settings;
    const LocaleInfo& m_locale;
    QString m_sfi;
    QString m_a;
    QString m_k;
    QString m_time;
    PropagationSource m_source = PropagationSource::Wwv;
};

} // namespace tallyburn
