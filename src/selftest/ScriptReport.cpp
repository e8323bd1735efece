/*
 * Collects step records as JSON objects in call order and turns them into a report whose top-level
 * verdict is worked out from the steps themselves. write() builds its data through bytes(), which
 * asks allOk(), so the verdict in the file and the returned one come from the same test.
 */
#include "selftest/ScriptReport.h"

#include "platform/JsonFile.h"

#include <QDir>
#include <QJsonObject>
#include <QSaveFile>

void ScriptReport::check(const QString& step, bool ok, const QString& detail) {
    m_steps.append(QJsonObject{
        {QStringLiteral("step"), step}, {QStringLiteral("ok"), ok}, {QStringLiteral("detail"), detail}});
}

QStringList ScriptReport::stepNames() const {
    QStringList names;
    for (const QJsonValue& step : m_steps)
        names << step.toObject().value(QStringLiteral("step")).toString();
    return names;
}

bool ScriptReport::allOk(const QJsonArray& steps) {
    for (const QJsonValue& step : steps) {
        const QJsonValue ok = step.toObject().value(QStringLiteral("ok"));
        if (!ok.isBool() || !ok.toBool())
            return false;
    }
    return true;
}

std::optional<QByteArray> ScriptReport::bytes(const QJsonArray& steps) {
    return Json::write(QJsonObject{{QStringLiteral("ok"), allOk(steps)}, {QStringLiteral("steps"), steps}});
}

bool ScriptReport::write(const QJsonArray& steps, const QString& folder) {
    const std::optional<QByteArray> data = bytes(steps);
    if (!data)
        return false;
    // Not a store: a report that cannot be written is simply not there, and
    // the run's status says so.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("raport.json")));
    // QSaveFile puts the file in place only at commit(), so an early return never leaves a
    // half-written report under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit())
        return false;
    return allOk(steps);
}
