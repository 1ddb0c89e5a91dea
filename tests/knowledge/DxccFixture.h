#pragma once

#include "common/ErrorLog.h"
#include "support/ManualClock.h"
#include "support/ManualSiblingLinks.h"
#include "support/TestSupport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tallyburn::test {

// Writes a small DXCC database by hand, with the tables the program reads. Rows are
// "key|DXCCPrefix|Location" for Prefix and ExactCall, "Location|Continent" for Location.
// Without `withExactCalls` the file has no ExactCall table, as a hand-made file may not.
bool writeDxccDatabase(const QString& path, const QStringList& prefixes, const QStringList& locations,
                       const QStringList& exactCalls, bool withExactCalls = true);

// The fictional entities of the resolver tests, with a few real-looking ones (K, VE, KH6, F,
// XE) for the origin rules.
bool writeSmallDxccDatabase(const QString& path);

// A program folder with an error log whose lines the test can read, and sibling links that
// remember which link a resolver marked down.
struct LoggedFolder {
    TempFolders folders;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    ManualSiblingLinks siblings;
    QString logText() const { return QString::fromUtf8(readFile(log.pathname())); }
};

} // namespace tallyburn::test
