#pragma once

#include "engine/ChallengeResult.h"
#include "engine/EngineClient.h"
#include "kit/DoneLog.h"
#include "platform/Defaults.h"
#include "platform/JsonFile.h"

#include <QJsonDocument>

// What the fuzz targets ask of each input, shared with the unit test that
// runs every corpus file: false where a rule broke (a crash needs no rule).
namespace FuzzChecks {

// The shared JSON store loader: the strict parse every JsonStoreFile does,
// then the wins log's decoding. What decodes writes and reads back the same.
inline bool jsonStore(const QByteArray& bytes) {
    const std::optional<QJsonValue> value = Json::parse(bytes);
    if (!value)
        return true;
    (void)Json::write(*value);
    const std::optional<QVector<DoneEntry>> entries = DoneLog::decode(*value);
    if (!entries)
        return true;
    // Decoded numbers are finite, so they always encode.
    const std::optional<QByteArray> written = DoneLog::encodeBytes(*entries);
    if (!written)
        return false;
    const std::optional<QJsonValue> again = Json::parse(*written);
    const std::optional<QVector<DoneEntry>> reread = again ? DoneLog::decode(*again) : std::nullopt;
    return reread && reread->size() == entries->size() && DoneLog::encodeBytes(*reread) == written;
}

// The settings reader, bounded whatever the bytes. What decodes is storable
// and writes and reads back.
inline bool settings(const QByteArray& bytes) {
    const std::optional<QVariantMap> values = Defaults::decode(bytes);
    if (!values)
        return true;
    for (const QVariant& v : *values)
        if (!Defaults::storable(v))
            return false;
    const QByteArray written = Defaults::encode(*values);
    const std::optional<QVariantMap> again = Defaults::decode(written);
    return again && again->keys() == values->keys() && Defaults::encode(*again).size() == written.size();
}

// The engine's reply as the child prints it: one JSON object, read as an
// answer and as a generated challenge.
inline bool engineReply(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return true;
    const QJsonObject reply = doc.object();
    (void)EngineClient::parse(reply.value(QLatin1String("response")).toObject());
    (void)EngineClient::parse(reply);
    (void)ChallengeResult::fromJson(reply);
    return true;
}

} // namespace FuzzChecks
