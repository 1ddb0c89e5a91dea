/*
 * Parses a filter text into a tree of nodes and then uses that tree in two ways: to test one
 * record in memory and to produce an SQL condition with bound values. parse() runs the nested
 * Parser, which appends nodes to m_nodes children first and leaves the index of the top one in
 * m_root. matches() and toSql() both walk down from m_root, and they have to agree on which
 * entries pass, because the view promises that single updates give the same rows as a requery. A
 * text that fails to parse leaves an error and no nodes, and such a filter passes nothing in
 * either form. Date literals are converted to the stored time form during parsing, so both walks
 * compare the same value.
 */
#include "view/FilterExpression.h"

#include "spots/SpotSchema.h"
#include "view/SpotValueOrder.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tallyburn {

namespace {

const char* kindOfLiteral(SpotFieldType type)
{
    switch (type) {
    case SpotFieldType::Text:
        return "text";
    case SpotFieldType::Double:
    case SpotFieldType::Long:
        return "a number";
    case SpotFieldType::DateTime:
        return "a #date#";
    }
    return "";
}

// Double quotes mark an SQL identifier. The name comes from the field table, not from the text the
// user typed.
QString quotedField(SpotField f)
{
    return QLatin1Char('"') + QLatin1String(spotFieldInfo(f).name) + QLatin1Char('"');
}

} // namespace

// Recursive descent over a token stream. Recursion happens only at parentheses, whose
// depth is bounded; chains of AND and OR are loops that build one node with many children.
class FilterExpression::Parser {
public:
    Parser(const QString& text, const QString& pattern, FilterExpression& out)
        : m_text(text), m_pattern(pattern), m_out(out)
    {
    }

    // An empty or blank text is a valid filter that passes everything. Otherwise the whole text
    // must be used up: parseOr() stops at the first token it cannot continue with, so a stray ')'
    // or a missing AND between two conditions is reported here.
    bool run()
    {
        if (!advance())
            return false;
        if (m_token.kind == Tok::End) {
            m_out.m_root = constant(true);
            return m_out.m_root >= 0;
        }
        const int root = parseOr(0);
        if (root < 0)
            return false;
        if (m_token.kind != Tok::End)
            return fail(QStringLiteral("unexpected %1 at position %2; expected AND, OR or the end")
                            .arg(describe(m_token))
                            .arg(m_token.position + 1));
        m_out.m_root = root;
        return true;
    }

private:
    enum class Tok { End, LParen, RParen, Equal, Less, Greater, Word, Text, Number, Date };
    struct Token {
        Tok kind = Tok::End;
        QString text;   // word, unquoted text, or the date as written
        QVariant value; // number as double, date as stored time text
        qsizetype position = 0;
    };
    enum class Literal { None, Text, Number, Date };

