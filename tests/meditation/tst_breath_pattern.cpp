/*
 * Checks the breathing patterns as functions of time alone: state(t) yields the phase's label, the
 * seconds left in it and the size to draw. One table pins single moments, a sweep over several
 * cycles looks for jumps in size, and the last test fixes the order, the texts, the cycle lengths
 * and equality by value.
 */
#include "meditation/BreathPattern.h"

#include <QSet>
#include <QtTest>

class TestBreathPattern : public QObject {
    Q_OBJECT
private slots:
    void state_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("scale");
        // A cycle starts at the last phase's size; every phase ends at its own.
        QTest::newRow("even 0") << "even" << 0.0 << "Wdech" << 4.0 << 0.55;
        QTest::newRow("even 2") << "even" << 2.0 << "Wdech" << 2.0 << 0.775;
        // A border belongs to the phase that begins there: at t = 4 the in-breath is over and the
        // out-breath still has its full 4 s.
        QTest::newRow("even 4 border") << "even" << 4.0 << "Wydech" << 4.0 << 1.0;
        QTest::newRow("even 6") << "even" << 6.0 << "Wydech" << 2.0 << 0.775;
        QTest::newRow("even 8 wraps") << "even" << 8.0 << "Wdech" << 4.0 << 0.55;
        // 82 = 10 × 8 + 2, so ten whole cycles drop out and the row must equal the one for t = 2.
        QTest::newRow("even 82 = 2") << "even" << 82.0 << "Wdech" << 2.0 << 0.775;
        QTest::newRow("calm 5 holds") << "478" << 5.0 << "Zatrzymaj" << 6.0 << 1.0;
        QTest::newRow("calm 11") << "478" << 11.0 << "Wydech" << 8.0 << 1.0;
        QTest::newRow("calm 19 wraps") << "478" << 19.0 << "Wdech" << 4.0 << 0.55;
        // Each box phase lasts 4 s, so the last hold runs from 12 to 16: at 14 it has 2 s left and
        // keeps the 0.55 at which the out-breath ended.
        QTest::newRow("box 14 last hold") << "box" << 14.0 << "Zatrzymaj" << 2.0 << 0.55;
        QTest::newRow("box 10 out") << "box" << 10.0 << "Wydech" << 2.0 << 0.775;
        QTest::newRow("free 0") << "free" << 0.0 << "" << 0.0 << 0.78;
        QTest::newRow("free 1.745") << "free" << 1.7453292519943295 << "" << 0.0 << 0.83;
    }
    void state() {
        QFETCH(QString, id);
        QFETCH(double, t);
        QFETCH(QString, label);
        QFETCH(double, left);
        QFETCH(double, scale);
        const BreathPattern::State s = BreathPattern::byId(id).state(t);
        QCOMPARE(s.label, label);
        QCOMPARE(s.left, left);
        QVERIFY2(qAbs(s.scale - scale) < 1e-9, qPrintable(QString::number(s.scale, 'g', 17)));
    }

    // The size never jumps: neither at a phase border nor where the cycle wraps.
    void scaleIsContinuous() {
        for (const BreathPattern* p : BreathPattern::all()) {
            double before = p->state(0).scale;
            // 57 s is three cycles of the longest pattern and seven of the 8 s one. "even" covers
            // 0.45 in 4 s, about 0.001 a step, so a limit of 0.01 leaves room for uneven motion
            // and still catches a jump.
            for (double t = 0.01; t < 3 * 19; t += 0.01) {
                const double now = p->state(t).scale;
                QVERIFY2(qAbs(now - before) < 0.01, qPrintable(p->id + QString::number(t)));
                before = now;
            }
        }
    }

    void theFourPatterns() {
        const auto& all = BreathPattern::all();
        QCOMPARE(all[0]->id, QStringLiteral("free"));
        QCOMPARE(all[1]->name, QStringLiteral("Równy 4·4"));
        QCOMPARE(all[2]->id, QStringLiteral("478"));
        QCOMPARE(all[2]->name, QStringLiteral("Uspokajający 4·7·8"));
        QCOMPARE(all[3]->hint, QStringLiteral("Wdech, zatrzymaj, wydech, zatrzymaj — po 4 s"));
        // The free pattern has no phases to repeat, so its cycle is 0 and must not be used as a
        // divisor.
        QCOMPARE(all[0]->cycle(), 0.0);
        QCOMPARE(all[1]->cycle(), 8.0);
        QCOMPARE(all[2]->cycle(), 19.0);
        QCOMPARE(all[3]->cycle(), 16.0);
        QSet<BreathPattern> distinct;
        for (const BreathPattern* p : all)
            distinct.insert(*p);
        QCOMPARE(distinct.size(), 4);
        // "calm" is no id; an unknown one breathes freely.
        QCOMPARE(&BreathPattern::byId(QStringLiteral("calm")), &BreathPattern::free());
        // A copy, so the shared box pattern stays as it is; one phase going from 4 s to 5 s has to
        // be enough to break equality.
        BreathPattern changed = BreathPattern::box();
        changed.phases[3].seconds = 5;
        QVERIFY(changed != BreathPattern::box());
        QVERIFY(BreathPattern(BreathPattern::box()) == BreathPattern::box());
    }
};

QTEST_APPLESS_MAIN(TestBreathPattern)
#include "tst_breath_pattern.moc"
