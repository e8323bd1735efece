/*
 * Shared building blocks of the wave screens: the enlarge state, the centred column and the top
 * bar with its buttons. A click on an ExpandButton only runs the function installed in WaveWindow;
 * the symbol changes when setExpanded announces a new value, which reaches all existing
 * ExpandButtons at once. The header and close button are made without a parent, so the caller has
 * to place them in a widget's layout or otherwise own them.
 */
#include "kit/WaveBlocks.h"

#include "kit/GuardedNav.h"
#include "kit/Palette.h"

#include <QHBoxLayout>
#include <QLayout>

const QColor& devaCatchClicks() {
    static const QColor color = Color::black(0.01);
    return color;
}

// Made on first use and never deleted, so the reference stays valid even while other static
// objects are destroyed at exit.
WaveWindow& WaveWindow::shared() {
    static WaveWindow* instance = new WaveWindow;
    return *instance;
}

// An unchanged value sends no signal. The member is set before the signal, so a slot that calls
// expanded() already reads the new value.
void WaveWindow::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged(expanded);
}

namespace {

// One item, at most waveColumnWidth wide and centred; its height is the
// column's, unless the item's own maximum is smaller (then it sits at the top).
class WaveColumnLayout : public QLayout {
public:
    explicit WaveColumnLayout(QWidget* parent)
        : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
    }
    // Deletes only the layout item; a widget in it belongs to its parent widget.
    ~WaveColumnLayout() override { delete m_item; }

    // There is a single slot: a further item replaces the one before, which is deleted here
    // because the layout owns it.
    void addItem(QLayoutItem* item) override {
        delete m_item;
        m_item = item;
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    // The item passes to the caller. Clearing m_item keeps the destructor from deleting it a
    // second time.
    QLayoutItem* takeAt(int index) override {
        if (index != 0)
            return nullptr;
        QLayoutItem* item = m_item;
        m_item = nullptr;
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    QSize sizeHint() const override {
        if (!m_item)
            return {};
        QSize s = m_item->sizeHint();
        return {std::min(s.width(), waveColumnWidth), s.height()};
    }
    // The width is capped here too, so content with a minimum above 820 does not force the screen
    // to be wider than the column.
    QSize minimumSize() const override {
        if (!m_item)
            return {};
        QSize s = m_item->minimumSize();
        return {std::min(s.width(), waveColumnWidth), s.height()};
    }
    // Unbounded, so the column widget can fill the screen; the item's own maximum is applied in
    // setGeometry.
    QSize maximumSize() const override { return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    // Asks for the height at the column's width, not the screen's: for a width of 1000 the item is
    // asked about 820. Without an item, -1 means that height does not depend on width.
    int heightForWidth(int width) const override {
        return m_item ? m_item->heightForWidth(std::min(width, waveColumnWidth)) : -1;
    }
    // In a rectangle 1000 wide at x = 0 the column is 820 wide and starts at (1000 − 820) / 2 =
    // 90. An item with a maximum height of 400 in a height of 700 gets 400 from the top. The base
    // call comes first so that geometry() reports the full rectangle.
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const QSize max = m_item->maximumSize();
        const int column = std::min(rect.width(), waveColumnWidth);
        const int x = rect.x() + (rect.width() - column) / 2;
        const int w = std::min(column, max.width());
        const int h = std::min(rect.height(), max.height());
        m_item->setGeometry(QRect(x, rect.y(), w, h));
    }

private:
    QLayoutItem* m_item = nullptr;
};

} // namespace

QWidget* waveColumn(QWidget* content, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new WaveColumnLayout(column);
    // The layout is already installed on the column, so this makes the column the parent of
    // content.
    layout->addWidget(content);
    return column;
}

ExpandButton::ExpandButton(QWidget* parent)
    : PillButton(QString(), circleLook(QString(), 11.5), parent) {
    setObjectName(QStringLiteral("expand"));
    // The signal reports only changes, so a button made while the window is enlarged has to read
    // the state once itself.
    refresh(WaveWindow::shared().expanded());
    connect(&WaveWindow::shared(), &WaveWindow::expandedChanged, this, &ExpandButton::refresh);
    connect(this, &QAbstractButton::clicked, this, [] { WaveWindow::shared().toggle(); });
}

void ExpandButton::refresh(bool expanded) {
    // Starts from the present look, so only the symbol is exchanged and the size from the
    // constructor stays.
    Look l = look();
    l.symbol = expanded ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                        : QStringLiteral("arrow.up.left.and.arrow.down.right");
    setLook(l);
    setToolTip(expanded ? QStringLiteral("Przywróć rozmiar") : QStringLiteral("Powiększ na cały ekran"));
}

PillButton* waveCloseButton(std::function<void()> action) {
    auto* b = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    b->setObjectName(QStringLiteral("close"));
    b->setToolTip(QStringLiteral("Zamknij"));
    b->setAction(std::move(action));
    return b;
}

// The row has no parent yet; its widgets get theirs once it is set on a widget or added to a
// layout that has one. The widgets of beforeExpand keep their order.
WaveHeader waveHeader(std::function<void()> back, const QString& symbol, const QString& title,
                      std::function<void()> close, const QList<QWidget*>& beforeExpand) {
    WaveHeader h;
    h.row = new QHBoxLayout;
    h.back = new BackButton(std::move(back));
    h.row->addWidget(h.back, 0, Qt::AlignVCenter);
    h.label = new SymbolLabel(symbol, title, WaveStyle::textFont(11, QFont::Bold, WaveStyle::Design::sans, 1),
                              Color::withOpacity(Color::devaCream(), 0.85));
    h.label->setObjectName(QStringLiteral("heading"));
    h.row->addWidget(h.label, 0, Qt::AlignVCenter);
    h.row->addStretch(1);
    for (QWidget* w : beforeExpand)
        h.row->addWidget(w, 0, Qt::AlignVCenter);
    h.row->addWidget(new ExpandButton, 0, Qt::AlignVCenter);
    h.close = new PillButton(QString(), PillButton::circleLook(QStringLiteral("xmark"), 12));
    h.close->setObjectName(QStringLiteral("close"));
    h.close->setAction(std::move(close));
    h.row->addWidget(h.close, 0, Qt::AlignVCenter);
    return h;
}
