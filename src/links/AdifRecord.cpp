/*
 * Finds a record's fields by tag with a linear search in file order, so the first of several
 * fields with the same tag wins.
 */
#include "links/AdifRecord.h"

namespace tallyburn {

namespace {

const TaggedField* find(const std::vector<TaggedField>& fields, QByteArrayView tag)
{
    for (const TaggedField& field : fields)
        if (field.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

} // namespace

QByteArrayView AdifRecord::value(QByteArrayView tag) const
{
    const TaggedField* field = find(fields, tag);
    // An absent field and one without a value both read as empty; has() tells them apart.
    return field ? field->value : QByteArrayView();
}

bool AdifRecord::has(QByteArrayView tag) const
{
    return find(fields, tag) != nullptr;
}

} // namespace tallyburn
