#pragma once

#include <QByteArrayView>

namespace tallyburn {

// One <tag:length>value field as it stands in the text it was read from: the views stay
// valid only as long as that text does.
struct TaggedField {
    QByteArrayView tag;
    QByteArrayView type; // ADIF's optional data-type indicator (<tag:len:type>), else empty
    QByteArrayView value;
};

} // namespace tallyburn
