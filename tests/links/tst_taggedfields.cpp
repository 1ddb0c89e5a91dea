/*
 * Checks the two readers of length-tagged text, "<tag:length>value". TaggedFieldScanner splits
 * ADIF text into tokens, and AdifReader builds numbered records from such text; both count bytes
 * and report damage as malformed. TaggedRecord parses the commands exchanged between programs,
 * counts characters, and forgives most errors by shortening a value or stopping early. The helpers
 * scanned(), records() and fieldsOf() flatten each result into one line of text, so that a table
 * row can state input and expected outcome side by side. A loop over randomly damaged records
 * checks that reading ends and stays inside the buffer.
 */
#include "common/ErrorLog.h"
#include "links/AdifReader.h"
#include "links/TaggedFieldScanner.h"
#include "links/TaggedRecord.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tallyburn;

namespace {

// The items of an ADIF scan up to the end or the first malformed item, as one text:
// "tag=value", "tag:type=value", "<eor>", "<eoh>", "!" for malformed.
QByteArray scanned(const QByteArray& text)
{
    TaggedFieldScanner scanner(text, TaggedFieldScanner::Dialect::Adif);
    QByteArrayList items;
    for (;;) {
        const TaggedToken token = scanner.next();
        switch (token.kind) {
        case TaggedToken::Kind::Field: {
            QByteArray item = token.field.tag.toByteArray();
            // The type is written only when the field carries one, so "a=" stands for a field with
            // neither type nor value.
            if (!token.field.type.isEmpty())
                item += ':' + token.field.type.toByteArray();
            items << item + '=' + token.field.value.toByteArray();
            // Here continue goes on with the for loop, while a break further down leaves just the
            // switch and falls through to the return. A new token kind that should not end the
            // scan therefore needs continue.
            continue;
        }
        case TaggedToken::Kind::EndOfRecord:
            items << "<eor>";
            continue;
        case TaggedToken::Kind::EndOfHeader:
            items << "<eoh>";
            continue;
        case TaggedToken::Kind::Malformed:
            // The longer text matches no expected row, so a malformed token without an explanation
            // fails the test.
            if (token.problem.isEmpty())
                items << "! without a reason";
            else
                items << "!";
            break;
        case TaggedToken::Kind::End:
            break;
        }
        return items.join(' ');
    }
}

// "n:tag=value,tag=value" per record, "n!" for a skipped one, separated by blanks.
QByteArray records(const QByteArray& text, AdifReader* keep = nullptr)
{
    // With keep given, the records come from that reader and the caller can look at its header
    // afterwards; the local one then stays unread.
    AdifReader local(text);
    AdifReader& reader = keep ? *keep : local;
    QByteArrayList out;
    AdifRecord record;
    QString problem;
    for (AdifReader::Result r; (r = reader.next(record, problem)) != AdifReader::Result::End;) {
        if (r == AdifReader::Result::Malformed) {
            // A skipped record carries a number as well, so the numbers of later records still
            // tell their place in the file.
            out << QByteArray::number(record.number) + (problem.isEmpty() ? "! without a reason" : "!");
            continue;
        }
        QByteArrayList fields;
        for (const TaggedField& f : record.fields)
            fields << f.tag.toByteArray() + '=' + f.value.toByteArray();
        out << QByteArray::number(record.number) + ':' + fields.join(',');
    }
    return out.join(' ');
}

QString fieldsOf(const TaggedRecord& record)
{
    QStringList out;
    // Fields are numbered from 1 up to and including count().
    for (int n = 1; n <= record.count(); ++n)
        out << record.recordField(n).tag + QLatin1Char('=') + record.recordField(n).value;
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestTaggedFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adifScan_data();
    void adifScan();
    void adifRecords_data();
    void adifRecords();
    void adifHeader();
    void recordValuesIgnoreTagCase();
    void hostileAdifEndsWithoutHarm();
    void commandRecord_data();
    void commandRecord();
    void commandRecordLogsNegativeLengthAndThe101stField();
    void commandRecordReplacesTheTableAndKeepsWideCharacters();
    void makeTaggedField_data();
    void makeTaggedField();
};

void TestTaggedFields::adifScan_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("items");
    QTest::newRow("two fields and a record end")
        << QByteArray("<call:5>QA1BC<band:3>20M<eor>") << QByteArray("call=QA1BC band=20M <eor>");
    QTest::newRow("type indicator") << QByteArray("<QSO_DATE:8:D>20240305")
                                    << QByteArray("QSO_DATE:D=20240305");
    QTest::newRow("markers in any case") << QByteArray("<EoH><EOR><eor>") << QByteArray("<eoh> <eor> <eor>");
    // The 9 bytes after the tag are "a<b:1>c:d". Brackets inside them are data, and the scan goes
    // on behind them at <x:1>.
    QTest::newRow("value holding brackets taken whole")
        << QByteArray("<notes:9>a<b:1>c:d<x:1>y") << QByteArray("notes=a<b:1>c:d x=y");
    QTest::newRow("zero length") << QByteArray("<a:0><b:2>xy") << QByteArray("a= b=xy");
    QTest::newRow("text between fields skipped")
        << QByteArray("junk <a:1>x\r\n  <eor>\r\n") << QByteArray("a=x <eor>");
    // The u umlaut takes two bytes in UTF-8, so the three characters of this name have the length
    // 4.
    QTest::newRow("bytes, not characters")
        << QByteArray("<name:4>M\xc3\xbcl<eor>") << QByteArray("name=M\xc3\xbcl <eor>");
    // "02" is read as 2, and the z left over is skipped like any text between fields.
    QTest::newRow("leading zeros") << QByteArray("<a:02>xyz") << QByteArray("a=xy");
    QTest::newRow("length not a number") << QByteArray("<a:1>x<b:x>abc") << QByteArray("a=x !");
    QTest::newRow("empty length") << QByteArray("<a:>abc") << QByteArray("!");
    QTest::newRow("negative length") << QByteArray("<a:-1>abc") << QByteArray("!");
    QTest::newRow("length past the end") << QByteArray("<a:4>abc") << QByteArray("!");
    // The number does not fit into 64 bits; it must be refused and not wrap round to a small
    // length that looks valid.
    QTest::newRow("length far past any size")
        << QByteArray("<a:99999999999999999999999999>abc") << QByteArray("!");
    // The upper limit: a value may end exactly where the text ends.
    QTest::newRow("length of the rest exactly") << QByteArray("<a:3>abc") << QByteArray("a=abc");
    QTest::newRow("unclosed specifier") << QByteArray("<a:1") << QByteArray("!");
    QTest::newRow("field without a name") << QByteArray("<:1>x") << QByteArray("!");
    // A bracketed word without a colon is accepted only as an end of record or end of header.
    QTest::newRow("unknown marker") << QByteArray("<app>") << QByteArray("!");
    QTest::newRow("specifier longer than any field name")
        << QByteArray("<") + QByteArray(3000, 'a') + QByteArray(":1>x") << QByteArray("!");
    QTest::newRow("empty text") << QByteArray() << QByteArray();
    QTest::newRow("text without fields") << QByteArray("just a header\r\n") << QByteArray();
    // The value x is complete, so the field still counts; the bracket behind it opens a specifier
    // that never closes.
    QTest::newRow("a lone bracket at the end") << QByteArray("<a:1>x<") << QByteArray("a=x !");
}

