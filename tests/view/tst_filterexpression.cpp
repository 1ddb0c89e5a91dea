/*
 * Checks that a parsed filter expression selects the same spot records in two ways: by testing
 * each record in memory and by running the generated SQL condition on a test database. Fourteen
 * fixture records are inserted once, before the other tests, and the records and the database stay
 * shared from then on. Data rows feed expressions to one test that compares both results and to
 * another that expects a refusal with a given message. The remaining tests cover size limits, the
 * binding of user text as SQL values, and the reading of date literals.
 */
#include "SpotTestDatabase.h"

#include "view/FilterExpression.h"
#include "view/FilterState.h"

#include <QtTest>

using namespace tallyburn;
using tallyburn::test::makeRecord;
using tallyburn::test::utc;

namespace {

// Day comes first, so #05/03/2004 12:30# means 5 March, the exact SpotTime of r9. Read month first
// it would be 3 May, and r9 would wrongly pass the "spot time" row.
const QString datePattern = QStringLiteral("dd/MM/yyyy");

// Each entry is tagged in Notes so that expected results read as names.
std::vector<SpotRecord> fixtureRecords()
{
    using F = SpotField;
    // Values sit on purpose at the edges the rows below probe, so changing one can empty a row of
    // its meaning. r3 carries only a callsign, while r4 carries empty text and zeros, which tells
    // a missing value from an empty one. r9 and r10 lie 60 below and 60 above the frequency of r1,
    // and r2 and r5 lie at midnight and one second after it.
    return {
        makeRecord({{F::Notes, "r1"},
                    {F::Callsign, "QA1BC"},
                    {F::DXCCPrefix, "QA"},
                    {F::Frequency, 14025.3},
                    {F::FirstTime, utc("2003-12-31T23:00:00")},
                    {F::LastTime, utc("2003-12-31T23:59:00")},
                    {F::SpotTime, utc("2003-12-31T23:59:30")},
                    {F::Band, "20M"},
                    {F::Mode, "CW"},
                    {F::Origin, "EU"},
                    {F::EU, "Y"},
                    {F::NAE, "Y"},
                    {F::BandSought, "Y"},
                    {F::BandProgress, "U"},
                    {F::Index, 1}}),
        makeRecord({{F::Notes, "r2"},
                    {F::Callsign, "qa1bc"},
                    {F::Frequency, 7010.0},
                    {F::LastTime, utc("2004-01-01T00:00:00")},
                    {F::Band, "40M"},
                    {F::Mode, "SSB"},
                    {F::NAE, "Y"},
                    {F::ModeSought, "Y"},
                    {F::ModeProgress, "u"},
                    {F::Index, 2}}),
        makeRecord({{F::Notes, "r3"}, {F::Callsign, "QB2XY"}}),
        makeRecord({{F::Notes, "r4"}, {F::Callsign, ""}, {F::Band, ""}, {F::Frequency, 0.0}, {F::Index, 0}}),
        makeRecord({{F::Notes, "r5"},
                    {F::Callsign, "O'HARA"},
                    {F::DXCCPrefix, "O'"},
                    {F::Band, "15M"},
                    {F::LastTime, utc("2004-01-01T00:00:01")},
                    {F::Frequency, 21010.0},
                    {F::SA, "Y"}}),
        makeRecord({{F::Notes, "r6"}, {F::Callsign, "Q_1"}, {F::Band, "1.25M"}, {F::Frequency, 222100.0}}),
        makeRecord({{F::Notes, "r7"}, {F::Callsign, QString::fromUtf8("QÄ1")}, {F::Band, "70cm"}}),
        makeRecord({{F::Notes, "r8"}, {F::Callsign, QString::fromUtf8("qä1")}, {F::Band, "70CM"}}),
        makeRecord({{F::Notes, "r9"},
                    {F::Callsign, "QC3"},
                    {F::Frequency, 13965.3},
                    {F::Band, "?"},
                    {F::Mode, "?"},
                    {F::UN, "Y"},
                    {F::SpotTime, utc("2004-03-05T12:30:00")}}),
        makeRecord({{F::Notes, "r10"},
                    {F::Callsign, "QD4"},
                    {F::Frequency, 14085.3},
                    {F::Band, "20m"},
                    {F::Mode, "cw"},
                    {F::FirstTime, utc("2004-01-01T00:00:00")}}),
        makeRecord({{F::Notes, "r11"}, {F::Callsign, "QE5"}, {F::Frequency, -1.5}, {F::Index, -5}}),
        makeRecord({{F::Notes, "r12"},
                    {F::Callsign, "ZZ9ZZ"},
                    {F::DXCCPrefix, "F"},
                    {F::LastTime, utc("2004-03-05T12:30:00")},
                    {F::EU, "y"},
                    {F::Index, 2147483647}}),
        makeRecord({{F::Notes, "r13"},
                    {F::Callsign, "[Q]"},
                    {F::Origin, "NA-W"},
                    {F::UN, "Y"},
                    {F::NAE, "Y"},
                    {F::NAM, "Y"},
                    {F::NAW, "Y"},
                    {F::SA, "Y"},
                    {F::EU, "Y"},
                    {F::AF, "Y"},
                    {F::AS, "Y"},
                    {F::OC, "Y"}}),
        makeRecord({{F::Notes, "r14"},
                    {F::Callsign, "QF6"},
                    {F::FirstTime, utc("2003-06-01T08:00:00")},
                    {F::BandSought, "Y"},
                    {F::BandProgress, ""}}),
    };
}

// Walks the records rather than the ids, so the tags come out in fixture order whatever order the
// ids arrive in. Expected lists must therefore be written in that order too. An id that belongs to
// no record is dropped silently.
QStringList tagsOf(const std::vector<SpotRecord>& records, const QList<qint64>& rowIds)
{
    QStringList tags;
    for (const SpotRecord& r : records)
        if (rowIds.contains(r.rowId))
            tags << r.text(SpotField::Notes);
    return tags;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per row added
// there. initTestCase runs before all of them, and if it fails the others do not run.
class FilterExpressionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bothBackEndsAgree_data();
    void bothBackEndsAgree();
    void refusesWithMessage_data();
    void refusesWithMessage();
    void hostileInputIsBounded();
    void userTextNeverBecomesSql();
    void dateLiterals_data();
    void dateLiterals();

private:
    // Filled in initTestCase and only queried afterwards; a test that inserted more rows would
    // disturb the row count expected in hostileInputIsBounded.
    std::unique_ptr<test::SpotTestDatabase> m_db;
    // The in-memory side of the comparison. The rowId of each record must be the id its row has in
    // m_db, since results from both sides are matched up through it.
    std::vector<SpotRecord> m_records;
};

void FilterExpressionTest::initTestCase()
{
    m_db = std::make_unique<test::SpotTestDatabase>();
    QVERIFY(m_db->isOpen());
    m_records = fixtureRecords();
    // Iterates by non-const reference so that insert works on the stored record itself and not on
    // a copy; the rowId read later comes from these elements.
    for (SpotRecord& r : m_records)
        QVERIFY(m_db->insert(r));
}

void FilterExpressionTest::bothBackEndsAgree_data()
{
    QTest::addColumn<QString>("expression");
    // Expected tags where the meaning is worth pinning down; empty means "compare only".
    QTest::addColumn<QStringList>("expected");
    // An empty list skips the check against expected tags, but the two back ends must still agree.
    const QStringList any;
    const QStringList all{"r1", "r2", "r3",  "r4",  "r5",  "r6",  "r7",
                          "r8", "r9", "r10", "r11", "r12", "r13", "r14"};
    // An empty list already means "compare only", so an empty result needs a marker of its own. It
    // can't clash with a fixture tag.
    const QStringList none{"<none>"};

    QTest::newRow("empty") << QString() << all;
    QTest::newRow("TRUE") << "TRUE" << all;
    QTest::newRow("false any case") << "false" << none;
    QTest::newRow("all boxes checked") << "TRUE AND TRUE AND TRUE" << all;
    QTest::newRow("call ignores case") << "callsign = 'QA1BC'" << QStringList{"r1", "r2"};
    QTest::newRow("literal on the left") << "'qa1bc' = CALLSIGN" << QStringList{"r1", "r2"};
    QTest::newRow("quote doubled") << "Callsign = 'O''HARA'" << QStringList{"r5"};
    QTest::newRow("empty text is not null") << "Callsign = ''" << QStringList{"r4"};
    // In SQL a comparison with NULL is never true, so r3, which has no band, must fail in memory
    // as well. r4 has an empty band, which is not greater than empty text.
    QTest::newRow("null band never compares") << "Band > ''" << any;
    // Only ASCII letters ignore case. The Q of r8 would fold, but its ä stays different from Ä, so
    // r7 alone matches.
    QTest::newRow("non-ASCII not folded") << QString::fromUtf8("Callsign = 'QÄ1'") << QStringList{"r7"};
    // The underscore sorts after the capitals and before the small letters. Folding to upper case
    // puts QA1BC below Q_, folding to lower case puts it above, so the back ends agree only if
    // they fold in the same direction. The bracket in the next row lies in the same gap.
    QTest::newRow("underscore and bracket order") << "Callsign < 'Q_'" << any;
    QTest::newRow("bracket after fold") << "Callsign > 'Q['" << any;
    QTest::newRow("text greater") << "Callsign > 'QC'" << any;
    // Moving the literal to the right must turn the operator round as well: 'QC' < Callsign is
    // Callsign > 'QC'.
    QTest::newRow("literal left flips") << "'QC' < Callsign" << any;
    QTest::newRow("band upper-cased box")
        << "((BAND = '20M') OR (BAND = '15M'))" << QStringList{"r1", "r5", "r10"};
    QTest::newRow("70cm box") << "(BAND = '70CM')" << QStringList{"r7", "r8"};
    QTest::newRow("unknown band box") << "(BAND = '?')" << QStringList{"r9"};
    QTest::newRow("mode box") << "((MODE = 'CW') OR (MODE = '?'))" << QStringList{"r1", "r9", "r10"};
    QTest::newRow("origin boxes by area")
        << "((EU = 'Y') OR (NAE = 'Y'))" << QStringList{"r1", "r2", "r12", "r13"};
    QTest::newRow("unknown origin box") << "((UN = 'Y'))" << QStringList{"r9", "r13"};
    // r2 counts although its progress is a small u. r14 is sought on its band but has an empty
    // progress, so it stays out.
    QTest::newRow("need") << FilterState::byNeed().expression << QStringList{"r1", "r2"};
    QTest::newRow("dxcc with quote") << FilterState::byDxcc("o'").expression << QStringList{"r5"};
    // The window reaches from 13965.3 to 14085.3, exactly the frequencies of r9 and r10. Both must
    // stay out, which leaves r1.
    QTest::newRow("frequency window exclusive")
        << FilterState::byFrequency(14025.3, 60)->expression << QStringList{"r1"};
    // r11 lies at -1.5 itself and is excluded. Records without a frequency don't count as 0, so
    // only r4 remains.
    QTest::newRow("frequency negative bound")
        << "(Frequency > -1.5) AND (Frequency < 1)" << QStringList{"r4"};
    QTest::newRow("frequency zero") << "Frequency = 0" << QStringList{"r4"};
    QTest::newRow("index equal") << "Index = 2" << QStringList{"r2"};
    // The literal must keep its fraction although the indexes are whole numbers: rounded up to 2,
    // it would lose r2.
    QTest::newRow("index fraction") << "Index > 1.5" << QStringList{"r2", "r12"};
    QTest::newRow("index negative") << "Index < 0" << QStringList{"r11"};
    // A date without a time means midnight at its start. r1 at 23:59 the evening before passes,
    // while r2 at exactly 00:00:00 does not.
    QTest::newRow("prune boundary") << "LastTime < #01/01/2004#" << QStringList{"r1"};
    QTest::newRow("prune English date") << "LastTime < #01-Jan-2004#" << QStringList{"r1"};
    QTest::newRow("ISO with time") << "LastTime > #2004-01-01 00:00#" << QStringList{"r5", "r12"};
    QTest::newRow("time equal to the second") << "LastTime = #2003-12-31 23:59:00#" << QStringList{"r1"};
    // r10 was first seen at exactly this moment, so the turned comparison must stay strict and
    // leave it out.
    QTest::newRow("date on the left") << "#2004-01-01# > FirstTime" << QStringList{"r1", "r14"};
    QTest::newRow("spot time") << "SpotTime < #05/03/2004 12:30#" << QStringList{"r1"};
    QTest::newRow("AND binds tighter than OR")
        << "Band = '40M' OR Band = '20M' AND Mode = 'SSB'" << QStringList{"r2"};
    // Without the parentheses AND would bind first, and r2 would match through its 40M band alone
    // despite its SSB mode.
    QTest::newRow("parentheses") << "(Band = '40M' OR Band = '20M') AND Mode = 'CW'"
                                 << QStringList{"r1", "r10"};
    QTest::newRow("combined call and band")
        << "(Callsign = 'qa1bc') AND ((BAND = '40M')) AND TRUE AND TRUE" << QStringList{"r2"};
    // Stays below the limit of 32 levels; the "too deep" row in refusesWithMessage_data exceeds it
    // with 33.
    QTest::newRow("deep but allowed") << QString(31, u'(') + "Band = '20M'" + QString(31, u')') << any;
    QTest::newRow("keywords any case") << "band = '20m' Or (tRuE aNd Mode = 'cw')" << any;
}

void FilterExpressionTest::bothBackEndsAgree()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, expected);
    const FilterExpression filter = FilterExpression::parse(expression, datePattern);
    QVERIFY2(filter.isValid(), qPrintable(filter.errorMessage()));

    QList<qint64> inMemory;
    for (const SpotRecord& r : m_records)
        if (filter.matches(r))
            inMemory << r.rowId;
    const FilterExpression::SqlCondition sql = filter.toSql();
    const QList<qint64> inSql = m_db->select(sql.where, sql.values);
    // Both sides go through tagsOf, so the order in which the database returns rows doesn't matter
    // and a failure prints tags instead of ids.
    QCOMPARE(tagsOf(m_records, inMemory), tagsOf(m_records, inSql));
    if (expected == QStringList{"<none>"})
        QVERIFY(inSql.isEmpty());
    else if (!expected.isEmpty())
        QCOMPARE(tagsOf(m_records, inSql), expected);
}

