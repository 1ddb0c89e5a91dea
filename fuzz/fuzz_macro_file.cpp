// A macro bank file as any editor or another program may have left it: the sixteen lines, a
// short file, 8-bit text, the trailer of multi-line contents with broken, repeated or
// mismatching lines. What was read and saved again must read back the same.
#include "FuzzSupport.h"

#include "macros/MacroFile.h"

using namespace tallyburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MacroFile::Read first = MacroFile::parse(fuzz::bytesOf(data, size), 8);
    fuzz::require(first.errors.size() <= MacroFile::kMacros, "at most one error a macro");

    MacroFile::Bank bank;
    for (int k = 0; k < MacroFile::kMacros; ++k)
        bank[size_t(k)] = {first.titles[size_t(k)].value_or(QString()),
                           first.contents[size_t(k)].value_or(QString())};
    const MacroFile::Read again = MacroFile::parse(MacroFile::encode(bank), 8);
    fuzz::require(again.errors.isEmpty(), "a saved bank has all sixteen lines");
    for (int k = 0; k < MacroFile::kMacros; ++k) {
        // A title is one line: the breaks a title line held (a lone carriage return) go.
        QString title = MacroFile::withoutBreaks(bank[size_t(k)].title);
        // A leading byte order mark is taken for the file's, not the text's.
        if (k == 0 && title.startsWith(QChar(0xFEFF)))
            title.remove(0, 1);
        fuzz::require(again.titles[size_t(k)] == title, "titles read back");
        fuzz::require(again.contents[size_t(k)] == bank[size_t(k)].contents, "contents read back");
    }
    return 0;
}
