#pragma once

#include <QString>
#include <QStringList>

namespace tallyburn::test {

struct ProgressFixture {
    QString prefix;
    QStringList bands;    // 160M ... 2M, as many as given, the rest empty
    QStringList families; // PHONE, CW, RTTY, PSK, likewise
};

struct QsoFixture {
    QString call;
    QString band;
    QString mode;
};

// Writes a log file with the log's own tables, holding exactly these rows; a QSO's SpotMode
// is its mode's, as the importer stores it.
bool writeLog(const QString& pathname, const QList<ProgressFixture>& progress, const QList<QsoFixture>& qsos);
// Runs one statement on the file through a connection of its own (another writer).
bool execOn(const QString& pathname, const QString& sql);
// The first column of every row of a query on the file.
QStringList queryOn(const QString& pathname, const QString& sql);

} // namespace tallyburn::test
