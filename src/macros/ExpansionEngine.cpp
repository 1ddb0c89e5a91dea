/*
 * Replaces angle-bracket commands in a text with control codes, file contents, the callsign, the
 * time and the like. Both public methods fill a FrontEnd with their way of reporting and pass it
 * to expand(), which walks the text once from left to right and appends to a result. A wrong
 * command is reported through the front end, while an unusable file or an oversized result goes to
 * the error log; either way the result is empty, except that a missing file is reported and
 * skipped.
 */
#include "macros/ExpansionEngine.h"

#include "common/Clock.h"
#include "common/ErrorLog.h"
#include "common/Version.h"
#include "config/ParameterSet.h"
#include "macros/DeSlash.h"
#include "macros/ExpansionErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace tallyburn {

namespace {

constexpr int kFileAccessError = 75;
constexpr int kOutOfMemory = 7;
const QString kWithheld = QStringLiteral("(not shown: password)");

// A failure the expansion does not expect: logged, and the whole result is empty.
struct UnexpectedFailure {
    int number;
    QString description;
};

// The separator the system puts between hours and minutes in its short time format.
QString timeSeparator(const QLocale& locale)
{
    // Takes what stands between the hour letters and the minute letters, without quote marks:
    // "HH.mm" gives "." and "HH'h'mm" gives "h". A format without an hour letter leaves nothing
    // and falls back to ":".
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format.at(i).toLower() != u'h')
        ++i;
    while (i < format.size() && format.at(i).toLower() == u'h')
        ++i;
    QString separator;
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'm' || c == u'M')
            break;
        if (c != u'\'')
            separator += c;
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

// Also true for an empty text, so expand() handles the empty command first. Only ASCII digits
// count.
bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Decimal digits only; anything above 255 (however many digits) is -1.
int controlCode(const QString& digits)
{
    // Leading zeros are dropped except a last one, so "00013" gives 13 and "000" gives 0. More
    // than three digits left means over 255, and testing that first keeps toInt() within range.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == u'0')
        ++first;
    const QString significant = digits.mid(first);
    if (significant.size() > 3)
        return -1;
    const int value = significant.toInt();
    return value > 255 ? -1 : value;
}

// Only regular files: a FIFO or a device would block the user interface or never end. Each
// line (ended by CR LF, LF or CR) comes out followed by a carriage return. `writtenPath` is
// what the error log may name.
std::optional<UnexpectedFailure> readIncludedFile(const QString& resolvedPath, const QString& writtenPath,
                                                  QString& content)
{
    const qsizetype limit = ExpansionEngine::kMaxIncludedBytes;
    const auto tooLarge = [&] {
        return UnexpectedFailure{kOutOfMemory,
                                 QStringLiteral("file larger than %1 bytes: %2").arg(limit).arg(writtenPath)};
    };
    const QFileInfo info(resolvedPath);
    if (!info.isFile())
        return UnexpectedFailure{kFileAccessError, QStringLiteral("not a regular file: ") + writtenPath};
    if (info.size() > limit)
        return tooLarge();
    QFile file(resolvedPath);
    if (!file.open(QIODevice::ReadOnly))
        return UnexpectedFailure{kFileAccessError, writtenPath + QStringLiteral(": ") + file.errorString()};
    // One byte beyond the limit is asked for, so a file that grew after the size test is still
    // noticed.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return tooLarge();
    const QString text = QString::fromLatin1(bytes);
    content.clear();
    content.reserve(text.size() + 1);
    qsizetype i = 0;
    // Each round copies one line, and CR LF is stepped over as one ending: A CR LF B becomes A CR
    // B CR. A text that already ends in a line break gets no extra line.
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        content += QStringView(text).mid(i, end - i);
        content += u'\r';
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            ++end;
        i = end + 1;
    }
    return std::nullopt;
}

} // namespace

// Holds what differs between the two entry points, so expand() needs no knowledge of its caller.
struct ExpansionEngine::FrontEnd {
    std::function<void(const QString&)> report; // shows one error to the operator
    QString procedure;                          // error log name, the unexpanded rest follows
    bool callsignCaseCommands = false;
    bool secret = false;
};

// Parameters, clock and errors are kept by reference and the log by pointer, so they must outlive
// the engine.
ExpansionEngine::ExpansionEngine(const ParameterSet& parameters, const Clock& clock, ExpansionErrors& errors,
                                 QString programFolder, ErrorLog* errorLog, QLocale locale)
    : m_parameters(parameters), m_clock(clock), m_errors(errors), m_programFolder(std::move(programFolder)),
      m_errorLog(errorLog), m_locale(std::move(locale))
{
}

QString ExpansionEngine::expandMacroContents(int macroNumber, const QString& text)
{
    FrontEnd front;
    front.report = [this, macroNumber](const QString& error) { m_errors.macroError(macroNumber, error); };
    front.procedure = QStringLiteral("Macros.ExpandMacroContents: ");
    return expand(front, text);
}

