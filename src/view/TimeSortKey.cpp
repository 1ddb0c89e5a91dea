#include "view/TimeSortKey.h"

#include "view/SpotValueOrder.h"

#include <QByteArray>

namespace tallyburn::timekey {

namespace {

constexpr int StoredLength = 19; // "yyyy-MM-dd HH:mm:ss"

bool isSeparatorPosition(int i)
{
    return i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
}

QChar separatorAt(int i)
{
    return i == 10 ? QChar(u' ') : (i < 10 ? QChar(u'-') : QChar(u':'));
}

// SQLite's NULL, and what a null QString becomes when bound.
bool isNullValue(const QVariant& stored)
{
    return spotorder::isNull(stored);
}

// The order of SQLite's storage classes a text column can hold: NULL, TEXT, BLOB.
int storageRank(const QVariant& stored)
{
    if (isNullValue(stored))
        return 0;
    return stored.typeId() == QMetaType::QByteArray ? 2 : 1;
}

} // namespace

qint64 fromStored(const QVariant& stored)
{
    // Called for every row of a requery: look at the text in place rather than copying it.
    if (stored.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(stored.constData());
        if (stored.isNull() || text.isNull())
            return Null;
        return fromText(text);
    }
    if (isNullValue(stored))
        return Null;
    // Anything SQLite did not hand back as text (a blob) sorts after every text there;
    // leave that to the comparison of whole values.
    return Irregular;
}

qint64 fromText(QStringView text)
{
    if (text.size() != StoredLength)
        return Irregular;
    qint64 key = 0;
    const QChar* c = text.data();
    for (int i = 0; i < StoredLength; ++i) {
        if (isSeparatorPosition(i)) {
            if (c[i] != separatorAt(i))
                return Irregular;
        } else {
            if (c[i] < u'0' || c[i] > u'9')
                return Irregular;
            key = key * 10 + (c[i].unicode() - u'0');
        }
    }
    return key;
}

qint64 fromAscii(const char* bytes, int length)
{
    if (length != StoredLength)
        return Irregular;
    qint64 key = 0;
    for (int i = 0; i < StoredLength; ++i) {
        const char c = bytes[i];
        if (isSeparatorPosition(i)) {
            if (QChar(QLatin1Char(c)) != separatorAt(i))
                return Irregular;
        } else {
            if (c < '0' || c > '9')
                return Irregular;
            key = key * 10 + (c - '0');
        }
    }
    return key;
}

QString toStored(qint64 key)
{
    if (key < 0)
        return QString();
    QString text(StoredLength, QChar(u'0'));
    QChar* c = text.data();
    for (int i = StoredLength - 1; i >= 0; --i) {
        if (isSeparatorPosition(i)) {
            c[i] = separatorAt(i);
        } else {
            c[i] = QChar(char16_t(u'0' + key % 10));
            key /= 10;
        }
    }
    return text;
}

int compare(qint64 a, const QVariant& irregularA, qint64 b, const QVariant& irregularB)
{
    if (a != Irregular && b != Irregular)
        return a < b ? -1 : (a > b ? 1 : 0);
    // Rare: at least one stored value is not of the usual shape, so compare whole values
    // the way the ORDER BY does: NULL, then texts in UTF-8 byte order, then blobs.
    const QVariant va = a == Irregular ? irregularA : (a == Null ? QVariant() : QVariant(toStored(a)));
    const QVariant vb = b == Irregular ? irregularB : (b == Null ? QVariant() : QVariant(toStored(b)));
    const int ra = storageRank(va);
    const int rb = storageRank(vb);
    if (ra != rb || ra == 0)
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    const QByteArray ba = ra == 1 ? va.toString().toUtf8() : va.toByteArray();
    const QByteArray bb = rb == 1 ? vb.toString().toUtf8() : vb.toByteArray();
    const int c = ba.compare(bb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace tallyburn::timekey
