#pragma once

#include "engine/WrappedText.h"

#include <QColor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QWidget>
#include <functional>

// Small pieces the chat, the challenge card and the profile wizard share.
namespace ChatWidgets {

// A plain-text label: whatever the engine, the remote model or the user wrote
// is shown literally, never read as markup. A wrapping one is a WrappedText:
// a word too long for its line wraps anywhere.
QLabel* text(const QString& text, const QFont& font, const QColor& color, bool wrap = true,
             bool selectable = false, QWidget* parent = nullptr);

// Opens a source's web address. Tests replace it so that nothing starts a browser.
void setLinkOpener(std::function<void(const QUrl&)> opener);
void openLink(const QUrl& url);

} // namespace ChatWidgets

// A rounded rectangle with continuous corners behind its layout's content.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    RoundedBox(qreal radius, const QColor& fill, const QColor& stroke = QColor(), qreal strokeWidth = 1,
               QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor& stroke);
    // A capsule instead of a fixed radius.
    void setCapsule(bool capsule);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_stroke;
    qreal m_strokeWidth;
    bool m_capsule = false;
};

// A filled bar as tall as its row.
class AccentBar : public QWidget {
    Q_OBJECT

public:
    AccentBar(const QColor& color, qreal width, qreal radius, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    qreal m_radius;
};

// The title of a web source: plain text in the link colour that opens its
// address on a click.
class LinkText : public WrappedText {
    Q_OBJECT

public:
    LinkText(const QString& text, const QUrl& url, const QFont& font, QWidget* parent = nullptr);
    QUrl url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};

// A borderless plain-text field that grows downwards from minLines to
// maxLines and scrolls beyond. With submitOnReturn, Return emits submitted()
// and Shift+Return breaks the line.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    GrowingTextEdit(int minLines, int maxLines, bool submitOnReturn, QWidget* parent = nullptr);

    // Sets the text unless the field already holds it, so the cursor stays put while typing.
    void setTextIfChanged(const QString& text);
    int lineCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int heightForLines(int lines) const;
    void fitHeight();

    int m_minLines;
    int m_maxLines;
    bool m_submitOnReturn;
};

// A small spinning activity indicator; turns only while shown.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    ActivitySpinner(const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    int m_step = 0;
    int m_timer = 0;
    void timerEvent(QTimerEvent* event) override;
};

// A wrapping plain-text label that asks for the width of its longest line, so
// that a bubble hugs a short text and wraps a long one.
class FitLabel : public WrappedText {
    Q_OBJECT

public:
    FitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

// A filled circle of a fixed size.
class Dot : public QWidget {
    Q_OBJECT

public:
    Dot(const QColor& color, int size, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
