// Callsigns as spots carry them, resolved against a DXCC database imported from the real
// country file at the first input: prefixes, exact calls, portable designators, call-area
// digits and the spotter's origin area.
#include "FuzzSupport.h"

#include "common/ErrorLog.h"
#include "knowledge/dxcc/CountryFileImport.h"
#include "knowledge/dxcc/DxccResolver.h"
#include "support/ManualClock.h"
#include "support/ManualSiblingLinks.h"

using namespace tallyburn;

namespace {

struct Rig {
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ErrorLog log{fuzz::FuzzProcess::instance().path(QStringLiteral("ErrorLog.txt")), clock};
    test::ManualSiblingLinks siblings;
    DxccResolver resolver{log, siblings};

    Rig()
    {
        const QString database = fuzz::FuzzProcess::instance().path(QStringLiteral("DXCC.db"));
        const CountryFileImportResult imported =
            CountryFileImport::importFile(QStringLiteral(TALLYBURN_FUZZ_COUNTRY_FILE), database);
        fuzz::require(imported.ok, "the country file " TALLYBURN_FUZZ_COUNTRY_FILE " imports");
        fuzz::require(resolver.openDXCCDatabase(database), "the DXCC database opens");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzProcess::instance();
    static Rig rig;
    const QString callsign = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    rig.resolver.resolveCallsign(callsign);
    (void)rig.resolver.lookupSpotPrefix(callsign);
    (void)rig.resolver.getOrigin(callsign);
    (void)DxccResolver::callAreaDigit(callsign);
    rig.resolver.getPrefix(callsign);
    return 0;
}
