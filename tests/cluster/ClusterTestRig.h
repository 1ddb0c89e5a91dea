#pragma once

#include "cluster/ClusterServices.h"
#include "common/ErrorLog.h"
#include "config/ParameterSet.h"
#include "macros/ExpansionEngine.h"
#include "support/CollectedExpansionErrors.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <memory>

namespace tallyburn::test {

// Everything a cluster connection needs, in a fresh program folder: a clock standing at
// 5 March 2024 13:07:42 UTC, English month names, a log, recorded messages.
struct ClusterTestRig {
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(13, 7, 42), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ParameterSet parameters;
    CollectedExpansionErrors expansionErrors;
    CollectedMessages messages;
    ExpansionEngine expansion{parameters,     clock, expansionErrors,
                              folders.home(), &log,  QLocale(QLocale::English, QLocale::UnitedKingdom)};
    ClusterServices services{parameters,
                             expansion,
                             log,
                             messages,
                             clock,
                             folders.home(),
                             QLocale(QLocale::English, QLocale::UnitedKingdom)};

    ClusterTestRig();
    // Points the slot at 127.0.0.1:port and enables it; no login fields.
    void configureSlot(int slot, quint16 port);
    QByteArray logText() const;
};

} // namespace tallyburn::test
