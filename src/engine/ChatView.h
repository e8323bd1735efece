#pragma once

#include "engine/ChatTheme.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ChatModel;
class GrowingTextEdit;
class MessageRow;
class PendingRow;
class PillButton;
class QComboBox;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;
class RoundedBox;
class OceanWaves;

// The chat screen over the one chat model: a header with the figure, the
// title, the sound button, the answer-mode picker and the optional back and
// close buttons; the message list after an intro; the question field and
// the send button. Sending, retrying, the sound and the challenge actions
// all go to the model.
class ChatView : public QWidget {
    Q_OBJECT

public:
    ChatView(ChatModel* model, std::function<void()> onClose = {}, std::function<void()> onBack = {},
             std::optional<ChatTheme> themeOverride = std::nullopt, QWidget* parent = nullptr);
    ~ChatView() override;

    // The override when given, else the model's theme.
    ChatTheme theme() const;
    bool canSend() const;

    ChatModel* model() const { return m_model; }
    GrowingTextEdit* input() const { return m_input; }
    PillButton* sendButton() const { return m_send; }
    QComboBox* modePicker() const { return m_mode; }
    PillButton* soundButton() const { return m_sound; }
    PillButton* closeButton() const { return m_close; }
    QWidget* backButton() const { return m_back; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QList<MessageRow*> rows() const;
    PendingRow* pendingRow() const { return m_pending; }
    QList<OceanWaves*> waves() const { return m_waves; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void dropBody();
    QWidget* buildHeader(const ChatTheme& theme);
    QWidget* buildIntro(const ChatTheme& theme);
    QWidget* buildInputBar(const ChatTheme& theme);
    QWidget* separator(const ChatTheme& theme);
    void syncRows();
    void refreshSend();
    void refreshSound();
    void refreshInputOutline();
    void placeInputWaves();
    void scrollToBottom();
    void takeFocus();

    ChatModel* m_model;
    std::function<void()> m_onClose;
    std::function<void()> m_onBack;
    std::optional<ChatTheme> m_override;
    bool m_inputFocused = false;

    QWidget* m_body = nullptr;
    QWidget* m_back = nullptr;
    PillButton* m_sound = nullptr;
    QComboBox* m_mode = nullptr;
    PillButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<QPointer<MessageRow>> m_rows;
    PendingRow* m_pending = nullptr;
    QWidget* m_inputBar = nullptr;
    RoundedBox* m_inputBox = nullptr;
    GrowingTextEdit* m_input = nullptr;
    PillButton* m_send = nullptr;
    OceanWaves* m_inputWaves = nullptr;
    QList<OceanWaves*> m_waves;
    QPropertyAnimation* m_scrollAnimation = nullptr;
};
