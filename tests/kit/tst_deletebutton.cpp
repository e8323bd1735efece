/*
 * Clicks through a delete button that asks for confirmation in its own place. A first click on the
 * trash button reports the request, and the callback given by the test then switches the widget
 * with setConfirming, which swaps the trash button for a delete and a cancel button. The tests
 * count the callbacks and check which buttons are on show after each step.
 */
#include "kit/DeleteButton.h"
#include "kit/WaveStyle.h"

#include <QTest>

namespace {
// Asks whether the widget would be visible within its window, so a button hidden by the widget
// counts as not shown; a null pointer does too.
bool shown(const QWidget* w) {
    return w && w->isVisibleTo(w->window());
}
} // namespace

class TestDeleteButton : public QObject {
    Q_OBJECT

private slots:
    void confirmsInPlace_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Usuń deletes once") << true;
        QTest::newRow("Anuluj deletes nothing") << false;
    }

    void confirmsInPlace() {
        QFETCH(bool, confirm);
        int asks = 0, cancels = 0, deletes = 0;
        // Declared ahead of the widget because the callbacks capture it by reference; it is
        // assigned before the first click can run them.
        DeleteButton* button = nullptr;
        QWidget host;
        button = new DeleteButton(
            false,
            [&] {
                ++asks;
                button->setConfirming(true);
            },
            [&] {
                ++cancels;
                button->setConfirming(false);
            },
            [&] {
                ++deletes;
                button->setConfirming(false);
            },
            &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QVERIFY(shown(button->trashButton()) && !shown(button->deleteButton()) &&
                !shown(button->cancelButton()));
        QCOMPARE(button->trashButton()->toolTip(), QStringLiteral("Usuń"));
        QTest::mouseClick(button->trashButton(), Qt::LeftButton);
        QCOMPARE(asks, 1);
        QVERIFY(!shown(button->trashButton()) && shown(button->deleteButton()) &&
                shown(button->cancelButton()));
        QCOMPARE(button->deleteButton()->text(), QStringLiteral("Usuń"));
        QCOMPARE(button->deleteButton()->toolTip(), QStringLiteral("Usuń na stałe — nie da się cofnąć"));
        QCOMPARE(button->cancelButton()->text(), QStringLiteral("Anuluj"));

        // One of the two answers is clicked in each row, and the counters below prove that the
        // other callback did not run.
        QTest::mouseClick(confirm ? button->deleteButton() : button->cancelButton(), Qt::LeftButton);
        QCOMPARE(deletes, confirm ? 1 : 0);
        QCOMPARE(cancels, confirm ? 0 : 1);
        QVERIFY(shown(button->trashButton()) && !shown(button->deleteButton()));
    }

    void startsConfirmingWhenAsked() {
        QWidget host;
        // Empty callbacks must be accepted, and a click must neither call them nor leave the
        // confirming state.
        auto* button = new DeleteButton(true, {}, {}, {}, &host);
        host.show();
        QVERIFY(button->confirming() && shown(button->deleteButton()) && !shown(button->trashButton()));
        // Buttons without actions do nothing.
        QTest::mouseClick(button->deleteButton(), Qt::LeftButton);
        QVERIFY(button->confirming());
    }
};

QTEST_MAIN(TestDeleteButton)
#include "tst_deletebutton.moc"