void TestTaggedFields::adifScan()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, items);
    QCOMPARE(scanned(text), items);
}

void TestTaggedFields::adifRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no header") << QByteArray("<CALL:4>QA1B<EOR>\n<CALL:4>QA2B<eor>\n")
                               << QByteArray("1:CALL=QA1B 2:CALL=QA2B");
    // Fields read before the end of header belong to the header, so the numbering starts with the
    // record after it.
    QTest::newRow("header fields are not a record")
        << QByteArray("<ADIF_VER:5>3.1.4<EOH><CALL:4>QA1B<EOR>") << QByteArray("1:CALL=QA1B");
    // After the bad length everything up to the next <EOR> is dropped, the readable BAND field
    // included. The skipped record keeps number 2, and the one after it gets 3.
    QTest::newRow("malformed record skipped, the next one read")
        << QByteArray("<CALL:4>QA1B<EOR><CALL:x>QA2B<BAND:3>20M<EOR><CALL:4>QA3B<EOR>")
        << QByteArray("1:CALL=QA1B 2! 3:CALL=QA3B");
    // Fields without a closing <EOR> are reported as malformed and not handed out as a record that
    // may be cut short.
    QTest::newRow("last record without its end")
        << QByteArray("<CALL:4>QA1B<EOR><CALL:4>QA2B") << QByteArray("1:CALL=QA1B 2!");
    QTest::newRow("length running past the end of the file")
        << QByteArray("<CALL:4>QA1B<EOR><CALL:99>QA2B<EOR>") << QByteArray("1:CALL=QA1B 2!");
    // Bare end markers use up no number: the first record with a field is number 1 although two of
    // them precede it.
    QTest::newRow("empty records are no records")
        << QByteArray("<EOR><eor><CALL:1>A<EOR><eor>") << QByteArray("1:CALL=A");
    // Reading resumes right after the misplaced <EOH>. Skipping on to the next <EOR> would lose
    // the intact record C.
    QTest::newRow("header end inside the records")
        << QByteArray("<CALL:1>A<EOR><CALL:1>B<EOH><CALL:1>C<EOR>") << QByteArray("1:CALL=A 2! 3:CALL=C");
    // The 5 bytes of the value are "<eor>" itself, so they do not end the record, and CALL joins
    // the same one.
    QTest::newRow("a value holding an end marker")
        << QByteArray("<NOTES:5><eor><CALL:1>A<EOR>") << QByteArray("1:NOTES=<eor>,CALL=A");
    // One field above the limit spoils the whole record, not just the surplus field, and the next
    // record is read normally.
    QTest::newRow("too many fields in one record")
        << QByteArray("<a:0>").repeated(AdifReader::MaxFieldsPerRecord + 1) + "<EOR><CALL:1>A<EOR>"
        << QByteArray("1! 2:CALL=A");
    QTest::newRow("nothing") << QByteArray("") << QByteArray("");
}

