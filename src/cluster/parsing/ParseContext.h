#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tallyburn {

class BandModeTable;
class LocaleInfo;

// What the line parser needs besides the line, taken at the moment a chunk arrives, so that
// an edited callsign or caption applies from the next line on.
struct ParseContext {
    QDateTime now;                        // current UTC date and time
    QString myCallsign;                   // the operator's callsign
    QString operatorLocationName;         // label of the operator's own origin area ("EU", "?" ...)
    QString network;                      // caption of the window's host slot
    const BandModeTable* bands = nullptr; // must be set
    const LocaleInfo* locale = nullptr;   // must be set
    // The origin area label of a spotting station; "?" for everyone while unset.
    std::function<QString(const QString& spotter)> originOf;
};

} // namespace tallyburn
