#pragma once

#include <QMetaType>

namespace tallyburn {

// The colour a receive pane gives a line; the numbers are the indices of the "PaneColor"
// settings of the "Display" section.
enum class PaneColorRole : int {
    Background = 0,
    Received = 1,
    WWV = 2,
    DX = 3,
    Transmitted = 4,
    ErrorMessage = 5,
};

} // namespace tallyburn

Q_DECLARE_METATYPE(tallyburn::PaneColorRole)