QString ExpansionEngine::expandParameter(const QString& parameterName, const QString& text, Secrecy secrecy)
{
    FrontEnd front;
    front.report = [this, parameterName](const QString& message) {
        m_errors.parameterError(parameterName, message);
    };
    front.procedure = QStringLiteral("Config.ExpandParameter: ");
    front.callsignCaseCommands = true;
    front.secret = secrecy == Secrecy::Secret;
    return expand(front, text);
}

QString ExpansionEngine::callsign() const
{
    // Converted here because expand() treats only the text it is given, not what commands insert.
    return deSlash(m_parameters.myCallsign, m_parameters.showSlashedZero);
}

QString ExpansionEngine::utcTime() const
{
    const QTime now = m_clock.utcNow().toUTC().time();
    // The separator is joined on instead of being put into the format, where a letter such as "h"
    // would be read as a format code.
    return now.toString(QStringLiteral("HH")) + timeSeparator(m_locale) + now.toString(QStringLiteral("mm"));
}

QString ExpansionEngine::utcDate() const
{
    return m_locale.toString(m_clock.utcNow().toUTC().date(), QStringLiteral("dd-MMM-yyyy"));
}

QString ExpansionEngine::expand(const FrontEnd& front, const QString& original)
{
    const QString text = deSlash(original, m_parameters.showSlashedZero);
    QString out;
    qsizetype rest = 0;     // start of the part not yet expanded
    qsizetype failedAt = 0; // start of the command being expanded, for the error log
    // Logs the text from failedAt on, so the entry starts at the command that failed, and returns
    // the empty result for the caller to pass on.
    const auto unexpected = [&](const UnexpectedFailure& failure) {
        if (m_errorLog)
            m_errorLog->logError(failure.number,
                                 front.procedure + (front.secret ? kWithheld : text.mid(failedAt)),
                                 failure.description);
        return QString();
    };
    for (;;) {
        failedAt = rest;
        const qsizetype open = text.indexOf(u'<', rest);
        if (open < 0)
            return out + text.mid(rest);
        // True only when the "<" is the last character and nothing precedes it since rest; "ab<"
        // gets the "without matching" message below instead.
        if (text.size() - rest < 2) {
            front.report(QStringLiteral("malformed command"));
            return {};
        }
        // "a<<b" adds "a<" and goes on at index 3, so the second "<" is not taken for the start of
        // a command.
        if (open + 1 < text.size() && text.at(open + 1) == u'<') {
            out += QStringView(text).mid(rest, open - rest);
            out += u'<';
            rest = open + 2;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0) {
            front.report(QStringLiteral("< without matching >"));
            return {};
        }
        // For "a<13>b", open is 1 and close 4: "a" is copied, rest becomes 5, the code adds a
        // carriage return, and the next round appends "b".
        out += QStringView(text).mid(rest, open - rest);
        failedAt = open;
        const QString written = text.mid(open + 1, close - open - 1);
        const QString command = written.toLower();
        rest = close + 1;

        if (command.isEmpty())
            continue;
        if (allDigits(command)) {
            const int code = controlCode(command);
            if (code < 0) {
                front.report(QStringLiteral("control code larger than 255"));
                return {};
            }
            out += QChar(code);
        } else if (command.startsWith(QLatin1String("file: "))) {
            // The pathname as written: file names are case-sensitive here.
            const QString pathname = written.mid(6);
            const QString resolved =
                QFileInfo(pathname).isRelative() ? QDir(m_programFolder).filePath(pathname) : pathname;
            // An empty pathname would resolve to the program folder, which exists, so it is tested
            // separately.
            if (pathname.isEmpty() || !QFileInfo::exists(resolved)) {
                front.report(QStringLiteral("Filename does not exist: ")
                             + (front.secret ? kWithheld : pathname));
                // Unlike the other reported errors, this one drops only the command and keeps
                // expanding.
                continue;
            }
            QString content;
            if (const auto failure = readIncludedFile(resolved, front.secret ? kWithheld : pathname, content))
                return unexpected(*failure);
            // The content goes straight to the result and not into text, so commands inside a file
            // stay as written and files cannot include each other.
            out += content;
        } else if (command == QLatin1String("mycall")) {
            out += callsign();
        } else if (front.callsignCaseCommands && command == QLatin1String("mylowercasecall")) {
            out += callsign().toLower();
        } else if (front.callsignCaseCommands && command == QLatin1String("myuppercasecall")) {
            out += callsign().toUpper();
        } else if (command == QLatin1String("utc")) {
            out += utcTime();
        } else if (command == QLatin1String("date")) {
            out += utcDate();
        } else if (command == QLatin1String("enter")) {
            out += u'\r';
        } else if (command == QLatin1String("newline")) {
            out += u'\n';
        } else if (command == QLatin1String("revision")) {
            out += versionString();
        } else {
            front.report(QStringLiteral("unknown command: ") + (front.secret ? kWithheld : command));
            return {};
        }
        // Checked once a command has added its text: two files of 700000 bytes each pass the file
        // limit, but the second brings the result above 1048576 and stops the expansion.
        if (out.size() > kMaxResultChars)
            return unexpected(
                {kOutOfMemory, QStringLiteral("expansion longer than %1 characters").arg(kMaxResultChars)});
    }
}

} // namespace tallyburn
