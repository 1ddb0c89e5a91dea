#include "cluster/ui/PaneLook.h"

#include <QFontDatabase>

namespace tallyburn {

QFont fontFromSpec(const PaneFontSpec& wanted)
{
    // Spot lines are laid out in columns by the node: they only line up in a fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!wanted.name.isEmpty()
        && wanted.name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) != 0)
        font.setFamily(wanted.name);
    font.setPointSize(wanted.pointSize);
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    return font;
}

} // namespace tallyburn