// Each message is a fragment that must occur in the full error text. Positions count characters
// from 1: in "Band = Mode" the second word starts at position 8.
void FilterExpressionTest::refusesWithMessage_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "Bnad = '20M'"
                                   << "unknown field 'Bnad' at position 1";
    QTest::newRow("text field with number") << "Band = 20"
                                            << "field Band is compared with text only";
    // The kind of literal must suit the field and nothing is converted, so even text made of
    // digits is refused for a number.
    QTest::newRow("number field with text") << "Frequency > '14000'"
                                            << "field Frequency is compared with a number only";
    QTest::newRow("time field with text") << "LastTime < '2004-01-01'"
                                          << "field LastTime is compared with a #date# only";
    QTest::newRow("date for a number") << "Index = #2004-01-01#"
                                       << "field Index is compared with a number only";
    QTest::newRow("field with field") << "Band = Mode"
                                      << "expected a literal at position 8";
    QTest::newRow("literal with literal") << "'a' = 'b'"
                                          << "expected a field name at position 7";
    QTest::newRow("open quote") << "Callsign = 'QA1BC"
                                << "no closing quote";
    QTest::newRow("open date") << "LastTime < #2004-01-01"
                               << "no closing #";
    // The position is that of the opening #, after the eleven characters of "LastTime < ".
    QTest::newRow("not a date") << "LastTime < #tomorrow#"
                                << "#tomorrow# at position 12 is not a date";
    QTest::newRow("impossible date") << "LastTime < #2004-02-30#"
                                     << "is not a date";
    QTest::newRow("missing parenthesis") << "(Band = '20M'"
                                         << "expected ')' for the '(' at position 1";
    QTest::newRow("extra parenthesis") << "Band = '20M')"
                                       << "unexpected ')' at position 13";
    QTest::newRow("missing literal") << "Band ="
                                     << "found end of the expression";
    QTest::newRow("missing operator") << "Band '20M'"
                                      << "expected =, < or > at position 6";
    // The < is taken as a complete operator, so the complaint falls on the = at position 7, where
    // a literal should start.
    QTest::newRow("unsupported operator") << "Band <= '20M'"
                                          << "expected a literal at position 7";
    // NOT is read like any other word on the left of a comparison, so an operator is expected
    // where Band starts.
    QTest::newRow("NOT is no keyword") << "NOT Band = '20M'"
                                       << "expected =, < or > at position 5";
    QTest::newRow("dangling AND") << "TRUE AND"
                                  << "expected a field, a literal, TRUE, FALSE or '('";
    QTest::newRow("keyword as field") << "AND = 'x'"
                                      << "expected a field, a literal";
    QTest::newRow("malformed number") << "Frequency > 1.2.3"
                                      << "malformed number";
    QTest::newRow("number glued to word") << "Frequency > 14000kHz"
                                          << "malformed number";
    QTest::newRow("lone minus") << "Frequency > -"
                                << "malformed number";
    // 400 digits exceed the largest double, about 1.8e308, and must be refused instead of becoming
    // infinity.
    QTest::newRow("huge number") << "Frequency > " + QString(400, u'9') << "out of range";
    QTest::newRow("semicolon") << "Band = '20M'; DROP TABLE Spots"
                               << "unexpected character ';' at position 13";
    QTest::newRow("too deep") << QString(33, u'(') + "TRUE" + QString(33, u')')
                              << "nested more than 32 levels";
}

