#include "cluster/ui/PaneLook.h"

#include <QFontDatabase>

namespace tallyburn {

QColor colorFromStored(int stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

QFont fontFromSpec(const PaneFontSpec& spec)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!spec.name.isEmpty() && spec.name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0)
        font.setFamily(spec.name);
    font.setPointSize(spec.pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    return font;
}

} // namespace tallyburn
