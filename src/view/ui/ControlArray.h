#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace tallyburn {

// Rows of like controls (the check boxes of a filter window, the location options of the
// first-run prompt) share one objectName and tell themselves apart by an index, so that a
// control keeps the name the operator's documentation and the tests use for the whole row.
namespace controlarray {

inline constexpr const char* IndexProperty = "controlIndex";

inline void name(QObject& control, const QString& arrayName, int index)
{
    control.setObjectName(arrayName);
    control.setProperty(IndexProperty, index);
}

inline int indexOf(const QObject& control)
{
    const QVariant index = control.property(IndexProperty);
    return index.isValid() ? index.toInt() : -1;
}

// The member `index` of the row `arrayName` among the descendants of `parent`, or null.
template <typename T> T* find(const QObject& parent, const QString& arrayName, int index)
{
    const auto found = parent.findChildren<T*>(arrayName);
    for (T* control : found)
        if (indexOf(*control) == index)
            return control;
    return nullptr;
}

} // namespace controlarray
} // namespace tallyburn
