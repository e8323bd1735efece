#pragma once

#include "kit/WaveStyle.h"

#include <QImage>
#include <functional>

class QPainter;
class QVariantAnimation;

// A card that lights up and grows a little under the pointer; the light
// eases in and out over 0.15 s.
class HoverCard : public PlainButton {
    Q_OBJECT

public:
    explicit HoverCard(std::function<void()> action, QWidget* parent = nullptr);

    // Room around the card for its growth under the pointer; the panel's
    // layout takes it back, so cards line up with the column.
    static constexpr int bleedH = 7;
    static constexpr int bleedV = 2;

    bool hovered() const { return m_hover; }
    // 0 at rest, 1 fully lit.
    qreal light() const { return m_light; }
    // How much the card grows when fully lit: 0.015 is 1.5 %.
    qreal growth() const { return m_growth; }
    // Ends a running fade at once, at its target.
    void finishFade();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const final;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void setGrowth(qreal growth) { m_growth = growth; }
    // A card over an animated background repaints with every frame of it:
    // while it is neither fading nor resized it then shows a picture of itself.
    void setCachesFrames(bool on);
    virtual bool canHover() const { return true; }
    virtual qreal cardHeight(qreal width) const = 0;
    // Paints the card into (0, 0, size); the hover growth is already applied.
    virtual void paintCard(QPainter& painter, const QSizeF& size) = 0;
    void paintEvent(QPaintEvent* event) final;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHover(bool hover);
    void paintLit(QPainter& painter);

    bool m_hover = false;
    qreal m_light = 0;
    qreal m_growth = 0.015;
    bool m_cachesFrames = false;
    QImage m_frame;
    qreal m_frameLight = -1;
    QVariantAnimation* m_fade;
};
