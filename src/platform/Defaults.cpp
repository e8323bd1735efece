/*
 * Keeps settings in memory as one map and rewrites the whole file from it after an accepted
 * change. Writing uses QDataStream directly, while reading goes through a bounded Reader that
 * checks claimed sizes against the bytes left and nesting against maxDepth. storable() guards
 * setValue() with the same types and the same depth that the Reader takes, so the two must change
 * together. The constructor loads the file once, and persist() is the way back to disk.
 */
#include "platform/Defaults.h"

#include "platform/Paths.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTime>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QByteArray magic("ORVO-DEFAULTS-1");

// Goes by the stored type because QVariant would also convert a Boolean or a text to a number.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Our own reader of the QDataStream layout: QDataStream's own recurses once
// per nested list and reserves whatever a count claims.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : m_in(bytes) {
        // Must match the version set in encode(), since the layout of some types depends on it.
        m_in.setVersion(QDataStream::Qt_6_4);
    }

    bool atEnd() const { return m_in.status() == QDataStream::Ok && m_in.atEnd(); }

    bool bytes(QByteArray& out) {
        quint32 size = 0;
        if (!fixed(size))
            return false;
        // QDataStream writes this length for a null array. It has to be tested before the size
        // check, which would refuse it as too long.
        if (size == 0xFFFFFFFFu) {
            out = QByteArray();
            return true;
        }
        // Checked before the resize, so a false length cannot make us allocate more than the input
        // holds.
        if (size > left())
            return false;
        out.resize(qsizetype(size));
        return m_in.readRawData(out.data(), int(size)) == int(size);
    }

    bool text(QString& out) {
        quint32 size = 0;
        if (!fixed(size))
            return false;
        if (size == 0xFFFFFFFFu) {
            out = QString();
            return true;
        }
        // The length counts bytes, and a UTF-16 unit takes two, so an odd length cannot be a text.
        if (size % 2 != 0 || size > left())
            return false;
        QByteArray raw(qsizetype(size), Qt::Uninitialized);
        if (m_in.readRawData(raw.data(), int(size)) != int(size))
            return false;
        out.resize(qsizetype(size / 2));
        const auto* p = reinterpret_cast<const uchar*>(raw.constData());
        // Units are stored high byte first: the bytes 0x00 0x41 give 0x0041, the letter A.
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar(char16_t(p[2 * i] << 8 | p[2 * i + 1]));
        return true;
    }

    // A count of items that take at least minItemBytes each.
    bool count(quint32& n, quint32 minItemBytes) { return fixed(n) && n <= left() / minItemBytes; }

    // QVariantMap or QVariantHash: a count, then text keys and values.
    template <typename Map> bool map(Map& out, int depth) {
        quint32 n = 0;
        // An entry takes at least 9 bytes: 4 for the key's length, 4 for the value's type and 1
        // for its null flag. With 90 bytes left, a count above 10 is refused before the loop
        // starts.
        if (!count(n, 9))
            return false;
        for (quint32 i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!text(key) || !variant(value, depth))
                return false;
            // A key that occurs twice keeps its later value.
            out.insert(key, value);
        }
        return true;
    }

    // QStringList or QVariantList: a count, then the items.
    template <typename List, typename Item>
    bool list(QVariant& out, quint32 minItemBytes, const std::function<bool(Item&)>& item) {
        quint32 n = 0;
        if (!count(n, minItemBytes))
            return false;
        List items;
        for (quint32 i = 0; i < n; ++i) {
            Item v;
            if (!item(v))
                return false;
            items.append(v);
        }
        out = items;
        return true;
    }

    template <typename Map> bool nested(QVariant& out, int depth) {
        Map m;
        // Only the depth is passed on here; variant() tests it for each value inside. An empty map
        // at the deepest level therefore still reads, and storableAt() accepts it likewise.
        if (!map(m, depth + 1))
            return false;
        out = m;
        return true;
    }

    bool variant(QVariant& out, int depth) {
        // This bounds the recursion. Values of the top map are at depth 1 and each list or map
        // around a value adds one, so a value at depth 33 fails the whole decode.
        if (depth > Defaults::maxDepth)
            return false;
        // Each value starts with its type and a null flag. The flag is read to move past it and is
        // not used further.
        quint32 type = 0;
        qint8 isNull = 0;
        if (!fixed(type) || !fixed(isNull))
            return false;
        switch (type) {
        // An invalid value has nothing after the flag, so there is nothing more to read.
        case QMetaType::UnknownType:
            out = QVariant();
            return true;
        case QMetaType::Bool:
            return leaf<bool>(out);
        // The fixed-width types map back to the same QMetaType, so an Int is still an Int after a
        // round trip.
        case QMetaType::Int:
            return leaf<qint32>(out);
        case QMetaType::UInt:
            return leaf<quint32>(out);
        case QMetaType::LongLong:
            return leaf<qint64>(out);
        case QMetaType::ULongLong:
            return leaf<quint64>(out);
        case QMetaType::Double:
            return leaf<double>(out);
        case QMetaType::Float:
            return leaf<float>(out);
        case QMetaType::Short:
            return leaf<qint16>(out);
        case QMetaType::UShort:
            return leaf<quint16>(out);
        case QMetaType::QChar:
            return leaf<QChar>(out);
        case QMetaType::QDate:
            return leaf<QDate>(out);
        case QMetaType::QTime:
            return leaf<QTime>(out);
        case QMetaType::QDateTime:
            return leaf<QDateTime>(out);
        case QMetaType::QUrl:
            return leaf<QUrl>(out);
        case QMetaType::QUuid:
            return leaf<QUuid>(out);
        case QMetaType::QPoint:
            return leaf<QPoint>(out);
        case QMetaType::QPointF:
            return leaf<QPointF>(out);
        case QMetaType::QSize:
            return leaf<QSize>(out);
        case QMetaType::QSizeF:
            return leaf<QSizeF>(out);
        case QMetaType::QRect:
            return leaf<QRect>(out);
        case QMetaType::QRectF:
            return leaf<QRectF>(out);
        case QMetaType::QString: {
            QString s;
            if (!text(s))
                return false;
            out = s;
            return true;
        }
        case QMetaType::QByteArray: {
            QByteArray b;
            if (!bytes(b))
                return false;
            out = b;
            return true;
        }
        case QMetaType::QStringList:
            // The least size of a text is its 4-byte length; a variant below needs 5, its type and
            // flag.
            return list<QStringList, QString>(out, 4, [this](QString& v) { return text(v); });
        case QMetaType::QVariantList:
            return list<QVariantList, QVariant>(out, 5,
                                                [this, depth](QVariant& v) { return variant(v, depth + 1); });
        case QMetaType::QVariantMap:
            return nested<QVariantMap>(out, depth);
        case QMetaType::QVariantHash:
            return nested<QVariantHash>(out, depth);
        // The length of an unknown type's data is unknown as well, so the reader cannot skip it
        // and must give up.
        default:
            return false;
        }
    }

