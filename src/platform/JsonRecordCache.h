#pragma once

#include "platform/JsonFile.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>
#include <QVector>
#include <optional>
#include <string>
#include <utility>

// A whole array of records in the stored layout, each written by its own
// write(Json::Writer&); nothing when a record cannot be written.
template <typename Record> std::optional<QByteArray> encodeRecords(const QVector<Record>& records) {
    Json::Writer w;
    w.beginArray();
    for (const Record& r : records)
        r.write(w);
    w.endArray();
    if (!w.ok())
        return std::nullopt;
    return w.bytes();
}

// The written text of each record of a stored array, kept between writes, so
// that rewriting a long file re-encodes only the records that changed. A
// record needs an `id` and `operator==`; encode writes one object.
template <typename Record> class JsonRecordCache {
public:
    using Encode = void (*)(Json::Writer&, const Record&);

    explicit JsonRecordCache(Encode encode)
        : m_encode(encode) {}

    // The whole array in the stored layout; nothing when a record cannot be
    // written (a number that is not finite).
    std::optional<QByteArray> arrayBytes(const QVector<Record>& records) {
        std::string out;
        out.reserve(size_t(records.size()) * 360 + 4);
        out += '[';
        for (qsizetype i = 0; i < records.size(); ++i) {
            const std::string* item = text(records.at(i));
            if (!item)
                return std::nullopt;
            out += i == 0 ? "\n" : ",\n";
            out += *item;
        }
        out += records.isEmpty() ? "]" : "\n]";
        return QByteArray(out.data(), qsizetype(out.size()));
    }

    // Readies the texts of records just loaded, so that even the first change is quick.
    void prime(const QVector<Record>& records) {
        for (const Record& r : records)
            text(r);
    }
    void forget(const QUuid& id) { m_texts.remove(id); }

private:
    const std::string* text(const Record& record) {
        auto cached = m_texts.constFind(record.id);
        if (cached != m_texts.constEnd() && cached->first == record)
            return &cached->second;
        Json::Writer w;
        w.beginArray();
        m_encode(w, record);
        w.endArray();
        if (!w.ok())
            return nullptr;
        // The object as it stands inside the array: without "[\n" and "\n]".
        const QByteArray bytes = w.bytes();
        auto it =
            m_texts.insert(record.id, {record, std::string(bytes.constData() + 2, size_t(bytes.size() - 4))});
        return &it->second;
    }

    Encode m_encode;
    QHash<QUuid, std::pair<Record, std::string>> m_texts;
};
