#include "cluster/ui/PaneLook.h"

#include <QFontDatabase>

namespace tallyburn {

QFont fontFromSpec(const PaneFontSpec& wanted)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!wanted.name.isEmpty()
        && wanted.name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0)
        font.setFamily(wanted.name);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

} // namespace tallyburn
