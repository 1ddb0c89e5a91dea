#pragma once

#include <QLocale>
#include <QString>

namespace tallyburn {

class Clock;
class ErrorLog;
class ExpansionErrors;
class ParameterSet;

// Expands the angle-bracket commands of macro texts and cluster login parameters: "<<" for
// a literal "<", <13> for a control code up to 255, <file: pathname> for the lines of a text
// file, <mycall>, <utc>, <date>, <enter>, <newline>, <revision> and the empty <>. One engine
// with two front ends that differ only in how errors are named and reported, and in the two
// callsign-case commands that login parameters add.
//
// Text is 8-bit: a control code n is the character U+00nn, and included files are read as
// Latin-1, each line (ended by CR LF, LF or CR) followed by a carriage return. A "file: "
// pathname is used in the letter case it was written in, since file names here are
// case-sensitive, and a relative pathname is taken from the program folder. An included file
// must be a regular file of at most kMaxIncludedBytes, and the whole result at most
// kMaxResultChars: a device or a huge file must not hang or exhaust the program.
class ExpansionEngine {
public:
    static constexpr qsizetype kMaxIncludedBytes = 1 << 20;
    static constexpr qsizetype kMaxResultChars = 1 << 20;

    // For a password the error messages and the error log leave out the text itself.
    enum class Secrecy { Plain, Secret };

    ExpansionEngine(const ParameterSet& parameters, const Clock& clock, ExpansionErrors& errors,
                    QString programFolder, ErrorLog* errorLog = nullptr, QLocale locale = QLocale::system());

    // macroNumber 1..16, used only in error messages. Empty when expansion stopped on an error.
    QString expandMacroContents(int macroNumber, const QString& text);
    // parameterName e.g. "TelnetCluster0 Username". Empty when expansion stopped on an error.
    QString expandParameter(const QString& parameterName, const QString& text,
                            Secrecy secrecy = Secrecy::Plain);

private:
    struct FrontEnd;
    QString expand(const FrontEnd& front, const QString& text);
    QString callsign() const;
    QString utcTime() const;
    QString utcDate() const;

    const ParameterSet& m_parameters;
    const Clock& m_clock;
    ExpansionErrors& m_errors;
    QString m_programFolder;
    ErrorLog* m_errorLog;
    QLocale m_locale;
};

} // namespace tallyburn
