#pragma once

#include <QLocale>
#include <QString>

namespace tallyburn {

class Clock;
class ErrorLog;
class ExpansionEngine;
class ParameterSet;
class UserMessages;

// What a cluster connection uses of the rest of the program. The slot's settings are read
// from the parameter set each time they are needed, so an edit in the configuration takes
// effect at the next connection, login or transmission.
struct ClusterServices {
    ParameterSet& parameters;
    ExpansionEngine& expansion; // login parameters
    ErrorLog& errorLog;
    UserMessages& messages;             // "Illegal Telnet Port" and the like
    const Clock& clock;                 // caption and error-line times
    QString programFolder;              // named in the caption once something has been logged
    QLocale locale = QLocale::system(); // month abbreviations in the caption and error lines
};

} // namespace tallyburn
