#include "companion/Aura.h"
#include "companion/MascotCanvas.h"
#include "companion/MascotLiveView.h"
#include "companion/MascotState.h"
#include "kit/VectorLayer.h"
#include "kit/WaveDrawings.h"
#include "selftest/CommandLine.h"
#include "selftest/RenderModes.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// Every animated drawing and every picture of the render modes, drawn by the
// fast rasterizer, against the same drawing code on Qt's raster engine: no
// channel may differ by more than 8 on more than 0.5 % of the pixels.
// ORVO_FIDELITY_DIFFS=folder writes each comparison's difference image there.
class TestDrawingFidelity : public QObject {
    Q_OBJECT

    using Paint = std::function<void(QPainter&)>;

    static QImage render(QSize size, double scale, const Paint& paint) {
        QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return img;
    }

    // The share of pixels where some channel differs by more than 8; marks
    // them red (and smaller differences orange) in diff. Channels are
    // compared premultiplied, as they show: a pixel's colour counts as much
    // as the pixel is opaque.
    static double differing(const QImage& a, const QImage& b, QImage* diff) {
        const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (diff) {
            *diff = QImage(x.size(), QImage::Format_ARGB32);
            diff->fill(Qt::white);
        }
        qint64 bad = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int col = 0; col < x.width(); ++col) {
                const int d = std::max(
                    {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                     std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
                if (d > 8)
                    ++bad;
                if (diff && d > 2)
                    diff->setPixel(col, row, d > 8 ? qRgb(220, 0, 0) : qRgb(255, 190, 0));
            }
        }
        return double(bad) / (double(x.width()) * x.height());
    }

