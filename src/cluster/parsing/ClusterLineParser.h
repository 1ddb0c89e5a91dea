#pragma once

#include "cluster/parsing/ParseContext.h"
#include "cluster/parsing/ParsedLine.h"

#include <QString>

namespace tallyburn {

// Decides what one complete received line is, tested in this order:
//  1. a WWV bulletin: "WWV de NODE <18>: SFI=70, A=5, K=1, No Storms -> No Storms <NODE>";
//  2. a spot announcement: "DX de SPOTTER: 14025.0 DXCALL comment 1234Z", also with text
//     after the time (a locator, zones) as nodes and skimmers append it;
//  3. a spot listing line: "14025.0 DXCALL 20-Dec-2026 1234Z comment <SPOTTER>";
// anything else is an ordinary received line. line ends with carriage return and line feed
// as the line assembler hands it on. Pure: the result says what to show, queue and report.
ParsedLine parseClusterLine(const QString& line, const ParseContext& context);

} // namespace tallyburn