    // Keeps the first error, which is the one nearest the cause. The false it returns suits the
    // bool methods only; in those that return a node index it would become 0, a valid index, so
    // they call it and then return -1.
    bool fail(const QString& message)
    {
        if (m_out.m_error.isEmpty())
            m_out.m_error = message;
        return false;
    }

    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::End:
            return QStringLiteral("end of the expression");
        case Tok::LParen:
            return QStringLiteral("'('");
        case Tok::RParen:
            return QStringLiteral("')'");
        case Tok::Equal:
            return QStringLiteral("'='");
        case Tok::Less:
            return QStringLiteral("'<'");
        case Tok::Greater:
            return QStringLiteral("'>'");
        case Tok::Word:
            return QStringLiteral("'%1'").arg(t.text);
        case Tok::Text:
            return QStringLiteral("text literal");
        case Tok::Number:
            return QStringLiteral("number %1").arg(t.text);
        case Tok::Date:
            return QStringLiteral("date #%1#").arg(t.text);
        }
        return QString();
    }

    // Letters are ASCII only, so an accented letter outside a text literal is an unexpected
    // character.
    static bool isWordStart(QChar c)
    {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    }
    static bool isWordChar(QChar c) { return isWordStart(c) || (c >= u'0' && c <= u'9'); }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    // Reads the next token into m_token, the single token of lookahead, and leaves m_pos just
    // behind it. It fails only on malformed input; at the end of the text it succeeds with an End
    // token, however often it is called. Positions count from 0 and the messages add 1.
    bool advance()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n
               && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\r'
                   || m_text[m_pos] == u'\n'))
            ++m_pos;
        // Starts from a fresh token so that no text or value of the previous one remains.
        m_token = Token{};
        m_token.position = m_pos;
        if (m_pos >= n)
            return true;
        const QChar c = m_text[m_pos];
        switch (c.unicode()) {
        case u'(':
            ++m_pos;
            m_token.kind = Tok::LParen;
            return true;
        case u')':
            ++m_pos;
            m_token.kind = Tok::RParen;
            return true;
        case u'=':
            ++m_pos;
            m_token.kind = Tok::Equal;
            return true;
        case u'<':
            ++m_pos;
            m_token.kind = Tok::Less;
            return true;
        case u'>':
            ++m_pos;
            m_token.kind = Tok::Greater;
            return true;
        case u'\'':
            return lexText();
        case u'#':
            return lexDate();
        default:
            break;
        }
        if (isWordStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < n && isWordChar(m_text[m_pos]))
                ++m_pos;
            m_token.kind = Tok::Word;
            m_token.text = m_text.mid(start, m_pos - start);
            return true;
        }
        if (isDigit(c) || c == u'-' || c == u'.')
            return lexNumber();
        return fail(QStringLiteral("unexpected character '%1' at position %2").arg(c).arg(m_pos + 1));
    }

    bool lexText()
    {
        const qsizetype start = m_pos;
        // Not a null string: '' is an empty text, which SQLite distinguishes from NULL.
        QString value = QStringLiteral("");
        ++m_pos;
        while (m_pos < m_text.size()) {
            if (m_text[m_pos] == u'\'') {
                // A doubled quote stands for one quote inside the text, so 'O''Neil' yields
                // O'Neil. This has to be tested before the quote is taken as the closing one.
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                    value += u'\'';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                m_token.kind = Tok::Text;
                m_token.text = value;
                m_token.value = value;
                return true;
            }
            value += m_text[m_pos++];
        }
        return fail(
            QStringLiteral("text literal starting at position %1 has no closing quote").arg(start + 1));
    }

    bool lexDate()
    {
        const qsizetype start = m_pos;
        // The next # always ends the literal, as there is no escape for it. An empty ## is then
        // refused by parseDate().
        const qsizetype end = m_text.indexOf(u'#', start + 1);
        if (end < 0)
            return fail(
                QStringLiteral("date literal starting at position %1 has no closing #").arg(start + 1));
        const QString written = m_text.mid(start + 1, end - start - 1);
        const auto time = FilterExpression::parseDate(written, m_pattern);
        if (!time)
            return fail(QStringLiteral("#%1# at position %2 is not a date").arg(written).arg(start + 1));
        m_pos = end + 1;
        m_token.kind = Tok::Date;
        m_token.text = written;
        // Kept in stored form, which evaluate() compares with and compile() binds as it is.
        m_token.value = spotschema::timeToStored(*time);
        return true;
    }

    // Accepts an optional minus, digits and at most one point, with at least one digit on either
    // side: -5, .5 and 5. are numbers, while a lone - or . is not. There is no exponent form.
    bool lexNumber()
    {
        const qsizetype start = m_pos;
        const qsizetype n = m_text.size();
        if (m_text[m_pos] == u'-')
            ++m_pos;
        qsizetype digits = 0;
        while (m_pos < n && isDigit(m_text[m_pos])) {
            ++m_pos;
            ++digits;
        }
        if (m_pos < n && m_text[m_pos] == u'.') {
            ++m_pos;
            while (m_pos < n && isDigit(m_text[m_pos])) {
                ++m_pos;
                ++digits;
            }
        }
        const QString written = m_text.mid(start, m_pos - start);
        // A number must not run into a word or a second point. Without this test 20m would split
        // into 20 and m, and 1.2.3 into 1.2 and .3, giving confusing errors later; 1e5 is refused
        // here too.
        if (digits == 0 || (m_pos < n && (isWordChar(m_text[m_pos]) || m_text[m_pos] == u'.')))
            return fail(QStringLiteral("malformed number '%1' at position %2")
                            .arg(m_text.mid(start, std::max<qsizetype>(m_pos - start, 1)))
                            .arg(start + 1));
        bool ok = false;
        // The C locale makes the point the decimal separator whatever the user's regional settings
        // are.
        const double value = QLocale::c().toDouble(written, &ok);
        if (!ok || !std::isfinite(value))
            return fail(
                QStringLiteral("number '%1' at position %2 is out of range").arg(written).arg(start + 1));
        m_token.kind = Tok::Number;
        m_token.text = written;
        m_token.value = value;
        return true;
    }

    // Appends a TRUE or FALSE node and returns its index, or -1 when the term limit is reached.
    int constant(bool value)
    {
        if (!countTerm())
            return -1;
        Node node;
        node.kind = Kind::Constant;
        node.constant = value;
        m_out.m_nodes.push_back(std::move(node));
        return static_cast<int>(m_out.m_nodes.size()) - 1;
    }

    // Every comparison and TRUE/FALSE is one term; SQLite nests a chain of n terms n deep.
    bool countTerm()
    {
        // The count runs over the whole expression, not one chain, and exactly MaxTerms conditions
        // are still accepted.
        if (++m_terms > MaxTerms)
            return fail(QStringLiteral("the expression has more than %1 conditions").arg(MaxTerms));
        return true;
    }

    // Handles both chain levels. An OR chain takes AND chains as its children and an AND chain
    // takes factors, which makes AND bind tighter. For Band = 'A' OR Band = 'B' AND Mode = 'C' the
    // comparisons become nodes 0, 1 and 2, the AND is node 3 with children 1 and 2, and the OR is
    // node 4 with children 0 and 3. Depth is passed on unchanged because only parentheses add to
    // it.
    int parseChain(int depth, Kind kind)
    {
        const char* keyword = kind == Kind::Or ? "OR" : "AND";
        std::vector<int> children;
        for (;;) {
            const int child = kind == Kind::Or ? parseChain(depth, Kind::And) : parseFactor(depth);
            if (child < 0)
                return -1;
            children.push_back(child);
            // Any other token ends the chain and stays in m_token for the caller to judge: an AND
            // chain hands OR back to the OR chain, and that one hands ')' back to parseFactor().
            if (m_token.kind != Tok::Word
                || m_token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) != 0)
                break;
            if (!advance())
                return -1;
        }
        // A single child is returned as it is, so chain nodes have at least two children and a
        // lone condition adds no level to the tree.
        if (children.size() == 1)
            return children.front();
        Node node;
        node.kind = kind;
        node.children = std::move(children);
        m_out.m_nodes.push_back(std::move(node));
        return static_cast<int>(m_out.m_nodes.size()) - 1;
    }

    int parseOr(int depth) { return parseChain(depth, Kind::Or); }

    // Meant for tokens that isOp() has accepted; anything besides = and < comes out as Greater.
    static Op opOf(Tok t) { return t == Tok::Equal ? Op::Equal : (t == Tok::Less ? Op::Less : Op::Greater); }
    static bool isOp(Tok t) { return t == Tok::Equal || t == Tok::Less || t == Tok::Greater; }
    static Literal literalOf(Tok t)
    {
        switch (t) {
        case Tok::Text:
            return Literal::Text;
        case Tok::Number:
            return Literal::Number;
        case Tok::Date:
            return Literal::Date;
        default:
            return Literal::None;
        }
    }
    // These four words cannot serve as field names, in any mix of upper and lower case.
    static bool isKeyword(const QString& word)
    {
        for (const char* k : {"AND", "OR", "TRUE", "FALSE"})
            if (word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Parses a parenthesised expression, TRUE, FALSE or one comparison, and returns the index of
    // its node or -1 after an error. A comparison may have the field on either side but needs
    // exactly one field and one literal.
    int parseFactor(int depth)
    {
        // A copy, because advance() overwrites m_token while the first token is still needed for
        // the comparison and for error positions.
        const Token first = m_token;
        if (first.kind == Tok::LParen) {
            // Checked before descending, since each open parenthesis costs several stack frames
            // here and more levels in evaluate() and compile().
            if (depth + 1 > MaxNesting) {
                fail(QStringLiteral("the expression is nested more than %1 levels deep").arg(MaxNesting));
                return -1;
            }
            if (!advance())
                return -1;
            const int inner = parseOr(depth + 1);
            if (inner < 0)
                return -1;
            if (m_token.kind != Tok::RParen) {
                fail(QStringLiteral("expected ')' for the '(' at position %1, found %2")
                         .arg(first.position + 1)
                         .arg(describe(m_token)));
                return -1;
            }
            if (!advance())
                return -1;
            // Parentheses leave no node of their own; the grouping is already in the shape of the
            // tree.
            return inner;
        }
        if (first.kind == Tok::Word && first.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            if (!advance())
                return -1;
            return constant(true);
        }
        if (first.kind == Tok::Word && first.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            if (!advance())
                return -1;
            return constant(false);
        }
        const bool fieldFirst = first.kind == Tok::Word && !isKeyword(first.text);
        if (!fieldFirst && literalOf(first.kind) == Literal::None) {
            fail(QStringLiteral("expected a field, a literal, TRUE, FALSE or '(' at position %1, found %2")
                     .arg(first.position + 1)
                     .arg(describe(first)));
            return -1;
        }
        if (!advance())
            return -1;
        const Token op = m_token;
        if (!isOp(op.kind)) {
            fail(QStringLiteral("expected =, < or > at position %1, found %2")
                     .arg(op.position + 1)
                     .arg(describe(op)));
            return -1;
        }
        if (!advance())
            return -1;
        const Token second = m_token;
        // Moves past the second operand before it is checked, so malformed text right behind it is
        // reported ahead of, say, an unknown field. If the operand is missing, the token is End
        // and one of the checks below reports it.
        if (!advance())
            return -1;
        const Token& fieldToken = fieldFirst ? first : second;
        const Token& literalToken = fieldFirst ? second : first;
        // Reached with a literal on both sides, as in 'A' = 'B', or with a keyword where the field
        // belongs.
        if (fieldToken.kind != Tok::Word || isKeyword(fieldToken.text)) {
            fail(QStringLiteral("expected a field name at position %1, found %2")
                     .arg(fieldToken.position + 1)
                     .arg(describe(fieldToken)));
            return -1;
        }
        const int fieldIndex = spotFieldByName(fieldToken.text);
        if (fieldIndex < 0) {
            fail(QStringLiteral("unknown field '%1' at position %2")
                     .arg(fieldToken.text)
                     .arg(fieldToken.position + 1));
            return -1;
        }
        const auto field = static_cast<SpotField>(fieldIndex);
        const Literal literal = literalOf(literalToken.kind);
        // Comparing two fields ends here, because a word is not a literal.
        if (literal == Literal::None) {
            fail(QStringLiteral("expected a literal at position %1 to compare with %2, found %3")
                     .arg(literalToken.position + 1)
                     .arg(QLatin1String(spotFieldInfo(field).name))
                     .arg(describe(literalToken)));
            return -1;
        }
        const SpotFieldType type = spotFieldInfo(field).type;
        // Whole-number and floating fields both take any number, so a Long field may be compared
        // with 1.5.
        const Literal wanted = type == SpotFieldType::Text       ? Literal::Text
                               : type == SpotFieldType::DateTime ? Literal::Date
                                                                 : Literal::Number;
        if (literal != wanted) {
            fail(QStringLiteral("field %1 is compared with %2 only; found %3 at position %4")
                     .arg(QLatin1String(spotFieldInfo(field).name), QLatin1String(kindOfLiteral(type)),
                          describe(literalToken))
                     .arg(literalToken.position + 1));
            return -1;
        }
        // Counted only once the comparison is known to be well formed, so a mistake in it is named
        // rather than the limit.
        if (!countTerm())
            return -1;
        Node node;
        node.kind = Kind::Compare;
        node.field = field;
        node.op = opOf(op.kind);
        // "'X' < Band" means "Band > 'X'": always keep the field on the left.
        if (!fieldFirst && node.op != Op::Equal)
            node.op = node.op == Op::Less ? Op::Greater : Op::Less;
        node.literal = literalToken.value;
        m_out.m_nodes.push_back(std::move(node));
        return static_cast<int>(m_out.m_nodes.size()) - 1;
    }

    // Text, pattern and result are references, so the parser must not outlive the call that
    // created it.
    const QString& m_text;
    const QString& m_pattern;
    FilterExpression& m_out;
    qsizetype m_pos = 0;
    Token m_token;
    int m_terms = 0;
};

// A default filter holds one default node instead of none, because matches() and toSql() take an
// empty node list as passing nothing.
FilterExpression::FilterExpression()
{
    Node always;
    m_nodes.push_back(always);
}

FilterExpression FilterExpression::parse(const QString& text, const QString& spotDatePattern)
{
    FilterExpression result;
    // Drops the node the constructor added; otherwise the parsed nodes would not start at index 0.
    result.m_nodes.clear();
    result.m_text = text;
    if (text.size() > MaxLength) {
        result.m_error = QStringLiteral("the expression is longer than %1 characters").arg(MaxLength);
    } else {
        Parser parser(text, spotDatePattern, result);
        // The returned bool is not needed, since a failure has set m_error. The nodes built before
        // the failure are then cleared below, while the text stays available with the error.
        parser.run();
    }
    if (!result.m_error.isEmpty())
        result.m_nodes.clear();
    return result;
}

bool FilterExpression::matches(const SpotRecord& record) const
{
    if (!isValid() || m_nodes.empty())
        return false;
    return evaluate(m_root, record);
}

// Walks the tree depth first and stops at the first child that settles an AND or OR. The recursion
// is bounded by the nesting limit of the parser, not by the length of a chain.
bool FilterExpression::evaluate(int index, const SpotRecord& record) const
{
    const Node& node = m_nodes[static_cast<size_t>(index)];
    switch (node.kind) {
    case Kind::Constant:
        return node.constant;
    case Kind::And:
        for (int child : node.children)
            if (!evaluate(child, record))
                return false;
        return true;
    case Kind::Or:
        for (int child : node.children)
            if (evaluate(child, record))
                return true;
        return false;
    case Kind::Compare:
        break;
    }
    const QVariant& value = record.value(node.field);
    // A null value fails all three operators, as in SQL, where comparing with NULL is not true.
    // The language has no NOT, so treating that unknown result as false cannot change the outcome
    // further up the tree.
    if (spotorder::isNull(value))
        return false;
    int c = 0;
    switch (spotFieldInfo(node.field).type) {
    case SpotFieldType::Text:
        c = spotorder::compareNoCase(value.toString(), node.literal.toString());
        break;
    case SpotFieldType::Double:
    case SpotFieldType::Long: {
        // Both sides become doubles, so a whole number compares correctly with a fraction: 5 is
        // less than 5.5.
        const double a = value.toDouble();
        const double b = node.literal.toDouble();
        c = a < b ? -1 : (a > b ? 1 : 0);
        break;
    }
    case SpotFieldType::DateTime:
        // The record's value is first brought into stored form, the form the literal already has.
        c = spotorder::compareStored(node.field, spotschema::toStored(node.field, value), node.literal);
        break;
    }
    switch (node.op) {
    case Op::Equal:
        return c == 0;
    case Op::Less:
        return c < 0;
    case Op::Greater:
        return c > 0;
    }
    return false;
}

// True only when the constants alone decide it, without looking at any field: Band = 'A' OR TRUE
// qualifies, Band = 'A' does not. False therefore means not proven, not that some entry fails.
bool FilterExpression::matchesEverything() const
{
    if (!isValid() || m_nodes.empty())
        return false;
    // A lambda cannot name itself, so it receives itself as an argument in order to recurse.
    const auto always = [this](const auto& self, int index) -> bool {
        const Node& node = m_nodes[static_cast<size_t>(index)];
        switch (node.kind) {
        case Kind::Constant:
            return node.constant;
        case Kind::Compare:
            return false;
        case Kind::And:
            return std::all_of(node.children.begin(), node.children.end(),
                               [&](int child) { return self(self, child); });
        case Kind::Or:
            return std::any_of(node.children.begin(), node.children.end(),
                               [&](int child) { return self(self, child); });
        }
        return false;
    };
    return always(always, m_root);
}

FilterExpression::SqlCondition FilterExpression::toSql() const
{
    SqlCondition out;
    if (!isValid() || m_nodes.empty()) {
        // A condition that is false for every row, in step with matches() returning false.
        out.where = QStringLiteral("0");
        return out;
    }
    compile(m_root, out);
    return out;
}

// Appends to both parts of out in one left-to-right walk, so the nth value belongs to the nth
// question mark. Reordering either part would bind values to the wrong fields.
void FilterExpression::compile(int index, SqlCondition& out) const
{
    const Node& node = m_nodes[static_cast<size_t>(index)];
    switch (node.kind) {
    case Kind::Constant:
        out.where += node.constant ? u'1' : u'0';
        return;
    case Kind::And:
    case Kind::Or: {
        const QString joiner = node.kind == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        // Each chain gets its own parentheses, so the grouping does not depend on SQL precedence:
        // TRUE AND FALSE becomes (1 AND 0).
        out.where += u'(';
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0)
                out.where += joiner;
            compile(node.children[i], out);
        }
        out.where += u')';
        return;
    }
    case Kind::Compare: {
        const char* op = node.op == Op::Equal ? " = ?" : (node.op == Op::Less ? " < ?" : " > ?");
        out.where += quotedField(node.field) + QLatin1String(op);
        // The literal travels as a bound value and never becomes part of the SQL text, so quotes
        // in it need no escaping.
        out.values << node.literal;
        return;
    }
    }
}