void FilterExpressionTest::refusesWithMessage()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    const FilterExpression filter = FilterExpression::parse(expression, datePattern);
    QVERIFY(!filter.isValid());
    QVERIFY2(filter.errorMessage().contains(message), qPrintable(filter.errorMessage()));
    // A refused expression selects nothing on either side.
    QVERIFY(!filter.matches(m_records.front()));
    const FilterExpression::SqlCondition sql = filter.toSql();
    QVERIFY(m_db->select(sql.where, sql.values).isEmpty());
}

void FilterExpressionTest::hostileInputIsBounded()
{
    // Nesting this deep must end in an error; a parser that recursed once per parenthesis without
    // a limit could exhaust the stack.
    const FilterExpression deep = FilterExpression::parse(QString(100000, u'('), datePattern);
    QVERIFY(!deep.isValid());

    const FilterExpression longText = FilterExpression::parse(QString(FilterExpression::MaxLength + 1, u' '));
    QVERIFY(longText.errorMessage().contains("longer than"));

    QStringList terms;
    // With 256 terms this makes 128 times TRUE and 128 band comparisons, 3068 characters once
    // joined with OR. MaxLength has to leave room for that, or the length check would refuse the
    // text before the term limit is reached.
    for (int i = 0; i < FilterExpression::MaxTerms; ++i)
        terms << (i % 2 ? QStringLiteral("Band = '20M'") : QStringLiteral("TRUE"));
    const FilterExpression widest = FilterExpression::parse(terms.join(" OR "));
    QVERIFY2(widest.isValid(), qPrintable(widest.errorMessage()));
    // SQLite must take the widest expression we accept.
    const FilterExpression::SqlCondition sql = widest.toSql();
    // Every record must come back, even those without a band, because a single TRUE in the OR
    // chain is enough.
    QCOMPARE(m_db->select(sql.where, sql.values).size(), qsizetype(m_records.size()));

    terms << QStringLiteral("TRUE");
    // The number is spelled out in the expected text, so a change to MaxTerms must be repeated
    // here.
    QVERIFY(FilterExpression::parse(terms.join(" OR ")).errorMessage().contains("more than 256 conditions"));
}

