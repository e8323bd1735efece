/*
 * Measures how the chat and its text widget cope with very long answers. replyOf() makes a text of
 * a wanted length, measure() shows it in a new view and times arrival and scrolling, and
 * longAnswer() repeats that for several lengths and prints the spread. Two further tests time the
 * height calculation alone, one of them next to a QLabel. Timings are reported and not checked
 * against a limit; the checks cover only the heights.
 */
#include "engine/ChatModel.h"
#include "engine/ChatView.h"
#include "engine/WrappedText.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>

// A long plain answer in the chat: the time from its arrival until the view
// has painted it, and the time of one scroll step through it, against a
// short answer in the same run.
class BenchChatLong : public QObject {
    Q_OBJECT

    static EngineReply replyOf(qsizetype bytes) {
        static const QStringList words{QStringLiteral("skupienie "),  QStringLiteral("przepływ "),
                                       QStringLiteral("zadanie "),    QStringLiteral("wyzwanie "),
                                       QStringLiteral("informacja "), QStringLiteral("zwrotna, "),
                                       QStringLiteral("cel.\n")};
        QString text;
        // Whole words are added until the length is reached, so the text can run slightly over.
        // One round of seven words is 61 characters and ends in a line break; for 1000, sixteen
        // rounds give 976 and three more words end at 1003. The length counts QString characters,
        // not encoded bytes.
        for (int i = 0; text.size() < bytes; ++i)
            text += words.at(i % words.size());
        EngineReply reply;
        reply.disposition = QStringLiteral("grounded");
        reply.mode = QStringLiteral("kordane");
        reply.sections.append({QStringLiteral("answer"), QStringLiteral("Odpowiedź"), text});
        return reply;
    }

    struct Figures {
        qint64 shownMs = 0;
        double scrollMs = 0;
    };

    // Model and view are new for each call, so no layout from an earlier run shortens the time.
    static Figures measure(qsizetype bytes) {
        ChatModel model(EngineError::missing(QStringLiteral("bez silnika")));
        ChatView view(&model);
        view.resize(500, 680);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning("the view was not exposed");
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer clock;
        // The clock starts before the message is built, so making the text counts towards shownMs
        // as well.
        clock.start();
        model.appendMessage(ChatMessage(ChatMessage::Role::assistant, QString(), replyOf(bytes), std::nullopt,
                                        QStringLiteral("q"), QStringLiteral("kordane")));
        QCoreApplication::processEvents();
        view.render(&frame);
        Figures f;
        f.shownMs = clock.elapsed();
        QScrollBar* bar = view.scrollArea()->verticalScrollBar();
        const int steps = 40;
        clock.restart();
        for (int i = 0; i < steps; ++i) {
            // Multiplying before dividing keeps the integer steps even: with a range of 100, step
            // 1 lands on 2, while dividing 1 by 40 first would give 0. The last step stops at
            // 39/40 of the range.
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * i / steps);
            view.render(&frame);
        }
        f.scrollMs = double(clock.elapsed()) / steps;
        return f;
    }

private slots:
    // One pass of line finding over a megabyte.
    void linesOfAMegabyte() {
        const QString text = replyOf(1000000).sections.first().text;
        QBENCHMARK {
            WrappedText label(text);
            QVERIFY(label.heightForWidth(400) > 10000);
        }
    }

    // The same for a word-wrapped QLabel, as the chat had it, at 200 KB: the ratio.
    void wordWrappedLabelFor200KB() {
        const QString text = replyOf(200000).sections.first().text;
        QElapsedTimer clock;
        clock.start();
        QLabel label;
        // A fixed plain format spares the label the check whether its text is rich text.
        label.setTextFormat(Qt::PlainText);
        label.setWordWrap(true);
        label.setText(text);
        QVERIFY(label.heightForWidth(400) > 1000);
        // Read before the restart, so each figure covers building the widget and asking for its
        // height once.
        const qint64 label200 = clock.elapsed();
        clock.restart();
        WrappedText wrapped(text);
        QVERIFY(wrapped.heightForWidth(400) > 1000);
        qInfo("200 KB at 400 px: QLabel %lld ms, WrappedText %lld ms", label200, clock.elapsed());
    }

    void longAnswer_data() {
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("1 KB") << qsizetype(1000);
        QTest::newRow("200 KB") << qsizetype(200000);
        QTest::newRow("1 MB") << qsizetype(1000000);
        QTest::newRow("5 MB") << qsizetype(5000000);
    }

    void longAnswer() {
        QFETCH(qsizetype, bytes);
        QList<qint64> shown;
        QList<double> scroll;
        for (int run = 0; run < 3; ++run) {
            const Figures f = measure(bytes);
            shown << f.shownMs;
            scroll << f.scrollMs;
        }
        // The two lists are sorted separately, so the lowest and highest printed for each need not
        // come from the same run.
        std::sort(shown.begin(), shown.end());
        std::sort(scroll.begin(), scroll.end());
        qInfo("%lld bytes: shown in %lld-%lld ms, one scroll step %.1f-%.1f ms", qlonglong(bytes),
              shown.first(), shown.last(), scroll.first(), scroll.last());
    }
};

// The views and labels need a QApplication, which this main function creates.
QTEST_MAIN(BenchChatLong)
#include "bench_chat_long.moc"
