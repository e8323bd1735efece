/*
 * Gives a test its own engine folder to steer and inspect. The constructor copies the fixture,
 * client() locates an engine in that copy, control() writes the instructions before a call, and
 * records() reads back what was logged after it. Everything goes through files under one temporary
 * folder, so two instances do not affect each other.
 */
#pragma once

#include "TestSupport.h"
#include "engine/EngineClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// A private copy of the stand-in engine (tests/fixtures/engine) in a temporary
// folder: resources with the bridge and engine_root, steered through
// engine_root/control.json and recording every call in engine_root/record.jsonl.
class StandInEngine {
public:
    StandInEngine() {
        const QString from = TestSupport::fixture(QStringLiteral("engine"));
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            // Cutting off the fixture path keeps the leading slash: with a fixture at /f/engine,
            // the file /f/engine/engine_root/x becomes resources() + /engine_root/x.
            const QString dst = resources() + src.mid(from.size());
            // QFile::copy does not create folders, so the target's folder has to exist first.
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(src, dst);
        }
    }

    QString resources() const { return m_dir.path(); }
    QString root() const { return m_dir.path() + QStringLiteral("/engine_root"); }

    // Limits in seconds for questions and challenges; a short grace.
    EngineSetup setup(int questionSeconds = 30, int challengeSeconds = 420) const {
        EngineSetup s;
        s.resources = resources();
        s.questionSeconds = questionSeconds;
        s.challengeSeconds = challengeSeconds;
        s.grace = std::chrono::milliseconds(300);
        return s;
    }

    EngineClient client(int questionSeconds = 30, int challengeSeconds = 420) const {
        const EngineResult<EngineClient> located =
            EngineClient::locate(setup(questionSeconds, challengeSeconds));
        // qFatal ends the program, so value() is reached only with a located engine.
        if (!located)
            qFatal("stand-in engine not found: %s", qPrintable(located.error().description()));
        return located.value();
    }

    void control(const QJsonObject& c) const {
        write(QStringLiteral("control.json"), QJsonDocument(c).toJson());
    }

    void write(const QString& relative, const QByteArray& bytes) const {
        QFile f(root() + QLatin1Char('/') + relative);
        // Truncating replaces the whole file, so settings from an earlier control() call do not
        // linger. A failed QVERIFY returns from this function only, and the caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A record that can't be opened reads as empty, so records() gives an empty list before the
    // first recorded call.
    QByteArray recordBytes() const {
        QFile f(root() + QStringLiteral("/record.jsonl"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QList<QJsonObject> records() const {
        QList<QJsonObject> out;
        // A line break at the end of the file leaves an empty last piece, which is skipped.
        for (const QByteArray& line : recordBytes().split('\n'))
            if (!line.isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    static QString sha256(const QString& text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
    }

private:
    // The folder is deleted with this object, so it must outlive the use of any client located in
    // it.
    QTemporaryDir m_dir;
};
