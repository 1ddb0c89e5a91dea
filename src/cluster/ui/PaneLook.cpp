#include "cluster/ui/PaneLook.h"

#include <QFontDatabase>

namespace tallyburn {

QColor colorFromStored(int stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

QFont fontFromSpec(const PaneFontSpec& wanted)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!wanted.name.isEmpty() && wanted.name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0)
        font.setFamily(wanted.name);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

} // namespace tallyburn
