// Build step: turns a country file into the DXCC database shipped with the program.
// Usage: tallyburn_import_cty <cty.dat> <DXCC.db> [<cty.csv>]
#include "knowledge/dxcc/CountryFileImport.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace tallyburn;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name is counted, so 3 or 4 means two or three paths. Wrong usage exits
    // with 2 and a failed import with 1, so a build can tell them apart.
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: tallyburn_import_cty <cty.dat> <DXCC.db> [<cty.csv>]\n");
        return 2;
    }
    // Without a third path the importer is handed a null string for the CSV file.
    const CountryFileImportResult result = CountryFileImport::importFile(
        arguments[1], arguments[2], arguments.size() == 4 ? arguments[3] : QString());
    if (!result.ok) {
        std::fprintf(stderr, "tallyburn_import_cty: %s\n", qPrintable(result.error));
        return 1;
    }
    // Notes are printed only after a successful import.
    for (const QString& note : std::as_const(result.notes))
        std::printf("%s\n", qPrintable(note));
    std::printf("%s: %s\n", qPrintable(result.pathname), qPrintable(result.counts()));
    return 0;
}
