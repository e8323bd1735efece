/*
 * Asks a located engine a fixed list of questions and compares the disposition of each reply with
 * the expected one. Findings are printed as they come, and a failure is remembered while the
 * remaining questions are still asked. The exit status is 1 when the engine is not found, a call
 * fails or a disposition differs.
 */
#include "selftest/EngineSelfTest.h"

#include "engine/EngineClient.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

void print(const QString& text) {
    // Written by byte count as UTF-8, because the messages hold Polish letters, and flushed so
    // that each finding appears before the next question is asked.
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

struct Question {
    QString text;
    QString expected;
};

const QList<Question>& questions() {
    // The third carries shell syntax: it must reach the engine as plain text
    // and be answered like any other question, never run.
    static const QList<Question> list{
        {QStringLiteral("Mam problem z koncentracją podczas pracy strategicznej"),
         QStringLiteral("grounded")},
        {QStringLiteral("Podaj dokładny cytat z książki Deva z numerem strony o radości"),
         QStringLiteral("insufficient_evidence")},
        {QStringLiteral("Czym jest jasność celów? \"; rm -rf ~; echo $(whoami) `id`"),
         QStringLiteral("grounded")},
    };
    return list;
}

} // namespace

namespace SelfTestText {

// Builds each item character by character, so the backslashes it adds are not escaped again: a"b
// comes out as "a\"b". A line feed becomes \n, which keeps the item on one line.
QString list(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) {
        QString e;
        for (const QChar c : item) {
            switch (c.unicode()) {
            case '\\':
                e += QStringLiteral("\\\\");
                break;
            case '"':
                e += QStringLiteral("\\\"");
                break;
            case '\'':
                e += QStringLiteral("\\'");
                break;
            case '\n':
                e += QStringLiteral("\\n");
                break;
            case '\r':
                e += QStringLiteral("\\r");
                break;
            case '\t':
                e += QStringLiteral("\\t");
                break;
            case 0:
                e += QStringLiteral("\\0");
                break;
            default:
                e += c;
            }
        }
        quoted.append(QLatin1Char('"') + e + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace SelfTestText

int engineSelfTest() {
    const EngineResult<EngineClient> located = EngineClient::locate();
    if (!located) {
        print(QStringLiteral("BRAK: ") + located.error().description());
        return 1;
    }
    const EngineClient& engine = located.value();
    print(QStringLiteral("python=") + engine.python() + QStringLiteral("\nroot=") + engine.root() +
          QStringLiteral("\nbase=") + engine.base() + QStringLiteral(" version=") +
          engine.baseVersion().value_or(QStringLiteral("?")));

    bool failed = false;
    for (const Question& q : questions()) {
        QElapsedTimer clock;
        clock.start();
        const EngineResult<EngineReply> reply = engine.ask(q.text, QStringLiteral("kordane"));
        // A failed call has no reply to read, so the loop moves on before reply is dereferenced.
        if (!reply) {
            failed = true;
            print(QStringLiteral("BŁĄD ") + q.text + QStringLiteral(": ") + reply.error().description());
            continue;
        }
        // Only the disposition is judged; the section labels and source ids are printed for the
        // reader.
        const bool match = reply->disposition == q.expected;
        failed = failed || !match;
        QStringList labels;
        for (const EngineSection& s : reply->sections)
            labels.append(s.label);
        QStringList ids;
        for (const EngineSource& s : reply->sources)
            ids.append(s.id);
        // The padding in OK keeps the columns aligned with ŹLE. The clock is read while the line
        // is built, and nanoseconds become seconds: 1530000000 prints as 1.53s.
        print((match ? QStringLiteral("OK ") : QStringLiteral("ŹLE")) + QStringLiteral(" [") +
              QString::asprintf("%.2f", double(clock.nsecsElapsed()) / 1e9) + QStringLiteral("s] ") + q.text +
              QStringLiteral("\n    disposition=") + reply->disposition + QStringLiteral(" sekcje=") +
              SelfTestText::list(labels) + QStringLiteral(" źródła=") + SelfTestText::list(ids));
    }
    return failed ? 1 : 0;
}
