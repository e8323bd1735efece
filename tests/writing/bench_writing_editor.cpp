#include "WritingRig.h"
#include "kit/TextTime.h"
#include "writing/WritingSessionViews.h"
#include "writing/WritingText.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

// About 200,000 characters in paragraphs of a few hundred.
QString longText() {
    const QString sentence = QStringLiteral("Myśli płyną szybciej niż palce, a kawa stygnie przy biurku. ");
    QString text;
    while (text.size() < 200000) {
        for (int i = 0; i < 8; ++i)
            text += sentence;
        text += QStringLiteral("\n\n");
    }
    return text;
}

} // namespace

// One keystroke at the end of a long text in the editor, and its parts.
class BenchWritingEditor : public QObject {
    Q_OBJECT
    QString m_text = longText();

private slots:
    // The whole keystroke: the editor, the model's counts and the status row.
    void keystrokeIn200000() {
        WritingRig rig;
        rig.model->start();
        rig.model->setText(m_text);
        WritingEditorView view(
            rig.model.get(), [] {}, [] {}, [] {});
        view.resize(1000, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.editor()->setFocus();
        view.editor()->moveCursor(QTextCursor::End);
        QBENCHMARK {
            QTest::keyClick(view.editor(), Qt::Key_A);
        }
        QVERIFY(rig.model->chars() > 200000);
    }

    // The editor alone, counting nothing.
    void bareKeystroke() {
        QPlainTextEdit edit;
        edit.setPlainText(m_text);
        edit.resize(1000, 800);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.moveCursor(QTextCursor::End);
        QBENCHMARK {
            QTest::keyClick(&edit, Qt::Key_A);
        }
    }

    void plainTextAndWords() {
        QPlainTextEdit edit;
        edit.setPlainText(m_text);
        int words = 0;
        QBENCHMARK {
            words = wordCount(edit.toPlainText());
        }
        QVERIFY(words > 30000);
    }

    // Polish typography (dashes, quotes) needs the boundary finder.
    void wordsWithDashes() {
        const QString text = QString(m_text).replace(QStringLiteral(", a "), QStringLiteral(" — „a” "));
        int words = 0;
        QBENCHMARK {
            words = wordCount(text);
        }
        QVERIFY(words > 30000);
    }

    void graphemes() {
        qint64 n = 0;
        QBENCHMARK {
            n = graphemeCount(m_text);
        }
        QVERIFY(n > 200000);
    }
};

QTEST_MAIN(BenchWritingEditor)
#include "bench_writing_editor.moc"
