/*
 * Keeps the log's sessions that have a body in memory and lets one be read, edited, copied or
 * removed. Typing goes through setDraft() and scheduleSave(), and after a delay flush() passes the
 * text to write(); finishEditing() writes without that wait. The selection is an id, so it
 * survives the rebuild of the list that follows a change in the log. Pointers from shown() and
 * reading() point into that list and must not be kept across a reload.
 */
#include "writing/TextLibrary.h"

#include "kit/TextTime.h"
#include "writing/WritingLog.h"
#include "writing/WritingText.h"

#include <QFile>

TextLibrary::TextLibrary(WritingLog* log, const std::optional<QUuid>& selected, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_clock(clock)
    , m_selected(selected) {
    reload();
    connect(m_log, &WritingLog::sessionsChanged, this, [this] {
        reload();
        emit changed();
    });
}

TextLibrary::~TextLibrary() {
    // Writes an edit still waiting for its delay, which would otherwise be lost with the object.
    flush();
}

Clock& TextLibrary::clock() const {
    return m_clock ? *m_clock : Clock::current();
}

void TextLibrary::reload() {
    QVector<Text> texts;
    const QVector<WritingSession>& sessions = m_log->sessions();
    // Walks the log backwards, so its last session comes first; one without a body is left out.
    for (auto it = sessions.crbegin(); it != sessions.crend(); ++it)
        if (auto body = writingBody(*it))
            texts.push_back({*it, std::move(*body)});
    m_texts = std::move(texts);
    // Has to follow the swap, since reading() looks the selection up in the new list.
    leaveReaderIfGone();
}

void TextLibrary::leaveReaderIfGone() {
    if (!m_selected || reading())
        return;
    // The open text went away outside the library: its edit is written to
    // its own file, and the next text opens for reading.
    if (m_editing && m_saveRecord)
        flush();
    m_editing = false;
    m_confirming = false;
    m_selected.reset();
}

QStringList TextLibrary::titles() const {
    QStringList out;
    for (const Text& t : m_texts)
        if (!out.contains(t.session.title))
            out << t.session.title;
    return out;
}

// Filter and query must both match: the filter is an exact title, the query any part of body or
// title regardless of case.
QVector<const TextLibrary::Text*> TextLibrary::shown() const {
    QVector<const Text*> out;
    for (const Text& t : m_texts) {
        if (!m_filter.isEmpty() && t.session.title != m_filter)
            continue;
        if (!m_query.isEmpty() && !t.body.contains(m_query, Qt::CaseInsensitive) &&
            !t.session.title.contains(m_query, Qt::CaseInsensitive))
            continue;
        out.push_back(&t);
    }
    return out;
}

const TextLibrary::Text* TextLibrary::reading() const {
    if (!m_selected)
        return nullptr;
    for (const Text& t : m_texts)
        if (t.session.id == *m_selected)
            return &t;
    return nullptr;
}

void TextLibrary::setFilter(const QString& title) {
    if (title == m_filter)
        return;
    m_filter = title;
    emit changed();
}

void TextLibrary::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

void TextLibrary::open(const QUuid& id) {
    m_selected = id;
    // An id that is not in the list is dropped again here, so the reader never stays on a missing
    // text.
    leaveReaderIfGone();
    emit changed();
}

void TextLibrary::closeReader() {
    // The edit is finished while m_selected still leads to its session; after the reset there
    // would be no record to write to.
    if (const Text* t = reading())
        finishEditing(t->session);
    m_selected.reset();
    m_confirming = false;
    emit changed();
}

void TextLibrary::setConfirming(bool on) {
    m_confirming = on;
    emit changed();
}

void TextLibrary::flash(const QString& message) {
    m_copied = message;
    // Each flash clears whatever shows when its own time is up.
    std::erase_if(m_flashes, [](const auto& t) { return !t->isActive(); });
    m_flashes.push_back(clock().after(flashSeconds, [this] {
        m_copied.reset();
        emit changed();
    }));
    emit changed();
}

void TextLibrary::startEditing(const QString& body) {
    m_draft = body;
    m_saveState = QStringLiteral("zapis automatyczny");
    m_editing = true;
    emit changed();
}

void TextLibrary::finishEditing(const WritingSession& record) {
    if (!m_editing)
        return;
    // The waiting save is dropped first, as the current draft is written right here and a later
    // flush() would repeat it.
    m_saveTask.reset();
    m_saveRecord.reset();
    write(record, m_draft);
    m_editing = false;
    emit changed();
}

void TextLibrary::setDraft(const QString& draft) {
    if (draft == m_draft)
        return;
    m_draft = draft;
    if (const Text* t = reading())
        scheduleSave(t->session);
}

void TextLibrary::scheduleSave(const WritingSession& record) {
    m_saveState = QStringLiteral("zapisywanie…");
    // Record and text are copied, so the delayed save reaches the text it was typed for even if
    // the selection has moved. Further typing replaces both, and the latest draft is what gets
    // written.
    m_saveRecord = record;
    m_saveText = m_draft;
    m_saveTask = clock().after(saveDelay, [this] { flush(); });
    emit changed();
}

void TextLibrary::flush() {
    if (!m_saveRecord)
        return;
    // Copied out before the reset, which destroys the original. Clearing it before write() also
    // means that a listener calling flush() from changed() finds nothing to save.
    const WritingSession record = *m_saveRecord;
    m_saveRecord.reset();
    m_saveTask.reset();
    write(record, m_saveText);
}

void TextLibrary::write(const WritingSession& record, const QString& text) {
    // A failed save changes only the status text; the revision and the body in memory stay as they
    // were.
    if (!writingSaveBody(record, text).ok()) {
        m_saveState = QStringLiteral("nie udało się zapisać");
        emit changed();
        return;
    }
    m_saveState = QStringLiteral("zapisano ✓");
    ++m_revision;
    for (Text& t : m_texts)
        if (t.session.id == record.id) {
            // The body is read back from the session, so the list shows what a reload would; if
            // that read gives nothing, the old body stays.
            if (auto body = writingBody(t.session))
                t.body = *body;
        }
    emit changed();
}

void TextLibrary::remove(const WritingSession& record) {
    // Comes before the file is deleted, so no waiting save can write to it afterwards.
    finishEditing(record);
    if (record.file)
        QFile::remove(*record.file);
    if (const WritingSession* stored = m_log->find(record.id)) {
        // The session stays in the log and loses only its file link, changed on a copy because
        // find() gives a const pointer.
        WritingSession unlinked = *stored;
        unlinked.file.reset();
        m_log->update(unlinked);
    }
    m_confirming = false;
    m_selected.reset();
    reload();
    emit changed();
}

void TextLibrary::copyAll() {
    // Takes just the texts that pass the current filter and query, and the message counts the same
    // list.
    const QVector<const Text*> list = shown();
    QStringList parts;
    for (const Text* t : list)
        parts << writingMarkdown(t->session, t->body);
    copyToPasteboard(parts.join(QStringLiteral("\n\n")));
    flash(QStringLiteral("Skopiowano %1 tekstów jako Markdown").arg(list.size()));
}

void TextLibrary::copyMarkdown(const Text& text) {
    // During editing the draft is copied, so typing not yet saved is included.
    copyToPasteboard(writingMarkdown(text.session, m_editing ? m_draft : text.body));
    flash(QStringLiteral("Skopiowano jako Markdown"));
}

void TextLibrary::copyBare(const Text& text) {
    copyToPasteboard(m_editing ? m_draft : text.body);
    flash(QStringLiteral("Skopiowano bez nagłówka"));
}
