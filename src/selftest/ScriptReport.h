#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <memory>
#include <optional>

// The steps a scripted test records and the report it leaves: "raport.json"
// in the test's folder, {"ok": …, "steps": [{"detail", "ok", "step"}, …]}.
class ScriptReport {
public:
    // Appends one step; steps are never removed or replaced.
    void check(const QString& step, bool ok, const QString& detail);
    const QJsonArray& steps() const { return m_steps; }
    // The names of the steps, in order.
    QStringList stepNames() const;

    // True when every record holds "ok": true, also when there is none; a
    // record without "ok" or with anything else fails.
    static bool allOk(const QJsonArray& steps);
    // The report's bytes in the stored JSON layout; nothing when a value
    // cannot be written.
    static std::optional<QByteArray> bytes(const QJsonArray& steps);
    // Writes "raport.json" into folder. True only when the report is written
    // and says "ok": true, so that a failed run or a lost report is a failure.
    static bool write(const QJsonArray& steps, const QString& folder);

private:
    QJsonArray m_steps;
};

// One report shared by a script and every routine it calls.
using SharedReport = std::shared_ptr<ScriptReport>;
