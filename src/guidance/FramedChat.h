#pragma once

#include <QWidget>
#include <functional>

class ChatModel;
class ChatView;

// The chat inside the deva wave: the chat view always in the fluid theme,
// whose clear paper and bar let the wave behind the panel frame it.
class FramedChat : public QWidget {
    Q_OBJECT

public:
    FramedChat(ChatModel* model, std::function<void()> close, std::function<void()> back = {},
               QWidget* parent = nullptr);

    ChatView* chatView() const { return m_view; }

private:
    ChatView* m_view;
};
