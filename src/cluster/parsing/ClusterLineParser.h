#pragma once

#include "cluster/parsing/Propagation.h"
#include "spots/SpotRequest.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace tallyburn {

// The colour a receive pane gives a line; the numbers are the indices of the "PaneColor"
// settings of the "Display" section.
enum class PaneColorRole : int {
    Background = 0,
    Received = 1,
    WWV = 2,
    DX = 3,
    Transmitted = 4,
    ErrorMessage = 5,
};

class BandModeTable;
class LocaleInfo;

// What the line parser needs besides the line, taken at the moment a chunk arrives, so that
// an edited callsign or caption applies from the next line on.
struct ParseContext {
    QDateTime now;                        // current UTC date and time
    QString myCallsign;                   // the operator's callsign
    QString operatorLocationName;         // label of the operator's own origin area ("EU", "?" ...)
    QString network;                      // caption of the window's host slot
    bool wcyBulletins = false;            // WCY bulletins are propagation reports too
    const BandModeTable* bands = nullptr; // must be set
    const LocaleInfo* locale = nullptr;   // must be set
    // The origin area label of a spotting station; "?" for everyone while unset.
    std::function<QString(const QString& spotter)> originOf;
};

// What one received line comes to: the text for the receive pane in the colour of its kind,
// and at most one of a spot for the queue or a propagation report. A line that could not be
// handled carries the reason in `failure` and nothing else is to be done with it.
struct ParsedLine {
    QString text; // the line as received, terminator included
    PaneColorRole role = PaneColorRole::Received;
    std::optional<SpotRequest> spot;
    std::optional<PropagationReport> propagation;
    QString failure;

    bool failed() const { return !failure.isEmpty(); }
};

// Decides what one complete received line is, tested in this order:
//  1. a WWV bulletin: "WWV de NODE <18>: SFI=70, A=5, K=1, No Storms -> No Storms <NODE>";
//     with context.wcyBulletins also a WCY bulletin: "WCY de DK0WCY-1 <18> : K=3 expK=2
//     A=10 R=58 SFI=112 SA=qui GMF=qui Au=no <DK0WCY>";
//  2. a spot announcement: "DX de SPOTTER: 14025.0 DXCALL comment 1234Z", also with the
//     columns nodes and skimmers write beside the time (the DX station's locator before it,
//     the spotter's locator, zone or state after it), which are no part of the comment;
//  3. a spot listing line: "14025.0 DXCALL 20-Dec-2026 1234Z comment <SPOTTER>";
// anything else is an ordinary received line. line ends with carriage return and line feed
// as the line assembler hands it on. Pure: the result says what to show, queue and report.
ParsedLine parseClusterLine(const QString& line, const ParseContext& context);

} // namespace tallyburn

Q_DECLARE_METATYPE(tallyburn::PaneColorRole)