    // The fast drawing against the reference: the same code with the fast
    // rasterizer bypassed.
    static void verifyAlike(const std::function<QImage()>& draw) {
        VectorLayer::setBypassed(true);
        const QImage reference = draw();
        VectorLayer::setBypassed(false);
        const QImage fast = draw();
        QCOMPARE(fast.size(), reference.size());
        QImage diff;
        const QString folder = qEnvironmentVariable("ORVO_FIDELITY_DIFFS");
        const double share = differing(reference, fast, folder.isEmpty() ? nullptr : &diff);
        if (!folder.isEmpty()) {
            QString name = QString::fromUtf8(QTest::currentDataTag());
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.=-]+")), QStringLiteral("_"));
            const QString base =
                QDir(folder).filePath(QString::fromUtf8(QTest::currentTestFunction()) + "-" + name);
            diff.save(base + ".png");
            if (qEnvironmentVariableIsSet("ORVO_FIDELITY_BOTH")) {
                reference.save(base + "-reference.png");
                fast.save(base + "-fast.png");
            }
        }
        QVERIFY2(share <= 0.005,
                 qPrintable(QStringLiteral("%1 % of the pixels differ").arg(100 * share, 0, 'f', 3)));
        // Something was drawn at all.
        QImage plain(reference.size(), reference.format());
        plain.fill(reference.pixel(0, 0));
        QVERIFY(reference != plain);
    }

    // Rows of the companion's aura, the form button's and the meditation's
    // orb at the times given, at both scales; breathing, each row's radius is
    // one of its own, a little off the orb's.
    static void auraRows(std::initializer_list<double> times, bool breathing) {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        const struct {
            const char* name;
            double radius;
            QSize size;
        } orbs[] = {{"aura form", 35, {116, 149}}, {"form button", 10.5, {34, 36}}, {"orb", 141, {470, 470}}};
        int row = 0;
        for (const auto& orb : orbs)
            for (double scale : {1.0, 2.0})
                for (double t : times) {
                    if (!breathing) {
                        QTest::addRow("%s t=%.2f %gx", orb.name, t, scale)
                            << orb.radius << orb.size << t << scale;
                        continue;
                    }
                    const double radius = orb.radius * (0.97 + 0.0031 * ++row);
                    QTest::addRow("%s r=%.4f t=%.2f %gx", orb.name, radius, t, scale)
                        << radius << orb.size << t << scale;
                }
    }

    // Checks a kept orb at centres a fraction of a pixel apart on both axes,
    // after many other fractions were drawn; stops at the first failure.
    static void eachDriftingCentre(double radius, QSize size,
                                   const std::function<void(const QPointF&)>& check) {
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 200; ++i) {
            QPainter p(&none);
            drawAura(p, QPointF(0.0173 * i, 0.0311 * i), radius, 0.173 * i, 1);
        }
        for (double dy : {0.03, 0.27, 0.5, 0.81, 0.97}) {
            check(QPointF(size.width() / 2.0 + 0.41 * dy, size.height() / 2.0 + dy));
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void cleanup() { VectorLayer::setBypassed(false); }

    // The live view's frames at the strip's times: the book walking or idle,
    // the aura form, at both scales.
    void companion_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("form");
        for (double scale : {1.0, 2.0})
            for (double t : CommandLine::stripTimes())
                for (const char* form : {"book", "aura"})
                    QTest::addRow("%s t=%.2f %gx", form, t, scale) << t << scale << QString::fromLatin1(form);
        for (double t : {0.0, 0.35, 1.7, 2.9})
            QTest::addRow("walking t=%.2f 1x", t) << t << 1.0 << QStringLiteral("walking");
        // A fractional scale: lines and curves in as many pieces as its pixels need.
        for (double t : {4.85, 5.3, 12.8, 18.15})
            QTest::addRow("book t=%.2f 1.5x", t) << t << 1.5 << QStringLiteral("book");
    }

    void companion() {
        QFETCH(double, t);
        QFETCH(double, scale);
        QFETCH(QString, form);
        verifyAlike([&] {
            if (form == QLatin1String("aura")) {
                AuraCanvas aura(35, false, 0, 4);
                aura.resize(116, 149);
                return render(aura.size(), scale, [&](QPainter& p) { aura.paintFrame(p, t); });
            }
            return render({182, 238}, scale, [&](QPainter& p) {
                MascotCanvas::paint(p, QSizeF(182, 238), t, form == QLatin1String("walking"), true, true,
                                    SceneAct::none());
            });
        });
    }

    // The scene's acts: the pull cord with its knob, a jump, a ride and a run.
    void sceneActs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 2.0}) {
            for (double progress : {0.2, 0.5, 0.7})
                QTest::addRow("pull cord %.1f %gx", progress, scale)
                    << QStringLiteral("pull cord") << progress << 0.0 << scale;
            QTest::addRow("jump %gx", scale) << QStringLiteral("jump") << 0.45 << 0.0 << scale;
            for (double t : {0.4, 1.3}) {
                QTest::addRow("ride t=%.1f %gx", t, scale) << QStringLiteral("ride") << 0.0 << t << scale;
                QTest::addRow("run t=%.1f %gx", t, scale) << QStringLiteral("run") << 0.0 << t << scale;
            }
        }
    }

    void sceneActs() {
        QFETCH(QString, kind);
        QFETCH(double, progress);
        QFETCH(double, t);
        QFETCH(double, scale);
        const SceneAct act = kind == QLatin1String("pull cord") ? SceneAct::pullCord(progress)
                             : kind == QLatin1String("jump")    ? SceneAct::jump(progress, 1)
                             : kind == QLatin1String("ride")    ? SceneAct::ride(-0.5)
                                                                : SceneAct::run(-1);
        verifyAlike([&] {
            return render({182, 238}, scale, [&](QPainter& p) {
                MascotCanvas::paint(p, QSizeF(182, 238), t, false, true, true, act);
            });
        });
    }

    // The form button's pictures and the ghost streak.
    void smallViews_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 2.0})
            for (double t : {0.0, 1.1, 2.6, 4.2}) {
                QTest::addRow("small aura t=%.1f %gx", t, scale) << QStringLiteral("aura") << t << scale;
                QTest::addRow("closed book t=%.1f %gx", t, scale) << QStringLiteral("book") << t << scale;
                QTest::addRow("ghost t=%.1f %gx", t, scale) << QStringLiteral("ghost") << t << scale;
            }
    }

    void smallViews() {
        QFETCH(QString, view);
        QFETCH(double, t);
        QFETCH(double, scale);
        verifyAlike([&] {
            if (view == QLatin1String("aura")) {
                AuraCanvas aura(10.5, false, 0, 1);
                aura.resize(34, 36);
                return render(aura.size(), scale, [&](QPainter& p) { aura.paintFrame(p, t); });
            }
            if (view == QLatin1String("book"))
                return render({34, 36}, scale,
                              [&](QPainter& p) { ClosedBookThumbnail::paint(p, QSizeF(34, 36), t); });
            MascotState state;
            state.setGhost(true);
            MascotLiveView live(state);
            live.resize(182, 238);
            return render(live.size(), scale, [&](QPainter& p) { live.paintFrame(p, t); });
        });
    }

    // The aura's kept strokes, turned into place, once strokes for many other
    // phases are kept: the companion's aura, the form button's and the
    // meditation's orb.
    void turningAura_data() { auraRows({0.0, 4.36, 12.8, 18.3, 777.7, 9999.9}, false); }

    void turningAura() {
        QFETCH(double, radius);
        QFETCH(QSize, size);
        QFETCH(double, t);
        QFETCH(double, scale);
        const QPointF center(size.width() / 2.0, size.height() / 2.0 + 0.37);
        // Kept strokes do not depend on the scale or on what shows.
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 400; ++i) {
            QPainter p(&none);
            drawAura(p, center, radius, 0.173 * i, 1);
        }
        verifyAlike(
            [&] { return render(size, scale, [&](QPainter& p) { drawAura(p, center, radius, t, 1); }); });
    }

    // An orb whose radius changes every frame (the breathing orb) is built
    // anew each time: every row a radius drawn for the first time.
    void breathingAura_data() { auraRows({0.0, 4.36, 12.8, 777.7}, true); }

    void breathingAura() {
        QFETCH(double, radius);
        QFETCH(QSize, size);
        QFETCH(double, t);
        QFETCH(double, scale);
        const QPointF center(size.width() / 2.0 - 0.21, size.height() / 2.0 + 0.37);
        verifyAlike(
            [&] { return render(size, scale, [&](QPainter& p) { drawAura(p, center, radius, t, 1); }); });
    }

    void waveMorph_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        for (QSize size : {QSize(540, 720), QSize(340, 230), QSize(336, 134)})
            for (double scale : {1.0, 2.0})
                for (double k : {0.0, 0.25, 0.5, 0.8, 1.0})
                    for (double t : {0.0, 0.8, 3.2, 7.5})
                        QTest::addRow("%dx%d k=%.2f t=%.1f %gx", size.width(), size.height(), k, t, scale)
                            << size << k << t << scale;
    }

    void waveMorph() {
        QFETCH(QSize, size);
        QFETCH(double, k);
        QFETCH(double, t);
        QFETCH(double, scale);
        if (k == 0)
            return; // nothing to see: checked by the wave's own tests
        verifyAlike([&] {
            return render(size, scale, [&](QPainter& p) {
                drawWaveMorph(p, k, t, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(6, 6, -6, -6));
            });
        });
    }

    void oceanWaves_data() {
        QTest::addColumn<double>("T");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 2.0})
            for (double T : {0.0, 2.5, 9999.0})
                QTest::addRow("T=%.1f %gx", T, scale) << T << scale;
    }

    void oceanWaves() {
        QFETCH(double, T);
        QFETCH(double, scale);
        verifyAlike([&] {
            return render({420, 90}, scale, [&](QPainter& p) {
                drawOceanWaves(p, QSizeF(420, 90), T, Color::oceanAccent(), 3, 5, 1);
            });
        });
    }

    // The pictures the render modes write.
    void renderModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("icon") << QStringLiteral("icon");
        QTest::newRow("strip") << QStringLiteral("strip");
        QTest::newRow("companions") << QStringLiteral("companions");
    }

    void renderModes() {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        int n = 0;
        verifyAlike([&] {
            const QString path = dir.filePath(QStringLiteral("%1-%2.png").arg(mode).arg(n++));
            int status = 1;
            if (mode == QLatin1String("icon"))
                status = RenderModes::renderIcon(path);
            else if (mode == QLatin1String("strip"))
                status = RenderModes::renderStrip(path, CommandLine::stripTimes());
            else
                status = RenderModes::renderCompanions(path);
            return status == 0 ? QImage(path) : QImage();
        });
    }

    // A kept orb whose centre drifts by a fraction of a pixel from frame to
    // frame, as the bobbing one does: compared at several fractions of both
    // axes, after many other fractions were drawn.
    void driftingAura_data() { auraRows({0.0, 4.36, 777.7}, false); }

    void driftingAura() {
        QFETCH(double, radius);
        QFETCH(QSize, size);
        QFETCH(double, t);
        QFETCH(double, scale);
        eachDriftingCentre(radius, size, [&](const QPointF& center) {
            verifyAlike(
                [&] { return render(size, scale, [&](QPainter& p) { drawAura(p, center, radius, t, 1); }); });
        });
    }

    // A kept orb's core, the water over the glow that its glow's image or an
    // image of its own holds, meets the body's fill around it without a
    // seam: inside the body, away from its rim, no pixel is off by more than
    // 8 at all. Drifting centres on both axes, after many others were drawn.
    void keptCoreHasNoSeam_data() { auraRows({0.0, 4.36, 777.7}, false); }

    void keptCoreHasNoSeam() {
        QFETCH(double, radius);
        QFETCH(QSize, size);
        QFETCH(double, t);
        QFETCH(double, scale);
        eachDriftingCentre(radius, size, [&](const QPointF& center) {
            const auto draw = [&] {
                return render(size, scale, [&](QPainter& p) { drawAura(p, center, radius, t, 1); });
            };
            verifyAlike(draw);
            VectorLayer::setBypassed(true);
            const QImage reference = draw();
            VectorLayer::setBypassed(false);
            const QImage fast = draw();
            const QPointF c = center * scale;
            const double inside = (0.9 * radius - 1.5) * scale;
            int off = 0;
            for (int y = 0; y < fast.height(); ++y)
                for (int x = 0; x < fast.width(); ++x) {
                    if (std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y()) > inside)
                        continue;
                    const QRgb a = reference.pixel(x, y), b = fast.pixel(x, y);
                    off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))}) > 8;
                }
            QVERIFY2(off == 0, qPrintable(QStringLiteral("%1 pixels inside the body differ").arg(off)));
        });
    }
};

QTEST_MAIN(TestDrawingFidelity)
#include "tst_drawing_fidelity.moc"
