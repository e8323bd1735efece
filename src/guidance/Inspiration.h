#pragma once

#include <QList>
#include <QString>

// One card of the inspiration stories. Its id is its position in all() plus
// one: the solo timer's setup quotes items by position.
struct Inspiration {
    int id = 0;
    QString kind;
    QString symbol;
    QString title;
    QString story;
    QString lesson;
    QString question;

    // The eight items: the conditions of deva, then seven stories.
    static const QList<Inspiration>& all();

    friend bool operator==(const Inspiration&, const Inspiration&) = default;
};

size_t qHash(const Inspiration& item, size_t seed = 0);
