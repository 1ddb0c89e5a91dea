// A country file (cty.dat) as the importer reads it, and, when it parses, the database
// content built from it.
#include "FuzzSupport.h"

#include "knowledge/dxcc/CountryFileParser.h"
#include "knowledge/dxcc/DxccContentBuilder.h"

using namespace tallyburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzProcess::instance();
    QString error;
    const std::optional<std::vector<CountryEntity>> entities =
        CountryFileParser::parse(fuzz::bytesOf(data, size), &error);
    fuzz::require(entities.has_value() || !error.isEmpty(), "a refusal says why");
    if (entities)
        (void)DxccContentBuilder::build(*entities, nullptr);
    return 0;
}
