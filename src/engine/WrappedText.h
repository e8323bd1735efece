#pragma once

#include <QLabel>
#include <QList>
#include <array>
#include <memory>

class QTextLayout;

// A plain-text label for text from outside, however long: it wraps at word
// boundaries, and anywhere inside a word too long for the line, so that one
// unbreakable token never widens its column. Lines are found in one cheap
// pass over the text and only the lines in view are shaped and painted, so
// an answer of a megabyte shows at once and scrolls smoothly. The text stays
// whole: selectable, it is copied exactly as it came.
class WrappedText : public QLabel {
    Q_OBJECT

public:
    explicit WrappedText(const QString& text = QString(), QWidget* parent = nullptr);
    ~WrappedText() override;

    // 0 for no limit; past the limit the last line ends in an ellipsis.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maxLines; }
    void setSelectable(bool selectable);
    bool selectable() const { return m_selectable; }

    // The lines at this width: each as its offset and length in text().
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    QList<Line> linesFor(int width) const;
    // The width of the longest paragraph set on one line.
    int naturalWidth() const;
    QString selectedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Layout;
    const Layout& layoutFor(int width) const;
    void forget() const;
    qsizetype offsetAt(const QPoint& point) const;
    std::unique_ptr<QTextLayout> shapedLine(const Layout& layout, int index) const;
    void copySelection() const;

    int m_maxLines = 0;
    bool m_selectable = false;
    qsizetype m_anchor = -1;
    qsizetype m_cursor = -1;
    mutable std::array<std::unique_ptr<Layout>, 4> m_layouts;
    mutable size_t m_nextLayout = 0;
    mutable QString m_laidText;
    mutable int m_naturalWidth = -1;
};
