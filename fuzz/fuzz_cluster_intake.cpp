// The receiving half of a cluster window on whatever a node may send: the bytes are cut into
// chunks (the first byte sets their size, as reads of a socket would), assembled into lines,
// tokenized and parsed; every spot that comes out goes through the network intake's check.
#include "FuzzSupport.h"

#include "cluster/parsing/BandModeTable.h"
#include "cluster/parsing/ClusterIncoming.h"
#include "cluster/parsing/LineTokenizer.h"
#include "common/ErrorLog.h"
#include "common/LocaleInfo.h"
#include "config/ParameterSet.h"
#include "spots/SpotTextParsing.h"
#include "support/ManualClock.h"

#include <QFile>

using namespace tallyburn;

namespace {

struct Rig {
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{fuzz::FuzzProcess::instance().path(QStringLiteral("ErrorLog.txt")), clock};
    ParameterSet parameters;
    BandModeTable bands;
    // Both notations: a German user reads "14.025,0" where a node wrote 14025.0.
    LocaleInfo english{QLocale(QLocale::English, QLocale::UnitedStates)};
    LocaleInfo german{QLocale(QLocale::German, QLocale::Germany)};

    Rig()
    {
        QFile plan(QStringLiteral(TALLYBURN_SOURCE_DIR "/data/BandModes.txt"));
        if (plan.open(QIODevice::ReadOnly))
            bands.loadFromContent(plan.readAll(), nullptr);
        parameters.myCallsign = QStringLiteral("N0CALL");
        parameters.operatorLocation = 5;
        parameters.clusters[0].hostCaption = QStringLiteral("GB7DJK");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    if (size == 0)
        return 0;
    const LocaleInfo& locale = (data[0] & 0x80) ? rig.german : rig.english;
    const qsizetype chunk = (data[0] & 0x7F) + 1;
    ++data;
    --size;

    ClusterIncoming incoming(0, rig.parameters, rig.bands, locale, rig.clock, rig.log);
    incoming.setLineCapacity(256 + chunk * 8); // small enough for the fuzzer to reach the cut
    incoming.setOriginLookup([](const QString& spotter) {
        return spotter.startsWith(u'W') ? QStringLiteral("NA-E") : QStringLiteral("?");
    });
    incoming.setSpotSink([&locale](const SpotRequest& spot) {
        if (!networkSpotFault(spot, locale)) {
            fuzz::require(locale.parseUserNumber(spot.frequency).has_value(),
                          "accepted frequency is a number");
        }
    });
    for (size_t pos = 0; pos < size; pos += size_t(chunk)) {
        const size_t n = std::min(size - pos, size_t(chunk));
        incoming.processIncoming(QByteArrayView(reinterpret_cast<const char*>(data) + pos, qsizetype(n)));
    }

    // The tokenizer on the whole input as one line, past its 80-token cut.
    const LineTokens tokens =
        tokenizeLine(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzz::require(tokens.count() >= 0 && tokens.count() <= 80, "token count within 0..80");
    return 0;
}
