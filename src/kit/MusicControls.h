#pragma once

#include "kit/Binding.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class PillButton;
class ToggleRow;
class WritingMusic;

// The capsule of a running session while music plays: the track's title,
// next and mute. It takes no room while nothing plays.
class MusicControls : public QWidget {
    Q_OBJECT

public:
    // music nullptr: the shared player.
    explicit MusicControls(WritingMusic* music = nullptr, QWidget* parent = nullptr);

    QString title() const;
    PillButton* nextButton() const { return m_next; }
    PillButton* muteButton() const { return m_mute; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    WritingMusic* m_music;
    QLabel* m_title;
    PillButton* m_next;
    PillButton* m_mute;
    bool m_hiddenWhileSilent = false;
};

// The music block of the reading and writing setups: the "Z muzyką" switch
// and, with a playlist, one chip per track to start from.
class MusicPicker : public QWidget {
    Q_OBJECT

public:
    // activity: the word that ends the one-track hint ("pisania", "czytania").
    MusicPicker(Binding<bool> on, Binding<QString> track, const QString& activity = QStringLiteral("pisania"),
                WritingMusic* music = nullptr, QWidget* parent = nullptr);

    ToggleRow* toggle() const { return m_toggle; }
    // The track chips in playlist order; empty without a playlist.
    const QList<PillButton*>& chips() const { return m_chips; }
    bool chipsShown() const;
    // The position of the chip shown as selected.
    int selectedIndex() const;

private:
    void rebuild();
    void refreshChips();

    Binding<bool> m_on;
    Binding<QString> m_track;
    QString m_activity;
    WritingMusic* m_music;
    QWidget* m_content = nullptr;
    ToggleRow* m_toggle = nullptr;
    QWidget* m_chipRow = nullptr;
    QList<PillButton*> m_chips;
};