void TestTaggedFields::adifRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(records(text), expected);
}

void TestTaggedFields::adifHeader()
{
    const QByteArray text = "Exported by a logger <today>\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>Test\n<EOH>\n"
                            "<CALL:4>QA1B<EOR>";
    // The preamble's "<today>" is no field: the header is reported unreadable, its records
    // are read all the same.
    AdifReader reader(text);
    QCOMPARE(records(text, &reader), QByteArray("1:CALL=QA1B"));
    QVERIFY(reader.hasHeader());
    QVERIFY(!reader.headerProblem().isEmpty());

    const QByteArray clean =
        "Exported by a logger\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>Test\n<EOH>\n<CALL:4>QA1B<EOR>";
    AdifReader good(clean);
    QCOMPARE(records(clean, &good), QByteArray("1:CALL=QA1B"));
    QVERIFY(good.hasHeader());
    QVERIFY(good.headerProblem().isEmpty());
    // Header tags are found in any case too: "programid" finds PROGRAMID.
    QCOMPARE(good.header().value("programid").toByteArray(), QByteArray("Test"));
    QCOMPARE(good.header().fields.size(), size_t(2));
}

void TestTaggedFields::recordValuesIgnoreTagCase()
{
    // The values of a record point into this text, so it has to outlive both reader and record.
    const QByteArray text = "<Call:4>QA1B<BAND:3>20m<eor>";
    AdifReader reader(text);
    AdifRecord record;
    QString problem;
    QCOMPARE(reader.next(record, problem), AdifReader::Result::Record);
    QCOMPARE(record.value("CALL").toByteArray(), QByteArray("QA1B"));
    QCOMPARE(record.value("band").toByteArray(), QByteArray("20m"));
    // An absent tag also yields an empty value; has() is what tells it from a field of length 0.
    QVERIFY(!record.has("MODE"));
    QVERIFY(record.value("MODE").isEmpty());
    QCOMPARE(record.offset, qsizetype(0));
}

