/*
 * Wraps a ChatView in the fluid theme, moving both callbacks on to it; the wrapper itself adds
 * only an object name and a layout without margins.
 */
#include "guidance/FramedChat.h"

#include "engine/ChatTheme.h"
#include "engine/ChatView.h"

#include <QVBoxLayout>

FramedChat::FramedChat(ChatModel* model, std::function<void()> close, std::function<void()> back,
                       QWidget* parent)
    : QWidget(parent)
    , m_view(new ChatView(model, std::move(close), std::move(back), ChatTheme::fluidTheme(), this)) {
    setObjectName(QStringLiteral("framedChat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}
