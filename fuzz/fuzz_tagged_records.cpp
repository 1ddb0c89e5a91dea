// The <tag:length>value readers: an ADIF file (header, records, malformed records skipped)
// and a sibling's tagged record, from the same bytes.
#include "FuzzSupport.h"

#include "links/AdifReader.h"
#include "links/AdifRecord.h"
#include "links/TaggedFieldScanner.h"
#include "links/TaggedRecord.h"

using namespace tallyburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzProcess::instance();
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));

    AdifReader reader(text);
    AdifRecord record;
    QString problem;
    // Every step consumes text, so a file of n bytes has fewer than n + 2 steps.
    for (size_t steps = 0; steps <= size + 1; ++steps) {
        const AdifReader::Result result = reader.next(record, problem);
        if (result == AdifReader::Result::End)
            break;
        if (result == AdifReader::Result::Record) {
            (void)record.value("CALL");
            (void)record.has("QSO_DATE");
        }
        fuzz::require(steps < size + 1, "the ADIF reader comes to an end");
    }

    TaggedFieldScanner scanner(text, TaggedFieldScanner::Dialect::Command);
    for (size_t steps = 0; steps <= size + 1; ++steps) {
        const TaggedToken token = scanner.next();
        if (token.kind == TaggedToken::Kind::End || token.kind == TaggedToken::Kind::EndOfRecord
            || token.kind == TaggedToken::Kind::Malformed)
            break;
        fuzz::require(token.field.value.size() <= text.size(), "a value lies inside the text");
        fuzz::require(steps < size + 1, "the command scanner comes to an end");
    }

    TaggedRecord tagged;
    tagged.parseRecord(QString::fromLatin1(text.data(), text.size()));
    fuzz::require(tagged.count() <= TaggedRecord::MaxFields, "at most MaxFields fields");
    for (int n = 1; n <= tagged.count() + 1; ++n) {
        const TaggedRecord::Field field = tagged.recordField(n);
        // What a sibling would get back from the same field.
        (void)TaggedRecord::makeTaggedField(field.tag, field.value);
    }
    return 0;
}
