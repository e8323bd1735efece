#pragma once

#include "../engine/StandInEngine.h"
#include "guidance/MotivationLibrary.h"

#include <QRandomGenerator>
#include <memory>

// A motivation library over the stand-in engine with a knowledge file of the
// fixtures (tests/fixtures/motivation) and a content file. The engine can be
// taken away after loading, so that draws start no thought request.
struct MotivationFixture {
    StandInEngine engine;
    QString knowledge;
    int locates = 0;
    bool engineGone = false;
    std::function<int(int)> random;
    std::unique_ptr<MotivationLibrary> library;

    static QString fixture(const QString& name) {
        return TestSupport::fixture(QStringLiteral("motivation/") + name);
    }

    explicit MotivationFixture(const QString& knowledgeFile = fixture(QStringLiteral("knowledge.json")))
        : knowledge(knowledgeFile) {}

    EngineSetup setup() const {
        EngineSetup s = engine.setup();
        s.environment.insert(QStringLiteral("ORVO_KNOWLEDGE"), knowledge);
        return s;
    }

    MotivationLibrary& load(const std::optional<QString>& content = fixture(QStringLiteral("content.json"))) {
        MotivationSetup s;
        s.locate = [this]() -> EngineResult<EngineClient> {
            ++locates;
            if (engineGone)
                return EngineError::missing(QStringLiteral("silnik"));
            return EngineClient::locate(setup());
        };
        s.contentFile = content;
        s.random = random ? random : [gen = QRandomGenerator(7)](int bound) mutable {
            return int(gen.bounded(bound));
        };
        library = std::make_unique<MotivationLibrary>(s);
        return *library;
    }

    // Loaded with the engine, then without it.
    MotivationLibrary&
    loadOffline(const std::optional<QString>& content = fixture(QStringLiteral("content.json"))) {
        load(content);
        engineGone = true;
        return *library;
    }

    // The content file written from JSON text into the stand-in's folder.
    QString content(const QByteArray& json) const {
        const QString path = engine.root() + QStringLiteral("/content-") + QString::number(qHash(json)) +
                             QStringLiteral(".json");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(json);
        return path;
    }
};
