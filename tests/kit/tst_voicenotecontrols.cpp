/*
 * Drives a voice note through its phases on a hand-moved clock and fake audio, and checks what the
 * row of buttons shows in each. The tests share m_clock and m_fakes, which init() rebuilds and
 * cleanup() tears down, along with whatever was stored under Paths::appSupport(). drive() brings a
 * note to a named state, showing() flattens the visible row into one string, and the table-driven
 * states() compares the two. The other tests click the real buttons, run into the two-minute
 * limit, open a stored note and sample pixels of a rendered sheet.
 */
#include "TestSupport.h"
#include "VoiceFakes.h"
#include "kit/Palette.h"
#include "kit/VoiceNote.h"
#include "kit/VoiceNoteControls.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using Phase = VoiceNote::Phase;

class TestVoiceNoteControls : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<VoiceFakes> m_fakes;

    static QAbstractButton* button(QWidget* w, const char* name) {
        return w->findChild<QAbstractButton*>(QLatin1String(name));
    }
    // Accepts null, so a button that was not found counts as not shown. isHidden() reads the
    // widget's own flag, whereas isVisible() would be false for every child of a row that was
    // never shown, as in states().
    static bool shown(QWidget* w) { return w && !w->isHidden(); }
    // "record|play|delete|refusal" for what the row shows, with the button texts.
    static QString showing(QWidget* row) {
        QStringList parts;
        for (const char* name : {"record", "play", "delete"}) {
            // A button without text is listed by its object name, which is how "delete" gets into
            // the expected strings beside the Polish labels.
            QAbstractButton* b = button(row, name);
            if (shown(b))
                parts << (b->text().isEmpty() ? QString::fromLatin1(name) : b->text());
        }
        auto* refusal = row->findChild<QLabel*>(QStringLiteral("refusal"));
        if (shown(refusal))
            parts << refusal->text();
        return parts.join(QLatin1Char('|'));
    }
    // The folder is made first because QFile does not create missing directories. QVERIFY returns
    // only from this helper, so a failed open is recorded but the calling test runs on.
    static void touch(const QString& name) {
        QDir().mkpath(VoiceNote::folder());
        QFile f(Paths::join(VoiceNote::folder(), name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("note");
    }
    // Expects a fresh note and a working microphone. The two denied states leave the microphone
    // switched off, so a caller that drives another note afterwards has to switch it on again.
    // "recorded" matches no branch after the second toggle and simply ends there.
    void drive(VoiceNote& note, const QString& state) {
        if (state == QLatin1String("idle"))
            return;
        if (state == QLatin1String("denied")) {
            m_fakes->microphone = false;
            note.toggleRecord();
            return;
        }
        note.toggleRecord();
        // 7.1 s is what the tests read back as "0:07".
        m_clock->advance(7.1);
        if (state == QLatin1String("recording"))
            return;
        note.toggleRecord();
        if (state == QLatin1String("playing"))
            note.togglePlay();
        if (state == QLatin1String("denied with note")) {
            m_fakes->microphone = false;
            note.toggleRecord();
        }
    }

private slots:
    // Runs once before the tests, because cleanup() deletes the whole Paths::appSupport() tree.
    void initTestCase() { TestSupport::requirePrivateHome(); }

    void init() {
        m_clock = std::make_unique<ManualClock>();
        // The clock is installed before the fakes and before any note exists, so nothing is built
        // while the previous test's clock is unset.
        Clock::setCurrent(m_clock.get());
        m_fakes = std::make_unique<VoiceFakes>();
    }

    void cleanup() {
        m_fakes.reset();
        // The global pointer is cleared before the clock is destroyed; the other way round it
        // would point at freed memory for a moment.
        Clock::setCurrent(nullptr);
        m_clock.reset();
        QDir(Paths::appSupport()).removeRecursively();
    }

    void states_data() {
        const QString refusal =
            QStringLiteral("Brak dostępu do mikrofonu — sprawdź ustawienia dźwięku systemu.");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("allowRecord");
        QTest::addColumn<QString>("expected");
        QTest::newRow("idle") << "idle" << true << "Nagraj notatkę";
        QTest::newRow("recording") << "recording" << true << "Stop · 0:07";
        QTest::newRow("recorded") << "recorded" << true << "Nagraj od nowa|Odsłuchaj|delete";
        QTest::newRow("playing") << "playing" << true << "Nagraj od nowa|Zatrzymaj|delete";
        // The + binds tighter than <<, so the label and the refusal reach the column as one
        // string.
        QTest::newRow("denied") << "denied" << true << "Nagraj notatkę|" + refusal;
        QTest::newRow("denied with note")
            << "denied with note" << true << "Nagraj od nowa|Odsłuchaj|delete|" + refusal;
        QTest::newRow("play only, idle") << "idle" << false << "";
        QTest::newRow("play only, recorded") << "recorded" << false << "Odsłuchaj";
        QTest::newRow("play only, playing") << "playing" << false << "Zatrzymaj";
    }

    void states() {
        QFETCH(QString, state);
        QFETCH(bool, allowRecord);
        QFETCH(QString, expected);
        VoiceNote note;
        // The row is built on an idle note and driven afterwards, so it has to follow the changes
        // rather than read the phase once. The note is declared first and therefore outlives the
        // row.
        VoiceNoteControls row(&note, allowRecord);
        drive(note, state);
        QCOMPARE(showing(&row), expected);
        // The record and delete buttons are looked up only here, since a play-only row is not
        // expected to show them.
        if (allowRecord) {
            QCOMPARE(button(&row, "record")->toolTip(), QStringLiteral("Notatka głosowa do 2 minut"));
            QCOMPARE(button(&row, "delete")->toolTip(), QStringLiteral("Usuń nagranie"));
        }
        QCOMPARE(button(&row, "play")->toolTip(), QString());
    }

    void clicksDriveTheNote() {
        VoiceNote note;
        VoiceNoteControls row(&note);
        row.show();
        QTest::mouseClick(button(&row, "record"), Qt::LeftButton);
        QCOMPARE(note.phase(), Phase::Recording);
        m_clock->advance(65);
        QCOMPARE(button(&row, "record")->text(), QStringLiteral("Stop · 1:05"));
        QTest::mouseClick(button(&row, "record"), Qt::LeftButton);
        QCOMPARE(note.phase(), Phase::Recorded);
        QTest::mouseClick(button(&row, "play"), Qt::LeftButton);
        QCOMPARE(note.phase(), Phase::Playing);
        m_fakes->finishPlayback();
        // The label is polled while the event loop runs, so the end of playback may reach the
        // button through queued events.
        QTRY_COMPARE(button(&row, "play")->text(), QStringLiteral("Odsłuchaj"));
        QTest::mouseClick(button(&row, "play"), Qt::LeftButton);
        // Delete is pressed while the note is playing: one click has to end playback, return to
        // Idle and leave no file in the folder.
        QTest::mouseClick(button(&row, "delete"), Qt::LeftButton);
        QCOMPARE(note.phase(), Phase::Idle);
        QCOMPARE(showing(&row), QStringLiteral("Nagraj notatkę"));
        QCOMPARE(QDir(VoiceNote::folder()).entryList(QDir::Files), QStringList{});
    }

    void limitRelabelsTheButton() {
        VoiceNote note;
        VoiceNoteControls row(&note);
        note.toggleRecord();
        // 119.8 s reads "2:00" while 7.1 s reads "0:07", so the label rounds to the nearest
        // second. Recording still runs here; the next 0.2 s reaches 120 s and ends it without a
        // click.
        m_clock->advance(119.8);
        QCOMPARE(button(&row, "record")->text(), QStringLiteral("Stop · 2:00"));
        m_clock->advance(0.2);
        QCOMPARE(showing(&row), QStringLiteral("Nagraj od nowa|Odsłuchaj|delete"));
    }

    void playback() {
        touch(QStringLiteral("notatka-7.m4a"));
        VoiceNotePlayback missing(QStringLiteral("notatka-8.m4a"));
        QVERIFY(missing.findChildren<QWidget*>().isEmpty());
        // A plain QWidget without a layout has a size hint of -1 by -1, hence the comparison with
        // zero or less.
        QCOMPARE(missing.sizeHint().height() <= 0, true);

        VoiceNotePlayback stored(QStringLiteral("notatka-7.m4a"));
        // The search stops at direct children, so a label inside the nested controls cannot be
        // taken for the caption.
        auto* caption = stored.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Twoja notatka głosowa:"));
        QCOMPARE(caption->textFormat(), Qt::PlainText);
        auto* controls = stored.findChild<VoiceNoteControls*>();
        QVERIFY(controls);
        QCOMPARE(showing(controls), QStringLiteral("Odsłuchaj"));
        QCOMPARE(stored.note()->phase(), Phase::Recorded);
        QTest::mouseClick(button(controls, "play"), Qt::LeftButton);
        QCOMPARE(stored.note()->phase(), Phase::Playing);
    }

    void render() {
        touch(QStringLiteral("notatka-7.m4a"));
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette pal;
        pal.setColor(QPalette::Window, Color::oceanDeep());
        sheet.setPalette(pal);
        auto* column = new QVBoxLayout(&sheet);
        column->setSpacing(14);
        column->setContentsMargins(20, 20, 20, 20);
        // Each note sits on the heap, so the pointer its row was given stays good when the vector
        // grows.
        std::vector<std::unique_ptr<VoiceNote>> notes;
        // Recording last, so that no later row moves its clock on.
        for (const char* state : {"idle", "recorded", "playing", "denied", "denied with note", "recording"}) {
            notes.push_back(std::make_unique<VoiceNote>());
            drive(*notes.back(), QString::fromLatin1(state));
            column->addWidget(new VoiceNoteControls(notes.back().get(), true, &sheet));
            // Undoes what the denied states did; otherwise the next note in the list could not
            // record.
            m_fakes->microphone = true;
        }
        column->addWidget(new VoiceNotePlayback(QStringLiteral("notatka-7.m4a"), &sheet));
        sheet.resize(520, sheet.heightForWidth(520));
        // Two device pixels per point, so positions in points are doubled below before a pixel is
        // read.
        QImage image(sheet.size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        sheet.render(&image);
        const QString out = QStringLiteral(ORVO_BINARY_DIR "/voicenotecontrols.png");
        QVERIFY(image.save(out));
        // The recording capsule is red and the idle one cream.
        auto* recording = column->itemAt(5)->widget()->findChild<QAbstractButton*>(QStringLiteral("record"));
        QCOMPARE(recording->text(), QStringLiteral("Stop · 0:07"));
        // Six points in from the left edge at half height lands on the capsule's fill, before the
        // label begins. Index 5 is the recording row, the last of the six states, and index 0 the
        // idle one.
        const QPoint edge = recording->mapTo(&sheet, QPoint(6, recording->height() / 2));
        QCOMPARE(image.pixelColor(edge * 2).rgb(), Color::hex(0xE5484D).rgb());
        auto* idle = column->itemAt(0)->widget()->findChild<QAbstractButton*>(QStringLiteral("record"));
        const QPoint cream = idle->mapTo(&sheet, QPoint(6, idle->height() / 2));
        QCOMPARE(image.pixelColor(cream * 2).rgb(), Color::devaCream().rgb());
        QCOMPARE(idle->height(), 8 + 8 + QFontMetrics(idle->font()).height());
    }
};

QTEST_MAIN(TestVoiceNoteControls)
#include "tst_voicenotecontrols.moc"
