#include "MotivationFixture.h"
#include "engine/EngineTask.h"
#include "platform/Paths.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Text that does not parse gives an empty object rather than an error, so a slip in a literal
// shows up only as a failed comparison later.
QJsonObject obj(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Lets every engine task end and its outcome be applied.
void settle() {
    // The wait comes first because a task that is still running has not handed over its outcome
    // yet. The event passes then deliver it on this thread, several times over since handling one
    // event may post another.
    enginePool()->waitForDone(10000);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Keeps the order of the records, so a test can compare the whole list at once. A record without a
// request object adds an empty one, which still counts.
QList<QJsonObject> requestsOf(const StandInEngine& engine) {
    QList<QJsonObject> out;
    for (const QJsonObject& r : engine.records())
        out << r.value("request").toObject();
    return out;
}

} // namespace

class TestMotivationLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void loading_data() {
        QTest::addColumn<QString>("knowledge"); // a fixture; "" no engine; "gone" missing after locating
        QTest::addColumn<QStringList>("concepts");
        QTest::addColumn<int>("sources");
        QTest::addColumn<int>("evidence");

        const QStringList two{"flow", "goals"};
        // The three expected columns are the concept ids in sorted order, the number of sources
        // and the number of evidence entries.
        QTest::newRow("small") << "small.json" << two << 1 << 1;
        QTest::newRow("missing") << "gone" << QStringList() << 0 << 0;
        QTest::newRow("not JSON") << "not-json.json" << QStringList() << 0 << 0;
        QTest::newRow("top-level array") << "top-level-array.json" << QStringList() << 0 << 0;
        // One damaged concept empties the whole concept table, while sources and evidence are
        // still read. The parts of the file stand or fall separately.
        QTest::newRow("one concept not an object") << "non-object-concept.json" << QStringList() << 1 << 1;
        // Unlike an entry that is no object, an object with a missing, numeric or repeated id does
        // not spoil the table: the two usable ids remain.
        QTest::newRow("a repeated id, no id, a number id") << "repeated-id.json" << two << 1 << 1;
        // The same rule for sources: one damaged entry leaves none, yet both concepts and the
        // evidence stay.
        QTest::newRow("one source not an object") << "non-object-source.json" << two << 0 << 1;
        QTest::newRow("no engine") << "" << QStringList() << 0 << 0;
    }

    // The content file loads whatever the knowledge file holds; draws need both.
    void loading() {
        QFETCH(QString, knowledge);
        QFETCH(QStringList, concepts);
        QFETCH(int, sources);
        QFETCH(int, evidence);
        QTemporaryDir dir;
        QString path = MotivationFixture::fixture(knowledge);
        if (knowledge == QLatin1String("gone")) {
            path = dir.filePath(QStringLiteral("knowledge.json"));
            // The locator below deletes this file, so the test works on a copy and leaves the
            // shared fixture alone.
            QVERIFY(QFile::copy(MotivationFixture::fixture(QStringLiteral("small.json")), path));
        }
        MotivationFixture f(path);
        if (knowledge.isEmpty())
            f.engineGone = true;
        if (knowledge == QLatin1String("gone")) {
            // Found by the locator, gone by the time it is read.
            MotivationSetup s;
            s.locate = [&f, path] {
                // Locating has to come before the removal. The other way round, the locator itself
                // would miss the file, and the case of a found file that cannot be read would not
                // be reached.
                EngineResult<EngineClient> located = EngineClient::locate(f.setup());
                QFile::remove(path);
                return located;
            };
            s.contentFile = MotivationFixture::fixture(QStringLiteral("content.json"));
            f.library = std::make_unique<MotivationLibrary>(s);
            // The file is gone only if the constructor has called the locator, so this confirms
            // that the setup above took effect.
            QVERIFY(!QFile::exists(path));
        } else {
            f.load();
        }
        MotivationLibrary& lib = *f.library;
        QStringList ids = lib.concepts().keys();
        // Sorted so that the comparison does not depend on the order in which the container gives
        // its keys.
        ids.sort();
        QCOMPARE(ids, concepts);
        QCOMPARE(int(lib.sources().size()), sources);
        QCOMPARE(int(lib.evidence().size()), evidence);
        // These four states are expected for every row, also for those without knowledge or
        // engine, because the content file is read on its own.
        QCOMPARE(lib.content().keys(), (QStringList{"anxiety", "boredom", "deva", "inne"}));
        QCOMPARE(lib.content().value("boredom").comments, QStringList{"Podnieś poprzeczkę."});
        // Content is present in every row, so here the concepts alone decide whether the library
        // is available.
        QCOMPARE(lib.available(), !concepts.isEmpty());
        if (concepts.isEmpty()) {
            // Without concepts no state can give an item, and the record count below shows that
            // such a draw does not ask the engine either.
            for (DevaState s : DevaStates::allCases)
                QVERIFY(!lib.next(s));
            QVERIFY(!lib.current());
            settle();
            QCOMPARE(f.engine.records().size(), 0);
        }
        // Only one entry can stand under a repeated id, and its name tells which of them was kept.
        if (knowledge == QLatin1String("repeated-id.json"))
            QCOMPARE(lib.concepts().value("flow").value("name").toString(), QStringLiteral("Deva druga"));
    }

    void contentFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("not JSON") << QByteArray("{\"states\": ") << QStringList();
        QTest::newRow("top-level array") << QByteArray("[{\"states\": {}}]") << QStringList();
        QTest::newRow("states not an object") << QByteArray(R"({"states": []})") << QStringList();
        // One state that is no object rejects the whole file, so the well-formed "deva" beside it
        // is lost too.
        QTest::newRow("one state not an object")
            << QByteArray(R"({"states": {"deva": {"concepts": ["flow"], "comments": ["x"]}, "anxiety": 3}})")
            << QStringList();
        // Damage inside a state is milder: the state stays, but a list with one wrong element
        // becomes empty as a whole. The valid "flow" next to the 2 is not kept, and a plain text
        // does not count as a list of one.
        QTest::newRow("lists of another kind are empty")
            << QByteArray(R"({"states": {"deva": {"concepts": ["flow", 2], "comments": "x"}}})")
            << QStringList{"deva"};
    }

    void contentFiles() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, states);
        MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
        MotivationLibrary& lib = f.loadOffline(f.content(json));
        QCOMPARE(lib.content().keys(), states);
        for (const auto& entry : lib.content()) {
            QVERIFY(entry.concepts.isEmpty());
            QVERIFY(entry.comments.isEmpty());
        }
        // An entry counts as content, even one that can never be drawn.
        QCOMPARE(lib.available(), !states.isEmpty());
        // Being available does not promise an item: in the last row the state is there, but with
        // no concepts to choose from.
        QVERIFY(!lib.next(DevaState::deva));
    }

    // ORVO_CONTENT is taken as it stands, with no fall-back to the shipped file.
    void contentLocation() {
        QTemporaryDir resources;
        QVERIFY(QFile::copy(QStringLiteral(ORVO_SOURCE_DIR "/resources/orvo-content.json"),
                            resources.filePath(QStringLiteral("orvo-content.json"))));
        // The override belongs to Paths and not to a setup object, so it applies to each
        // fromEnvironment() call below and has to be reset at the end for the tests that follow.
        Paths::setResourcesOverride(resources.path());
        // A default QProcessEnvironment holds no variables, so what the process running the test
        // has set cannot leak in.
        QProcessEnvironment none;
        QCOMPARE(MotivationSetup::fromEnvironment(none).contentFile,
                 std::optional<QString>(resources.filePath(QStringLiteral("orvo-content.json"))));
        QProcessEnvironment named;
        named.insert(QStringLiteral("ORVO_CONTENT"), QStringLiteral("/nonexistent/orvo-content.json"));
        MotivationSetup s = MotivationSetup::fromEnvironment(named);
        // The named path is returned although nothing exists there. The library built from it then
        // has no content, which shows that the shipped file did not step in.
        QCOMPARE(s.contentFile, std::optional<QString>(QStringLiteral("/nonexistent/orvo-content.json")));
        MotivationLibrary lib(s);
        QVERIFY(lib.content().isEmpty());
        // The override still points to the removed directory. The same empty environment now gives
        // no content file, so the shipped path is returned only while the file exists.
        QVERIFY(resources.remove());
        QCOMPARE(MotivationSetup::fromEnvironment(none).contentFile, std::nullopt);
        Paths::setResourcesOverride(QString());
    }

    void shippedContent() {
        MotivationFixture f;
        MotivationLibrary& lib =
            f.loadOffline(QStringLiteral(ORVO_SOURCE_DIR "/resources/orvo-content.json"));
        // The concepts allowed for boredom. The shipped file may use fewer of them, but adding
        // another one there requires a change here as well.
        const QStringList boredom{"boredom",   "balance",   "skill-growth", "intrinsic",
                                  "autotelic", "attention", "enjoyment",    "complex-self"};
        for (DevaState state : DevaStates::allCases) {
            const auto entry = lib.content().value(rawValue(state));
            QVERIFY(entry.concepts.size() >= 3);
            QVERIFY(entry.comments.size() >= 3);
            for (const QString& id : entry.concepts) {
                // Every id in the shipped content must exist in the knowledge file, since an
                // unknown candidate cannot be drawn.
                QVERIFY2(lib.concepts().contains(id), qPrintable(id));
                if (state == DevaState::boredom)
                    QVERIFY2(boredom.contains(id), qPrintable(id));
            }
            // A draw is random, so a few are taken per state, and each is checked against the
            // lists and not against a fixed item.
            for (int i = 0; i < 5; ++i) {
                const std::optional<MotivationItem> item = lib.next(state);
                QVERIFY(item);
                QVERIFY(entry.concepts.contains(item->conceptId));
                QVERIFY(entry.comments.contains(item->comment));
                QVERIFY(!item->text.isEmpty());
                QVERIFY(!item->sources.isEmpty());
            }
        }
    }

    void drawBuildsTheItem() {
        MotivationFixture f;
        // One concept and one comment per state leave nothing to chance, so the complete item can
        // be written down below.
        MotivationLibrary& lib = f.loadOffline(f.content(
            R"({"states": {"boredom": {"concepts": ["skill-growth"], "comments": ["Wyżej!"]},
                           "deva": {"concepts": ["enjoyment"], "comments": ["Dalej."]},
                           "anxiety": {"concepts": ["intrinsic"], "comments": ["Krok."]}}})"));
        QSignalSpy changes(&lib, &MotivationLibrary::currentChanged);
        const std::optional<MotivationItem> item = lib.next(DevaState::boredom);
        QVERIFY(item);
        MotivationItem expected;
        expected.conceptId = "skill-growth";
        expected.conceptName = "Wzrost umiejętności";
        expected.text =
            "Każde wejście w devę zostawia po sobie nową umiejętność, więc kolejne wyzwanie musi być "
            "większe.";
        expected.partial = true;
        expected.sources = {"[S1] Anna Kowal (2004)"};
        expected.business = "Rozwój pracownika wymaga coraz trudniejszych zadań."; // meaning only
        expected.comment = "Wyżej!";
        QCOMPARE(*item, expected);
        QCOMPARE(lib.current(), item);
        // A draw announces itself once, although it sets many fields.
        QCOMPARE(changes.count(), 1);
        // No practice texts: an empty business.
        QCOMPARE(lib.next(DevaState::deva)->business, QString());
        QCOMPARE(lib.next(DevaState::anxiety)->business,
                 QStringLiteral("Znajdź w zadaniu to, co lubisz robić samo w sobie."));
    }

    void seededDraws() {
        // Two candidates never come twice in a row; neither do two comments.
        {
            MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
            MotivationLibrary& lib = f.loadOffline(f.content(
                R"({"states": {"boredom": {"concepts": ["flow", "goals"], "comments": ["a", "b"]}}})"));
            std::optional<MotivationItem> last = lib.next(DevaState::boredom);
            // With two candidates the draws must alternate. Independent draws would pass all 40
            // rounds for the concepts alone with a chance of 1 in 2^40, so a pass is no accident.
            for (int i = 0; i < 40; ++i) {
                const std::optional<MotivationItem> item = lib.next(DevaState::boredom);
                QVERIFY(item->conceptId != last->conceptId);
                QVERIFY(item->comment != last->comment);
                last = item;
            }
        }
        // A candidate listed twice stands at two of the three positions a draw
        // picks from with equal chance.
        {
            QStringList first;
            for (int r = 0; r < 3; ++r) {
                MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
                // Replaces the random source. The concept draw asks for a number below 3 and gets
                // r, so the rounds pick positions 0, 1 and 2: flow, goals, flow. Any other bound,
                // such as that of the single comment, gets 0. If repeated candidates were merged,
                // the bound would be 2 and every round would pick the same position.
                f.random = [r](int bound) { return bound == 3 ? r : 0; };
                MotivationLibrary& lib = f.loadOffline(f.content(
                    R"({"states": {"deva": {"concepts": ["flow", "goals", "flow"], "comments": ["c"]}}})"));
                first << lib.next(DevaState::deva)->conceptId;
            }
            QCOMPARE(first.count("flow"), 2);
            QCOMPARE(first.count("goals"), 1);
        }
        // One candidate and one comment: the same item again.
        {
            MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
            MotivationLibrary& lib = f.loadOffline();
            const std::optional<MotivationItem> a = lib.next(DevaState::deva);
            QVERIFY(a);
            // The rule against repeats gives way when there is no other choice: the second draw
            // returns an equal item and not an empty result.
            QCOMPARE(lib.next(DevaState::deva), a);
        }
        // Candidates none of which is known: none, also after an earlier item.
        {
            MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
            MotivationLibrary& lib = f.loadOffline();
            QVERIFY(lib.next(DevaState::deva));
            // The spy starts after the successful draw, so it counts only what the failed one
            // does.
            QSignalSpy changes(&lib, &MotivationLibrary::currentChanged);
            QCOMPARE(lib.next(DevaState::anxiety), std::nullopt);
            // A failed draw clears the earlier item instead of leaving it on show for the wrong
            // state, and that counts as one change.
            QCOMPARE(lib.current(), std::nullopt);
            QCOMPARE(changes.count(), 1);
        }
    }

    void labels_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("labels");
        // A label is the source id in brackets, the author, and the year in parentheses.
        QTest::newRow("one per source") << "one" << QStringList{"[S1] Anna (2004)", "[S2] Bruno (1990)"};
        // The order comes from the source ids. The third source has no usable year, which leaves
        // the parentheses empty but keeps the label.
        QTest::newRow("sorted by source id")
            << "sorted" << QStringList{"[S1] Anna (2004)", "[S2] Bruno (1990)", "[S3] Zofia ()"};
        // A year stored as a number is not converted to text, so it is treated like a missing one.
        QTest::newRow("a number year") << "numberYear" << QStringList{"[S3] Zofia ()"};
        // A source id that is not in the table still gives a label, with author and year both
        // empty, hence the two spaces. The id given as a number adds no label.
        QTest::newRow("an unknown source, a number id") << "unknownSource" << QStringList{"[S9]  ()"};
        QTest::newRow("no evidence") << "noEvidence" << QStringList();
        QTest::newRow("ids not a list") << "textIds" << QStringList();
    }

    void labels() {
        QFETCH(QString, id);
        QFETCH(QStringList, labels);
        MotivationFixture f(MotivationFixture::fixture(QStringLiteral("labels.json")));
        MotivationLibrary& lib = f.loadOffline();
        // Asked first because value() gives an empty object for an unknown id, and the rows that
        // expect no labels would then pass without testing anything.
        QVERIFY(lib.concepts().contains(id));
        QCOMPARE(lib.labels(lib.concepts().value(id)), labels);
    }

    // The thought requests as the engine receives them.
    void requests() {
        MotivationFixture f(MotivationFixture::fixture(QStringLiteral("small.json")));
        MotivationLibrary& lib = f.load();
        // A solo start before any draw asks without a concept, and the reply changes nothing.
        lib.refine(DevaState::anxiety, QStringLiteral("Raport kwartalny"), false);
        // Each request is left to finish before the next one starts. Tasks that overlap on the
        // pool could be recorded in another order than they were sent.
        settle();
        lib.refine(DevaState::deva, QString(), true);
        settle();
        QCOMPARE(lib.current(), std::nullopt);
        // Set between the calls, so the first two requests carry an empty role and the last two
        // "developer".
        lib.setRole(QStringLiteral("developer"));
        // A successful draw sends a thought request by itself. It is the third record, and the
        // only one that names a concept.
        const std::optional<MotivationItem> item = lib.next(DevaState::deva);
        settle();
        // Flow is the current concept by now, yet the request expected for this call has no
        // "concept" key.
        lib.refine(DevaState::boredom, QStringLiteral("Szkic"), false);
        settle();
        QCOMPARE(
            requestsOf(f.engine),
            (QList<QJsonObject>{
                obj(R"({"action": "thought", "role": "", "state": "anxiety", "task": "Raport kwartalny"})"),
                obj(R"({"action": "thought", "role": "", "state": "deva", "task": ""})"),
                obj(R"({"action": "thought", "role": "developer", "state": "deva", "task": "",
                             "concept": "flow"})"),
                obj(R"({"action": "thought", "role": "developer", "state": "boredom", "task": "Szkic"})")}));
        // The stand-in's thought names no "concept_id": nothing changes.
        QCOMPARE(lib.current(), item);
        // The token counts the requests sent: two refines, one draw and one more refine make 4.
        // The replies do not add to it.
        QCOMPARE(lib.token(), 4);
        // Without an engine a refine does nothing, not even count.
        f.engineGone = true;
        lib.refine(DevaState::deva, QString(), true);
        QCOMPARE(lib.token(), 4);
    }

    void merge_data() {
        QTest::addColumn<QByteArray>("thought");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("conceptId");
        QTest::addColumn<QString>("business");
        QTest::addColumn<QString>("lensLabel");
        QTest::addColumn<QString>("chapter");

        const QString name = QStringLiteral("W biznesie");
        // The business text the item has after the draw of flow. Rows that repeat it expect the
        // thought to leave that text alone.
        const QString current =
            QStringLiteral("Praca w devie daje najwyższą jakość. Chroń blok czasu bez przerw.");
        // The key "concept" does not stand in for "concept_id". Without the latter the thought is
        // dropped, even though it brings a lens.
        QTest::newRow("no concept id") << QByteArray(R"({"concept": "clarity", "lens": "x"})") << false << ""
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("concept id not a text") << QByteArray(R"({"concept_id": 3})") << false << ""
                                               << ""
                                               << ""
                                               << "";
        // An empty lens does not wipe the business text, but the label is taken over all the same.
        QTest::newRow("same concept, empty lens: label and chapter only")
            << QByteArray(R"({"concept_id": "flow", "lens": "", "lens_label": "W zespole"})") << true
            << "flow" << current << "W zespole"
            << "";
        // The lens replaces the business text. The label is a number here and not a text, so the
        // default name is used.
        QTest::newRow("same concept with a lens")
            << QByteArray(R"({"concept_id": "flow", "lens": "Soczewka.", "lens_label": 5})") << true << "flow"
            << "Soczewka." << name << "";
        // The business text becomes empty and does not stay as it was, since it belongs to flow
        // and would be wrong under goals.
        QTest::newRow("another known concept without a lens")
            << QByteArray(R"({"concept_id": "goals"})") << true << "goals"
            << "" << name << "";
        QTest::newRow("another known concept with a lens")
            << QByteArray(R"({"concept_id": "goals", "lens": "Cel dnia."})") << true << "goals"
            << "Cel dnia." << name << "";
        // An unknown id cannot supply a name or text, so the item stays on flow. The lens is still
        // used.
        QTest::newRow("an unknown concept goes into the current one")
            << QByteArray(R"({"concept_id": "nieznane", "lens": "Nowe."})") << true << "flow"
            << "Nowe." << name << "";
        // A whole number and a title together make the chapter line: 3 and "Przepływ" give
        // "Rozdział 3 · Przepływ (mapa robocza)". The three rows below each break one of these
        // conditions and expect an empty chapter, with the rest of the merge unaffected.
        QTest::newRow("chapter") << QByteArray(
                                        R"({"concept_id": "flow", "chapter": {"no": 3, "pl": "Przepływ"}})")
                                 << true << "flow" << current << name
                                 << "Rozdział 3 · Przepływ (mapa robocza)";
        QTest::newRow("chapter number as text")
            << QByteArray(R"({"concept_id": "flow", "chapter": {"no": "3", "pl": "Przepływ"}})") << true
            << "flow" << current << name << "";
        // The 3.5 is neither rounded nor cut to 3.
        QTest::newRow("chapter number not whole")
            << QByteArray(R"({"concept_id": "flow", "chapter": {"no": 3.5, "pl": "Przepływ"}})") << true
            << "flow" << current << name << "";
        QTest::newRow("chapter without its title")
            << QByteArray(R"({"concept_id": "flow", "chapter": {"no": 3}})") << true << "flow" << current
            << name << "";
    }

    void merge() {
        QFETCH(QByteArray, thought);
        QFETCH(bool, changes);
        QFETCH(QString, conceptId);
        QFETCH(QString, business);
        QFETCH(QString, lensLabel);
        QFETCH(QString, chapter);
        MotivationFixture f;
        MotivationLibrary& lib = f.loadOffline(
            f.content(R"({"states": {"deva": {"concepts": ["flow"], "comments": ["Płyń dalej."]}}})"));
        // Before the first draw there is no item to merge into, so even a thought that would
        // change something later gives nothing.
        QVERIFY(!lib.merged(obj(thought)));
        // Flow is the only candidate, so each row starts from the same item.
        const MotivationItem before = *lib.next(DevaState::deva);
        const std::optional<MotivationItem> after = lib.merged(obj(thought));
        QCOMPARE(bool(after), changes);
        if (!after)
            return;
        QCOMPARE(after->conceptId, conceptId);
        QCOMPARE(after->business, business);
        QCOMPARE(after->lensLabel, lensLabel);
        QCOMPARE(after->chapter, chapter);
        // The comment comes from the content file and not from the concept, so it survives even a
        // change of concept.
        QCOMPARE(after->comment, before.comment);
        // For the same concept the name, text and sources must come through untouched. For another
        // one they have to be those of goals, or the item would mix two concepts.
        if (conceptId == before.conceptId) {
            QCOMPARE(after->conceptName, before.conceptName);
            QCOMPARE(after->text, before.text);
            QCOMPARE(after->sources, before.sources);
        } else {
            QCOMPARE(after->conceptName, QStringLiteral("Jasne cele"));
            QCOMPARE(after->text,
                     QStringLiteral("Cel na każdym kroku porządkuje uwagę i pozwala ocenić postęp."));
            QCOMPARE(after->partial, false);
            QCOMPARE(after->sources, QStringList{"[S1] Anna Kowal (2004)"});
        }
    }

    // The stand-in's refined thought for the drawn concept replaces the item.
    void refinedByTheEngine() {
        MotivationFixture f;
        // The reply is tied to requests about flow but names goals, so the test can tell the
        // refined item from the drawn one by its concept id.
        f.engine.control(obj(R"({"per_concept": {"flow": {"reply": {"ok": true, "thought": {
            "concept_id": "goals", "lens": "Jeden cel na dziś.", "lens_label": "W zespole",
            "chapter": {"no": 4, "pl": "Warunki"}}}}}})"));
        MotivationLibrary& lib =
            f.load(f.content(R"({"states": {"deva": {"concepts": ["flow"], "comments": ["Płyń dalej."]}}})"));
        QSignalSpy changes(&lib, &MotivationLibrary::currentChanged);
        lib.next(DevaState::deva);
        // The draw has set an item already, so current() can be dereferenced while this polls for
        // the reply.
        QTRY_COMPARE(lib.current()->conceptId, QStringLiteral("goals"));
        QCOMPARE(lib.current()->business, QStringLiteral("Jeden cel na dziś."));
        QCOMPARE(lib.current()->lensLabel, QStringLiteral("W zespole"));
        QCOMPARE(lib.current()->chapter, QStringLiteral("Rozdział 4 · Warunki (mapa robocza)"));
        QCOMPARE(lib.current()->comment, QStringLiteral("Płyń dalej."));
        // One change for the draw and one for the merged reply, however many fields the reply
        // touched.
        QCOMPARE(changes.count(), 2);
    }

    // Only the newest request may change the item, whatever order the replies come in.
    void newestRequestWins() {
        MotivationFixture f;
        // The first task is answered after a second and the second at once, so the older reply
        // comes last. The default reply at the end serves the draw's own request and has no
        // "concept_id", so it changes nothing.
        f.engine.control(obj(R"({"per_task": {
            "pierwsze": {"sleep": 1.0, "reply": {"ok": true, "thought": {"concept_id": "flow", "lens": "Stare."}}},
            "drugie": {"reply": {"ok": true, "thought": {"concept_id": "flow", "lens": "Nowe."}}}},
            "reply": {"ok": true, "thought": {"concept": "clarity"}}})"));
        MotivationLibrary& lib =
            f.load(f.content(R"({"states": {"deva": {"concepts": ["flow"], "comments": ["Płyń dalej."]}}})"));
        lib.next(DevaState::deva);
        // Gets the draw's request out of the way, leaving only the two refines to compete.
        settle();
        lib.refine(DevaState::deva, QStringLiteral("pierwsze"), true);
        lib.refine(DevaState::deva, QStringLiteral("drugie"), true);
        QTRY_COMPARE(lib.current()->business, QStringLiteral("Nowe."));
        // Waits until the slow reply has been handled as well. Without this the last check could
        // pass simply because "Stare." had not arrived yet.
        settle();
        // One request from the draw and two from the refines: the older one did run, and only its
        // result was ignored.
        QCOMPARE(f.engine.records().size(), 3);
        QCOMPARE(lib.current()->business, QStringLiteral("Nowe."));
    }

    // Damaged or failing replies change nothing and write nothing.
    void failingReplies_data() {
        QTest::addColumn<QByteArray>("control");
        // The rows fail at different depths: a refusal by the engine, a reply without a thought, a
        // thought of the wrong kind, output that does not parse, and a process that dies.
        QTest::newRow("engine error") << QByteArray(R"({"reply": {"ok": false, "error": "nie"}})");
        QTest::newRow("no thought") << QByteArray(R"({"reply": {"ok": true}})");
        QTest::newRow("thought not an object") << QByteArray(R"({"reply": {"ok": true, "thought": "flow"}})");
        QTest::newRow("not JSON") << QByteArray("{\"behaviour\": \"stdout\", \"stdout\": \"[oops\"}");
        QTest::newRow("crash") << QByteArray(R"({"behaviour": "crash"})");
    }

    void failingReplies() {
        QFETCH(QByteArray, control);
        MotivationFixture f;
        f.engine.control(obj(control));
        MotivationLibrary& lib =
            f.load(f.content(R"({"states": {"deva": {"concepts": ["flow"], "comments": ["Płyń dalej."]}}})"));
        const std::optional<MotivationItem> item = lib.next(DevaState::deva);
        settle();
        // Proves that the engine was asked, so the unchanged item below is due to the bad reply
        // and not to a request that was never sent.
        QCOMPARE(f.engine.records().size(), 1);
        QCOMPARE(lib.current(), item);
        QStringList written = QDir(f.engine.root()).entryList(QDir::Files);
        // Files whose names start with "content-" are left out of the comparison. What remains
        // must be exactly the three names below, so a file left behind by a failed reply would
        // show.
        written.removeIf([](const QString& n) { return n.startsWith(QLatin1String("content-")); });
        written.sort();
        QCOMPARE(written, (QStringList{"control.json", "knowledge-dna.json", "record.jsonl"}));
    }

    void experiment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("goals") << "goals"
                               << "Jasne cele"
                               << "Napisz cel tej sesji w jednym zdaniu i powieś go przed sobą.";
        QTest::newRow("balance")
            << "balance"
            << "Równowaga wyzwania i umiejętności"
            << "Dodaj do zadania jedno ograniczenie, które zmusi Cię do nowego podejścia.";
        // An empty name marks the rows where no experiment is expected. The three cases are a
        // practice that lacks one, a practice with nothing in it, and an id that is not in the
        // table.
        QTest::newRow("practice without an experiment") << "focus"
                                                        << ""
                                                        << "";
        QTest::newRow("an empty practice") << "enjoyment"
                                           << ""
                                           << "";
        QTest::newRow("unknown") << "nieznane"
                                 << ""
                                 << "";
    }

    void experiment() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, text);
        MotivationFixture f;
        MotivationLibrary& lib = f.loadOffline();
        const std::optional<MotivationExperiment> e = lib.experiment(id);
        if (name.isEmpty()) {
            QVERIFY(!e);
            return;
        }
        // The name is that of the concept and the text comes from its practice, so a caller can
        // show both without looking the concept up again.
        QCOMPARE(e, (std::optional<MotivationExperiment>(MotivationExperiment{name, text})));
    }

    void experimentNamedByItsId() {
        MotivationFixture f(MotivationFixture::fixture(QStringLiteral("labels.json")));
        MotivationLibrary& lib = f.loadOffline();
        QVERIFY(!lib.experiment(QStringLiteral("one")));
        // The file written by f.content() serves as the knowledge file of g here. It is made
        // through f, so f is declared first and outlives g.
        MotivationFixture g(
            f.content(R"({"concepts": [{"id": "x", "practice": {"experiment": "Spróbuj."}}]})"));
        // The concept has no name, so its id "x" takes that place and the experiment is still
        // offered.
        QCOMPARE(g.loadOffline().experiment(QStringLiteral("x")),
                 (std::optional<MotivationExperiment>(MotivationExperiment{"x", "Spróbuj."})));
    }
};

QTEST_MAIN(TestMotivationLibrary)
#include "tst_motivation_library.moc"