private:
    quint64 left() const { return quint64(m_in.device()->bytesAvailable()); }

    template <typename T> bool fixed(T& v) {
        m_in >> v;
        // The stream's status keeps an earlier error, so a success here also means that no stream
        // read before it failed.
        return m_in.status() == QDataStream::Ok;
    }

    // Types of a fixed shape, or of texts only: QDataStream reads them safely.
    template <typename T> bool leaf(QVariant& out) {
        T v{};
        if (!fixed(v))
            return false;
        out = QVariant::fromValue(v);
        return true;
    }

    QDataStream m_in;
};

// Declared ahead because allStorable() and storableAt() call each other.
bool storableAt(const QVariant& v, int depth);

template <typename Container> bool allStorable(const Container& items, int depth) {
    // Iterating a QVariantMap or QVariantHash yields its values, so one template serves lists and
    // maps. An empty container passes.
    return std::all_of(items.begin(), items.end(),
                       [depth](const QVariant& item) { return storableAt(item, depth + 1); });
}

bool storableAt(const QVariant& v, int depth) {
    if (depth > Defaults::maxDepth)
        return false;
    // Keep these types in step with Reader::variant(). One accepted here but not read there would
    // be written once and then make the whole file fail to decode at the next start.
    switch (v.typeId()) {
    case QMetaType::QVariantList:
        return allStorable(v.toList(), depth);
    case QMetaType::QVariantMap:
        return allStorable(v.toMap(), depth);
    case QMetaType::QVariantHash:
        return allStorable(v.toHash(), depth);
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::QChar:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return true;
    default:
        return isNumeric(v);
    }
}

} // namespace