// Reads a date with an optional time of day after it, as UTC. A date alone means midnight at its
// start, so > #2024-03-05# also takes in later times on that same day.
std::optional<QDateTime> FilterExpression::parseDate(const QString& text, const QString& spotDatePattern)
{
    QStringList patterns;
    // The given pattern is tried first, so it decides how a text that fits several patterns is
    // read.
    if (!spotDatePattern.isEmpty())
        patterns << spotDatePattern;
    patterns << QStringLiteral("yyyy-MM-dd") << QStringLiteral("dd-MMM-yyyy");
    auto dateOf = [&patterns](const QString& s) {
        for (const QString& p : patterns) {
            const QDate d = QDate::fromString(s, p);
            if (d.isValid())
                return d;
        }
        return QDate();
    };
    const QString trimmed = text.trimmed();
    // The whole text is tried as a date before a clock time is split off, because the pattern
    // itself may contain spaces.
    QDate date = dateOf(trimmed);
    QTime time(0, 0);
    if (!date.isValid()) {
        // For 2024-03-05 14:30 the last space is at index 10: 14:30 fails as HH:mm:ss, fits HH:mm,
        // and the ten characters before it are read as the date. If either half fails, the date
        // stays invalid and the text is refused.
        const qsizetype space = trimmed.lastIndexOf(u' ');
        if (space > 0) {
            const QString clock = trimmed.mid(space + 1);
            QTime t = QTime::fromString(clock, QStringLiteral("HH:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(clock, QStringLiteral("HH:mm"));
            if (t.isValid()) {
                date = dateOf(trimmed.left(space).trimmed());
                time = t;
            }
        }
    }
    // Stored times sort as text only for four-digit years.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

// The counterpart of parseDate(): it writes with the pattern that is tried first there, or in ISO
// form when none is given, so the literal should be read back under the same pattern. An invalid
// date gives ##, which the parser refuses.
QString FilterExpression::dateLiteral(const QDate& date, const QString& spotDatePattern)
{
    const QString pattern = spotDatePattern.isEmpty() ? QStringLiteral("yyyy-MM-dd") : spotDatePattern;
    return u'#' + date.toString(pattern) + u'#';
}

} // namespace tallyburn