void FilterExpressionTest::userTextNeverBecomesSql()
{
    // The quotes in the call must survive the trip into the expression and back: parsing has to
    // yield one comparison with the original text, not an OR of two.
    const FilterState::MainFilter call = FilterState::byCallsign("x' OR '1'='1");
    const FilterExpression filter = FilterExpression::parse(call.expression);
    QVERIFY(filter.isValid());
    const FilterExpression::SqlCondition sql = filter.toSql();
    // The text may appear only in the bound values; the condition holds just the quoted column
    // name and a placeholder.
    QCOMPARE(sql.where, QStringLiteral("\"Callsign\" = ?"));
    QCOMPARE(sql.values, QVariantList{QStringLiteral("x' OR '1'='1")});
    QVERIFY(m_db->select(sql.where, sql.values).isEmpty());
}

void FilterExpressionTest::dateLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected"); // ISO text of the UTC time; empty: not a date

    QTest::newRow("spot pattern") << "05/03/2004"
                                  << "dd/MM/yyyy"
                                  << "2004-03-05T00:00:00";
    // The pattern decides between day and month: 3/5/2004 is 5 March here but would be 3 May with
    // the day first.
    QTest::newRow("US pattern") << "3/5/2004"
                                << "M/d/yyyy"
                                << "2004-03-05T00:00:00";
    // ISO dates are accepted whatever the pattern says, and the rows with an empty pattern show
    // that none is needed.
    QTest::newRow("ISO beside a pattern") << "2004-03-05"
                                          << "M/d/yyyy"
                                          << "2004-03-05T00:00:00";
    QTest::newRow("English month") << "05-Mar-2004"
                                   << ""
                                   << "2004-03-05T00:00:00";
    QTest::newRow("with minutes") << "2004-03-05 14:32"
                                  << ""
                                  << "2004-03-05T14:32:00";
    QTest::newRow("with seconds") << "05/03/2004 14:32:10"
                                  << "dd/MM/yyyy"
                                  << "2004-03-05T14:32:10";
    QTest::newRow("spaces around") << "  2004-03-05  "
                                   << ""
                                   << "2004-03-05T00:00:00";
    QTest::newRow("word") << "tomorrow"
                          << "dd/MM/yyyy"
                          << "";
    // An impossible hour refuses the whole literal; falling back to the date alone would silently
    // move the limit to midnight.
    QTest::newRow("bad time") << "2004-03-05 25:00"
                              << ""
                              << "";
    QTest::newRow("empty") << ""
                           << "dd/MM/yyyy"
                           << "";
}

void FilterExpressionTest::dateLiterals()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const auto parsed = FilterExpression::parseDate(text, pattern);
    if (expected.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(*parsed, utc(expected));
    // Comparing two QDateTime values compares moments, so a local time could equal the expected
    // one; the offset is checked separately.
    QCOMPARE(parsed->offsetFromUtc(), 0);
}

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(FilterExpressionTest)
#include "tst_filterexpression.moc"