std::optional<QVariantMap> Defaults::decode(const QByteArray& bytes) {
    if (bytes.size() > maxFileBytes)
        return std::nullopt;
    Reader in(bytes);
    QByteArray head;
    QVariantMap values;
    // The order is that of the file: marker, map, end. Bytes left over after the map fail the
    // decode too, and a failure part of the way through returns none of the values read so far.
    if (!in.bytes(head) || head != magic || !in.map(values, 1) || !in.atEnd())
        return std::nullopt;
    return values;
}

QByteArray Defaults::encode(const QVariantMap& values) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    // The marker is written as a QByteArray, so its length of 15 comes before its characters,
    // which is the form Reader::bytes() expects.
    out << magic << values;
    return bytes;
}

bool Defaults::storable(const QVariant& value) {
    return storableAt(value, 1);
}

Defaults& Defaults::standard() {
    // Held by a pointer that is not deleted, so it outlives other static objects that may still
    // use it at exit.
    static Defaults* instance =
        new Defaults(Paths::join(Paths::settingsFolder(), QStringLiteral("orvo.defaults")));
    return *instance;
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : Defaults(filePath, StoreFile::Access::ReadWrite, parent) {}

Defaults::Defaults(const QString& filePath, StoreFile::Access access, QObject* parent)
    : QObject(parent)
    , m_file(filePath, access) {
    const std::optional<QByteArray> bytes = m_file.load(maxFileBytes);
    // With no bytes the map stays empty and the file gets neither mark below.
    if (!bytes)
        return;
    std::optional<QVariantMap> values = decode(*bytes);
    if (!values) {
        // An empty map alone would look like a new store, so the file object has to be told that
        // there were bytes it could not use.
        m_file.markUndecodable();
        return;
    }
    m_values = std::move(*values);
    m_file.markLoaded();
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const {
    return m_file.path();
}

bool Defaults::contains(const QString& key) const {
    return m_values.contains(key);
}

QVariant Defaults::value(const QString& key) const {
    return m_values.value(key);
}

void Defaults::setValue(const QString& key, const QVariant& value) {
    // A refused value leaves the old one in place, with no write and no signal.
    if (!storable(value)) {
        qWarning("Defaults: a value of type %s cannot be stored under \"%s\"", value.typeName(),
                 qPrintable(key));
        return;
    }
    m_values.insert(key, value);
    persist();
    // Sent after the map has changed, so a slot reads the new value. It is sent even when the
    // write failed or the value is the same as before.
    emit changed(key);
}

void Defaults::remove(const QString& key) {
    // Removing an absent key neither writes nor signals.
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    persist();
    emit changed(key);
}

void Defaults::sync() {
    if (m_unsaved)
        persist();
}

void Defaults::persist() {
    // In read-only mode changes live in memory only, and m_unsaved stays false, so sync() has
    // nothing to do.
    if (m_file.access() == StoreFile::Access::ReadOnly)
        return;
    // The whole map is written each time, so one success also stores the changes of earlier failed
    // writes.
    m_unsaved = !m_file.write(encode(m_values));
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    // A stored value of another type gives the fallback as well; a number 1 is not read as true.
    return optionalBool(key).value_or(fallback);
}

std::optional<bool> Defaults::optionalBool(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<double> Defaults::number(const QString& key) const {
    const QVariant v = value(key);
    if (!isNumeric(v))
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> Defaults::integer(const QString& key) const {
    const QVariant v = value(key);
    if (!isNumeric(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // The limit lies below the largest qint64, about 9.22e18, so the cast stays in range. The
        // cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return v.toLongLong();
}

std::optional<QString> Defaults::text(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    // A stored text is not converted to bytes; it gives nullopt.
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}
