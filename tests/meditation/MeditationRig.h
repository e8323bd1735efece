#pragma once

#include "../kit/MusicFixture.h"
#include "meditation/MeditationBell.h"
#include "meditation/MeditationLog.h"
#include "meditation/MeditationModel.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <memory>

// A bell that only notes what rang, with the model's meditated time then.
class FakeBell : public MeditationBell {
public:
    struct Ring {
        Kind kind;
        double elapsed;
    };
    explicit FakeBell(ManualClock& clock)
        : MeditationBell(m_factory, &clock, QString(), [] { return QString(); }) {}
    void ring(Kind kind, std::optional<float>) override {
        rings.push_back({kind, model ? model->elapsed(model->currentTime()) : 0});
    }
    int count(Kind kind) const {
        return int(std::count_if(rings.begin(), rings.end(), [&](const Ring& r) { return r.kind == kind; }));
    }
    std::vector<Ring> rings;
    const MeditationModel* model = nullptr;

private:
    FakeAudioFactory m_factory;
};

// A meditation model and log on a manual clock, a defaults file of their own,
// a player over stand-in tracks and a fake bell.
struct MeditationRig {
    QTemporaryDir dir;
    MusicRig music;
    FakeBell bell{music.clock};
    std::unique_ptr<Defaults> defaults{new Defaults(dir.filePath(QStringLiteral("d.ini")))};
    std::unique_ptr<MeditationModel> model;
    std::unique_ptr<MeditationLog> log;

    explicit MeditationRig(int tracks = 0)
        : music(tracks) {
        makeModel();
        log = std::make_unique<MeditationLog>(dir.filePath(QStringLiteral("meditation.json")), &music.clock);
    }
    void makeModel() {
        model = std::make_unique<MeditationModel>(&music.clock, defaults.get(), music.music.get(), &bell);
        bell.model = model.get();
    }
    ManualClock& clock() { return music.clock; }
    // Moves on in ticks, as the screens would see it.
    void advance(double seconds) {
        for (double done = 0; done < seconds - 1e-9; done += 0.1)
            music.advance(std::min(0.1, seconds - done));
    }
    // begin() and the preparation.
    void startRunning() {
        model->begin();
        advance(MeditationModel::prepSeconds + 0.2);
    }
};