void TestTaggedFields::hostileAdifEndsWithoutHarm()
{
    // Damaged copies of a real record: every read must end, and a record can never be
    // longer than the text it came from.
    const QByteArray good = "<CALL:6>QA1ABC<BAND:3>20m<MODE:3>SSB<QSO_DATE:8:D>20240301<EOR>\n";
    // The fixed seed gives the same damaged texts on every run, so a failure can be repeated.
    QRandomGenerator rng(20240301);
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = good.repeated(3);
        const int damage = 1 + int(rng.bounded(6));
        for (int d = 0; d < damage; ++d) {
            // The size is taken anew each time because removing and inserting change it. It cannot
            // reach 0: the three copies hold 192 bytes, and six removals of at most 4 bytes take
            // away 24.
            const qsizetype at = rng.bounded(text.size());
            switch (rng.bounded(3)) {
            case 0:
                text[at] = char(rng.bounded(256));
                break;
            case 1:
                // Near the end fewer bytes may be left than asked for; QByteArray then just cuts
                // the text off there.
                text.remove(at, 1 + rng.bounded(4));
                break;
            default:
                // Inserts one of the four characters that make up the syntax or a length, which
                // upsets the parser more often than random bytes would.
                text.insert(at, "<:9>"[rng.bounded(4)]);
                break;
            }
        }
        // Built only after the damage is done, since changing the text could move the buffer the
        // values point into.
        AdifReader reader(text);
        AdifRecord record;
        QString problem;
        int steps = 0;
        for (AdifReader::Result r; (r = reader.next(record, problem)) != AdifReader::Result::End; ++steps) {
            // A record or a malformed stretch needs at least one "<", so more steps than that mean
            // the reader no longer advances.
            QVERIFY2(steps <= text.count('<'), text.constData());
            if (r == AdifReader::Result::Malformed)
                QVERIFY(!problem.isEmpty());
            for (const TaggedField& f : record.fields) {
                // Compares addresses, not contents: each value must lie within the text from its
                // first byte to its end, also after a malformed result.
                QVERIFY(f.value.data() >= text.constData());
                QVERIFY(f.value.data() + f.value.size() <= text.constData() + text.size());
            }
        }
    }
}

void TestTaggedFields::commandRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fields");
    QTest::newRow("two fields") << "<callsign:5>QA1BC<band:3>20M"
                                << "callsign=QA1BC|band=20M";
    QTest::newRow("value holding a bracket") << "<call:5>AB<CDxyz"
                                             << "call=AB<CD";
    QTest::newRow("zero length") << "<a:0><b:2>xy"
                                 << "a=|b=xy";
    // Text before the first field is skipped, and parsing stops at the end marker, so b is not
    // read.
    QTest::newRow("record end in any case") << "junk<a:1>x<EOR><b:1>y"
                                            << "a=x";
    QTest::newRow("length not a number counts 0") << "<a:x>abc"
                                                  << "a=";
    // Everything between the first colon and the bracket is taken as the length. "5:s" is no
    // number and counts as 0, abcde is then skipped as loose text, and b is read normally.
    QTest::newRow("type suffix is not a number") << "<a:5:s>abcde<b:1>y"
                                                 << "a=|b=y";
    // 40000 is above 32767, the largest signed 16-bit number. Had it been accepted, the rule of
    // the next row would have given "xyz" and not an empty value.
    QTest::newRow("beyond 16 bits counts 0") << "<a:40000>xyz"
                                             << "a=";
    QTest::newRow("length past the end shortens the value") << "<a:10>abc"
                                                            << "a=abc";
    QTest::newRow("tag as sent") << "<CallSign:2>AB"
                                 << "CallSign=AB";
    QTest::newRow("no field") << "nothing here"
                              << "";
    // <b> has no colon, so parsing ends there: a is kept, and c is not reached although it is well
    // formed.
    QTest::newRow("no colon ends quietly") << "<a:1>x<b>y<c:1>z"
                                           << "a=x";
    QTest::newRow("no closing bracket ends quietly") << "<a:1>x<b:1"
                                                     << "a=x";
    QTest::newRow("plus sign") << "<a:+2>xy"
                               << "a=xy";
    // The last length, 30, is more than the text left, so the value is shortened to what is there.
    // Its bars are plain data to the parser.
    QTest::newRow("five fields of updateprogress")
        << "<c:5>QA1BC<b:3>20M<m:2>CW<p:1>K<l:30>W|F||||||||||||||V|"
        << "c=QA1BC|b=20M|m=CW|p=K|l=W|F||||||||||||||V|";
}

