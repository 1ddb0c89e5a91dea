#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tallyburn {

// What an ADIF import read, wrote and left out.
struct LogImportReport {
    struct Skipped {
        int record = 0;        // 1 for the first record after the header
        qsizetype offset = -1; // byte offset in the file, -1 when unknown
        QString reason;
    };

    int recordsRead = 0;  // records found, the skipped ones included
    int qsosImported = 0; // QSOs rows written
    std::vector<Skipped> skipped;
    int qsosWithoutEntity = 0; // stored, but counted for no entity
    int entities = 0;          // Progress rows
    int entitiesWorked = 0;
    int entitiesConfirmed = 0;
    int dataQsosAsRtty = 0; // MFSK-family and PSK QSOs counted as RTTY (digital DXCC)
    QStringList warnings;   // header problems, unknown entity numbers, ...
};

} // namespace tallyburn
