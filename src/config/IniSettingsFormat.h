#pragma once

#include <QSettings>

namespace tallyburn {

// The INI dialect of the suite's settings files, plugged into QSettings so that we keep its
// file locking, atomic replacement and change detection. Section and key names are folded
// to lower case when a file is read, whatever capitalisation another program of the suite
// wrote, so one lower-cased lookup finds them; this program writes them lower-cased.
// Values keep every character: backslash, quote, carriage return, line feed, tab and the
// other control codes are escaped, so multi-line macro contents survive a round trip.
class IniSettingsFormat {
public:
    // Registered once per process; every SettingsStore file uses it.
    static QSettings::Format format();

    static bool read(QIODevice& device, QSettings::SettingsMap& map);
    static bool write(QIODevice& device, const QSettings::SettingsMap& map);

    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& text);
};

} // namespace tallyburn
