/*
 * Declares the screen of saved texts and the widget that paints its cards. The view owns a
 * TextLibrary and keeps raw pointers to child widgets that Qt's parent chain deletes; the
 * accessors expose those widgets without giving up ownership. State flows one way, from the
 * library through refresh into the widgets, while the few values kept here record what was last
 * shown so that a refresh can skip needless work. TextCards knows nothing of the library: it
 * receives finished strings and returns the id of a clicked card.
 */
#pragma once

#include "writing/TextLibrary.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BackButton;
class Chip;
class DeleteButton;
class OptionalScroll;
class PillButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class SymbolLabel;
class TextCards;
class WritingLog;

// "Twoje teksty": the saved texts as cards, with a search and title chips,
// and a reader that copies, edits with an automatic save, reveals and deletes
// one text. The application builds a new one each time it shows it.
class TextLibraryView : public QWidget {
    Q_OBJECT

public:
    // back runs from the list's back button and close from the close button. selected opens the
    // reader on that text at once; scrolls set to false lays the content out at full height
    // without inner scrolling.
    TextLibraryView(WritingLog* log, std::function<void()> back, std::function<void()> close,
                    bool scrolls = true, const std::optional<QUuid>& selected = std::nullopt,
                    Clock* clock = nullptr, QWidget* parent = nullptr);
    ~TextLibraryView() override;

    // The reference is valid as long as the view. Changes made through it reach the widgets by way
    // of the changed signal.
    TextLibrary& library() { return *m_library; }
    // Writes a waiting automatic save now (the application quits).
    void flush() { m_library->flush(); }

    SymbolLabel* headerTitle() const { return m_headerTitle; }
    QWidget* listPage() const { return m_listPage; }
    QWidget* readerPage() const { return m_readerPage; }
    QLineEdit* searchField() const { return m_search; }
    const QList<Chip*>& chips() const { return m_chips; }
    QLabel* emptyLabel() const { return m_empty; }
    TextCards* cards() const { return m_cards; }
    PillButton* copyAllButton() const { return m_copyAll; }
    BackButton* backButton() const { return m_backButton; }
    PillButton* editButton() const { return m_edit; }
    QLabel* statusLabel() const { return m_status; }
    QPlainTextEdit* editor() const { return m_editor; }
    QLabel* readingText() const { return m_reading; }
    QLabel* infoLine() const { return m_info; }
    SymbolLabel* noteLine() const { return m_noteLine; }
    PillButton* copyButton() const { return m_copy; }
    PillButton* bareButton() const { return m_bare; }
    PillButton* folderButton() const { return m_folder; }
    DeleteButton* deleteButton() const { return m_delete; }
    QLabel* confirmLine() const { return m_confirm; }
    // Null when the open text has no voice note.
    QWidget* voicePlayback() const { return m_voice; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildList(bool scrolls);
    QWidget* buildReader(bool scrolls);
    void refresh();
    void refreshList();
    void refreshReader(const TextLibrary::Text& text);

    std::unique_ptr<TextLibrary> m_library;
    std::function<void()> m_back;
    std::function<void()> m_close;

    BackButton* m_backButton;
    SymbolLabel* m_headerTitle;
    QWidget* m_listPage;
    QLineEdit* m_search;
    QHBoxLayout* m_chipRow;
    // The first chip clears the filter; chip i after it matches m_chipTitles at i - 1.
    QList<Chip*> m_chips;
    QStringList m_chipTitles;
    QLabel* m_empty;
    OptionalScroll* m_cardScroll;
    TextCards* m_cards;
    PillButton* m_copyAll;

    QWidget* m_readerPage;
    QLabel* m_title;
    QLabel* m_info;
    PillButton* m_edit;
    QLabel* m_status;
    QPlainTextEdit* m_editor;
    OptionalScroll* m_readingScroll;
    QLabel* m_reading;
    SymbolLabel* m_noteLine;
    QVBoxLayout* m_voiceBox;
    // Deleted and recreated as texts change, so a QPointer is used: it turns null when the widget
    // goes.
    QPointer<QWidget> m_voice;
    // The file m_voice was made for, compared on refresh to decide whether to replace the player.
    QString m_voiceFile;
    PillButton* m_copy;
    PillButton* m_bare;
    PillButton* m_folder;
    DeleteButton* m_delete;
    QLabel* m_confirm;
    // The text and editing state of the last reader refresh. A difference from the current state
    // means the editor must be filled; the id is empty while the list is shown.
    std::optional<QUuid> m_shownId;
    bool m_shownEditing = false;
    // True while code fills the editor, so that its textChanged is not taken for typing.
    bool m_pushing = false;
};

// The list's cards, drawn in one widget so that a thousand of them open and
// filter quickly; a click opens the text.
class TextCards : public QWidget {
    Q_OBJECT

public:
    // Text fields are already formatted, so painting does no number or date conversion. An empty
    // figure is left out of the card.
    struct Card {
        QUuid id;
        QString title;
        bool stream = false;
        QString date;
        QString body;
        QString words;
        QString pages;
        QString time;
        QString streak;
    };

    static constexpr int cardHeight = 118;
    static constexpr int spacing = 8;

    explicit TextCards(std::function<void(const QUuid&)> open, QWidget* parent = nullptr);

    void setCards(QVector<Card> cards);
    const QVector<Card>& cardList() const { return m_cards; }
    // The card's rectangle in this widget.
    QRect cardRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Returns -1 for the gaps between cards and for points outside them.
    int indexAt(const QPoint& pos) const;

    std::function<void(const QUuid&)> m_open;
    QVector<Card> m_cards;
    // Index into m_cards, or -1 for none; setCards resets it because indexes change meaning with a
    // new list.
    int m_hover = -1;
};
