/*
 * Chooses the questions for the engine after an attempt and cuts its replies down to a few
 * sections and sources, with the same record flag steering both halves and the replies expected in
 * the order of the questions.
 */
#include "focus/FocusInsight.h"

#include <QSet>

namespace FocusInsight {

QStringList questions(bool record, TimerKind kind) {
    if (record)
        return {QStringLiteral("Czym jest radość z doświadczenia?"),
                QStringLiteral("Czym jest złożoność jaźni?")};
    return {query(kind)};
}

namespace {

void appendLabelled(QList<EngineSection>& out, const QList<EngineSection>& sections, const QString& label) {
    for (qsizetype i = 1; i < sections.size(); ++i)
        if (sections.at(i).label == label) {
            out.append(sections.at(i));
            return;
        }
}

} // namespace

Picked pick(bool record, const QList<EngineResult<EngineReply>>& replies) {
    Picked out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const EngineResult<EngineReply>& reply = replies.at(i);
        if (!reply.ok())
            continue;
        const QList<EngineSection>& sections = reply->sections;
        if (!sections.isEmpty()) {
            out.sections.append(sections.first());
            // Here i is the place in replies, failed ones included, so a failed first answer
            // doesn't shift the second into its place.
            if (!record) {
                appendLabelled(out.sections, sections, experimentLabel);
                appendLabelled(out.sections, sections, limitLabel);
            } else if (i == 1) {
                appendLabelled(out.sections, sections, limitLabel);
            }
        }
        // Stands outside the check above: a reply without sections still adds its sources.
        for (const EngineSource& source : reply->sources)
            if (!seen.contains(source.id)) {
                seen.insert(source.id);
                out.sources.append(source);
            }
    }
    return out;
}

} // namespace FocusInsight
