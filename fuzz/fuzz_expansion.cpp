// Macro texts and login parameters through the expansion engine: control codes, included
// files (a relative name is taken from a folder of the run holding two small files),
// callsign and time commands, unclosed and nested brackets.
#include "FuzzSupport.h"

#include "config/ParameterSet.h"
#include "macros/ExpansionEngine.h"
#include "support/CollectedExpansionErrors.h"
#include "support/ManualClock.h"

#include <QFile>

using namespace tallyburn;

namespace {

// The members are built in the order they are declared, so engine has to come last: its
// initializer uses parameters, clock and errors. One Rig serves every input of the process, so
// whatever a run leaves in it is still there for the next.
struct Rig {
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(12, 35, 10), Qt::UTC)};
    ParameterSet parameters;
    test::CollectedExpansionErrors errors;
    ExpansionEngine engine;

    Rig()
        : engine(parameters, clock, errors, fuzz::FuzzProcess::instance().folder.path(), nullptr,
                 QLocale(QLocale::English, QLocale::UnitedStates))
    {
        parameters.myCallsign = QStringLiteral("N0CALL/P");
        const auto write = [](const QString& name, const QByteArray& content) {
            QFile file(fuzz::FuzzProcess::instance().path(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
        };
        // The two files mix CRLF, a lone LF and a lone CR, and the first has no line end after its
        // last line.
        write(QStringLiteral("a"), "line one\r\nline two\nthree\rfour");
        write(QStringLiteral("b"), "<mycall> is not expanded in a file\r\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    if (size == 0)
        return 0;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // The rig outlives the run, so without this the messages of earlier inputs would pile up.
    rig.errors.texts.clear();
    QString result;
    switch (data[0] % 3) {
    case 0:
        // The number runs from 1 to 16. Byte 18 comes here (18 % 3 is 0) and gives 1 + 18 % 16 =
        // 3; byte 15 gives 16.
        result = rig.engine.expandMacroContents(1 + data[0] % 16, text);
        break;
    case 1:
        result = rig.engine.expandParameter(QStringLiteral("TelnetCluster0 Username"), text);
        break;
    default:
        result = rig.engine.expandParameter(QStringLiteral("TelnetCluster0 Password"), text,
                                            ExpansionEngine::Secrecy::Secret);
        break;
    }
    fuzz::require(result.size() <= ExpansionEngine::kMaxResultChars, "the result stays within its limit");
    return 0;
}