void TestTaggedFields::commandRecord()
{
    QFETCH(QString, text);
    QFETCH(QString, fields);
    TaggedRecord record;
    record.parseRecord(text);
    QCOMPARE(fieldsOf(record), fields);
}

void TestTaggedFields::commandRecordLogsNegativeLengthAndThe101stField()
{
    test::TempFolders folders;
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    const QString path = folders.home() + QStringLiteral("/ErrorLog.txt");
    ErrorLog log(path, clock);
    TaggedRecord record(&log);

    // A negative length stops the parsing and is logged: a, read before it, stays in the table,
    // and c is not reached.
    record.parseRecord(QStringLiteral("<a:1>x<b:-2>yy<c:1>z"));
    QCOMPARE(fieldsOf(record), QStringLiteral("a=x"));
    QCOMPARE(test::readFile(path).count("DDECommon.ParseRecord"), 1);

    QString many;
    for (int i = 1; i <= 101; ++i)
        many += TaggedRecord::makeTaggedField(QStringLiteral("f%1").arg(i), QString::number(i));
    // The 101st field is left out and logged once, while the first 100 remain usable.
    record.parseRecord(many);
    QCOMPARE(record.count(), TaggedRecord::MaxFields);
    QCOMPARE(record.recordField(100).value, QStringLiteral("100"));
    // The log is cumulative: one entry from the negative length and one from the surplus field.
    QCOMPARE(test::readFile(path).count("DDECommon.ParseRecord"), 2);

    // Exactly 100 is no error.
    many.truncate(many.indexOf(QStringLiteral("<f101:")));
    record.parseRecord(many);
    QCOMPARE(record.count(), 100);
    QCOMPARE(test::readFile(path).count("DDECommon.ParseRecord"), 2);
}

void TestTaggedFields::commandRecordReplacesTheTableAndKeepsWideCharacters()
{
    TaggedRecord record;
    record.parseRecord(QStringLiteral("<a:1>x<b:1>y"));
    QCOMPARE(record.count(), 2);
    // The second parse must leave nothing of the first: same count, new contents.
    record.parseRecord(QStringLiteral("<name:3>\u03a9\u20acx<c:1>z"));
    QCOMPARE(record.count(), 2);
    // Length 3 counts UTF-16 units here, omega, euro sign and x. The same text would have length 6
    // in ADIF, where UTF-8 bytes count.
    QCOMPARE(record.recordField(1).value, QStringLiteral("\u03a9\u20acx"));
    QCOMPARE(record.recordField(2), (TaggedRecord::Field{QStringLiteral("c"), QStringLiteral("z")}));
    // A number outside 1 to count() gives an empty field and no error, at both ends of the range.
    QCOMPARE(record.recordField(3), TaggedRecord::Field());
    QCOMPARE(record.recordField(0), TaggedRecord::Field());
    // Parsing an empty text is a way to clear the table.
    record.parseRecord(QString());
    QCOMPARE(record.count(), 0);
}

void TestTaggedFields::makeTaggedField_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("mode") << "mode"
                          << "CW"
                          << "<mode:2>CW";
    // Without a tag the value is dropped too, so callers can append the result to a command
    // unconditionally.
    QTest::newRow("empty tag leaves the field out") << ""
                                                    << "CW"
                                                    << "";
    QTest::newRow("empty value") << "notes"
                                 << ""
                                 << "<notes:0>";
    // "<a:1>b" has 6 characters; the length alone protects the brackets, and nothing is escaped.
    QTest::newRow("brackets in the value") << "n"
                                           << "<a:1>b"
                                           << "<n:6><a:1>b";
}

void TestTaggedFields::makeTaggedField()
{
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(TaggedRecord::makeTaggedField(tag, value), field);
    // What makeTaggedField() writes, parseRecord() must read back unchanged. The row with the
    // empty tag is left out because it produces no field to read.
    if (!tag.isEmpty()) {
        TaggedRecord record;
        record.parseRecord(field);
        QCOMPARE(record.recordField(1), (TaggedRecord::Field{tag, value}));
    }
}

QTEST_GUILESS_MAIN(TestTaggedFields)
#include "tst_taggedfields.moc"
