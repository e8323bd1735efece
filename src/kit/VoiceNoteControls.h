#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class VoiceNote;

// Record, play and delete buttons of one voice note, and the microphone
// refusal. Without allowRecord the row only plays.
class VoiceNoteControls : public QWidget {
    Q_OBJECT

public:
    static const QString& refusalText();

    explicit VoiceNoteControls(VoiceNote* note, bool allowRecord = true, QWidget* parent = nullptr);

    VoiceNote* note() const { return m_note; }

private:
    void refresh();

    VoiceNote* m_note;
    bool m_allowRecord;
    QAbstractButton* m_record = nullptr;
    QAbstractButton* m_play = nullptr;
    QAbstractButton* m_delete = nullptr;
    QLabel* m_refusal = nullptr;
};

// A play-only row for a stored note; shows nothing when its file is missing.
class VoiceNotePlayback : public QWidget {
    Q_OBJECT

public:
    explicit VoiceNotePlayback(const QString& file, QWidget* parent = nullptr);

    VoiceNote* note() const { return m_note; }

private:
    VoiceNote* m_note;
};
