/*
 * Gives parser tests a context in which time, operator, band plan and spotter origins are all
 * fixed, so results depend only on the line being parsed. The constructor loads the small plan and
 * then fills the context, which points back at the fixture's own band table and locale.
 */
#pragma once

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/ClusterLineParser.h"
#include "common/LocaleInfo.h"

#include <QHash>

namespace tallyburn::test {

// A small band plan of its own, so that parser tests do not move when the shipped plan does.
inline const QByteArray kTestBandPlan = "1800,2000,CW,160M\n"
                                        "7000,7040,CW,40M\n"
                                        "7040,7300,LSB,40M\n"
                                        "14000,14070,CW,20M\n"
                                        "14070,14099,RTTY,20M\n"
                                        "14100,14350,USB,20M\n"
                                        "50000,54000,USB,6M\n";

// Spotters the fake DXCC lookup knows; everyone else is from "?".
inline QString fakeOrigin(const QString& spotter)
{
    static const QHash<QString, QString> known{{QStringLiteral("W3LPL"), QStringLiteral("NA-E")},
                                               {QStringLiteral("K1TTT"), QStringLiteral("NA-E")},
                                               {QStringLiteral("JA1XYZ"), QStringLiteral("AS")},
                                               {QStringLiteral("W3OA-#"), QStringLiteral("NA-E")},
                                               {QStringLiteral("DL8AW"), QStringLiteral("EU")}};
    // The whole text must match, case and suffix included: "W3OA-#" gives "NA-E", but "W3OA" gives
    // "?".
    return known.value(spotter, QStringLiteral("?"));
}

// The context holds pointers to bands and locale, so it must not be used after the fixture is
// gone, and a copied fixture would still point at the original's members.
struct ParserFixture {
    BandModeTable bands;
    LocaleInfo locale;
    ParseContext context;

    explicit ParserFixture(const QLocale& l = QLocale(QLocale::English, QLocale::UnitedStates),
                           const QDateTime& now = QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC))
        : locale(l)
    {
        // Frequencies outside the test plan, such as 21025, have no row in this table.
        bands.loadFromContent(kTestBandPlan, nullptr);
        context.now = now;
        context.myCallsign = QStringLiteral("n0call");
        context.operatorLocationName = QStringLiteral("OC");
        context.network = QStringLiteral("Test Node");
        context.bands = &bands;
        context.locale = &locale;
        context.originOf = fakeOrigin;
    }
};

} // namespace tallyburn::test
