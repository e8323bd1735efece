/*
 * Holds the fixed texts of the inspiration cards and the hash that goes with their equality. The
 * table is built once and then read in place: InspirationView picks an item by its zero-based
 * position, while the id stored in the item counts from one, so the item with id 3 is found at
 * position 2. Order is therefore part of the data, and moving an item means renumbering the ids it
 * passes. The hash works on any Inspiration value, in the table or copied from it.
 */
#include "guidance/Inspiration.h"

#include <QHashFunctions>

// The list is built on the first call and shared by later ones, and C++ makes that first
// initialisation safe between threads. Each entry fills the struct by position: id, kind, symbol,
// title, story, lesson, question. The last six are all strings, so two swapped texts would still
// compile and only show up on the card. Long stories are written as adjacent literals that the
// compiler joins without adding anything, so each piece but the last ends with its own space. The
// pager in InspirationView wraps at eight, so a change in the number of items has to reach its
// count too.
const QList<Inspiration>& Inspiration::all() {
    static const QList<Inspiration> items{
        {1, QStringLiteral("WARUNKI DEVA"), QStringLiteral("key.fill"),
         QStringLiteral("Cztery klucze do tych samych drzwi"),
         QStringLiteral(
             "Deva nie spada z nieba. Drzwi otwierają się, gdy spotkają się cztery rzeczy. Wiesz, dokąd "
             "idziesz — jasny cel. Widzisz, czy idzie dobrze — informacja zwrotna przychodzi na bieżąco. "
             "Zadanie jest odrobinę ponad to, co już umiesz — nie nudzi i nie przytłacza. I jesteś w tym "
             "cały — uwaga nie ucieka do telefonu, wczoraj ani jutra."),
         QStringLiteral("Nie musisz czekać na natchnienie. Możesz je zaprojektować."),
         QStringLiteral("Który z czterech kluczy dziś Ci brakuje — i jak go dorobić w pięć minut?")},
        {2, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("gearshape.2.fill"),
         QStringLiteral("Robotnik, który ścigał się z własnym rekordem"),
         QStringLiteral(
             "Tamsel pracował przy taśmie montażowej i to samo zadanie powtarzał setki razy dziennie — "
             "czynność, która wielu ludzi zanudziłaby na śmierć. On zrobił z niej wyzwanie: mierzył, ile "
             "sekund zajmuje mu każda sztuka, i latami dopracowywał ruchy, żeby bić własny rekord. Ten "
             "wyścig ze sobą dawał mu więcej satysfakcji niż cokolwiek innego w pracy."),
         QStringLiteral("Nudne zadanie staje się grą, gdy dasz mu cel, wynik i rekord do pobicia."),
         QStringLiteral("Które powtarzalne zadanie możesz dziś zmierzyć i spróbować zrobić lepiej?")},
        {3, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("wrench.and.screwdriver.fill"),
         QStringLiteral("Spawacz, który rozumiał każdą maszynę"),
         QStringLiteral("Dovrin był spawaczem w zakładzie, gdzie składano wagony kolejowe. Nie skończył "
                        "wielu szkół, ale chciał zrozumieć, jak działa każde urządzenie w hali — i z czasem "
                        "umiał naprawić niemal wszystko, więc wszyscy przychodzili do niego. Nie chciał "
                        "awansu na kierownika, bo wolał swoją pracę. W domu zbudował ogród skalny ze "
                        "zraszaczami, w których rozproszona woda tworzyła tęcze."),
         QStringLiteral("Ciekawość zamienia zwykłą pracę w mistrzostwo — a dom w miejsce, które tworzysz."),
         QStringLiteral("Czego mógłbyś się dziś nauczyć dokładniej, niż wymaga od Ciebie ktokolwiek?")},
        {4, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("mountain.2.fill"),
         QStringLiteral("Kobieta z Alp, która nie oddzielała pracy od życia"),
         QStringLiteral("Ilvetta, starsza kobieta z wioski we włoskich Alpach, wstawała o świcie, doiła "
                        "krowy, pracowała w ogrodzie i na łąkach. Zapytana, co robiłaby, gdyby miała mnóstwo "
                        "czasu i pieniędzy, odpowiedziała, że to samo co teraz. Nie dzieliła dnia na pracę i "
                        "odpoczynek — jej codzienne zajęcia same w sobie były dla niej radością."),
         QStringLiteral("Deva nie wymaga egzotyki. Wymaga, żeby to, co robisz, było naprawdę Twoje."),
         QStringLiteral("Która z codziennych czynności mogłaby stać się Twoim rytuałem, a nie obowiązkiem?")},
        {5, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("sailboat.fill"),
         QStringLiteral("Żeglarz, łódź i wiatr"),
         QStringLiteral(
             "Na początku książki autor opisuje chwile, które ludzie pamiętają jako najlepsze w życiu. Jedna "
             "z nich: żeglarz trzyma kurs, wiatr szarpie mu włosy, a łódź pędzi przez fale — żagle, kadłub, "
             "wiatr i morze grają razem jedną melodię, a on jest jej częścią. Takie chwile nie przychodzą "
             "biernie; tworzy je ktoś, kto całym sobą robi coś trudnego i wartościowego."),
         QStringLiteral("Gdy działanie i uwaga stają się jednym, sam ruch staje się nagrodą."),
         QStringLiteral("Gdzie dziś możesz tak dobrze czuć to, co robisz, żeby przestać myśleć o sobie?")},
        {6, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("checkerboard.rectangle"),
         QStringLiteral("Szachista, dla którego zniknął czas"),
         QStringLiteral(
             "Szachiści w rozmowach z badaczami opisywali koncentrację tak głęboką, że świat wokół "
             "przestawał istnieć — mogłoby się zawalić coś obok, a i tak by tego nie zauważyli. W turnieju "
             "godziny mijały jak minuty. Ich uwaga należała do szachownicy, a wszystko inne — kłopoty, "
             "zmęczenie, upływ czasu — po prostu znikało na czas partii."),
         QStringLiteral(
             "Pełna uwaga zmienia czas: godziny stają się minutami, a minuta potrafi trwać długo."),
         QStringLiteral("Co mógłbyś dziś zrobić tak, by zapomnieć o zegarze?")},
        {7, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("book.closed.fill"),
         QStringLiteral("Niewidomi i radość z czytania"),
         QStringLiteral("W rozdziale o pokonywaniu przeciwności autor przytacza badania ludzi, których życie "
                        "mocno ograniczyła niepełnosprawność. U osób niewidomych jednym z najczęściej "
                        "wymienianych źródeł deva było czytanie. Wielu sparaliżowanych po wypadku mówiło z "
                        "kolei, że to najtrudniejsze doświadczenie dało im też nowe, jasne cele."),
         QStringLiteral("Ograniczenie nie zamyka drogi do deva — często każe skupić się mocniej."),
         QStringLiteral("Co zwykłego w Twoim dniu mógłbyś przeżyć z pełną uwagą, jakby było wyjątkowe?")},
        {8, QStringLiteral("HISTORIA Z KSIĄŻKI"), QStringLiteral("lock.open.fill"),
         QStringLiteral("Więźniowie, którzy ocalili swój umysł"),
         QStringLiteral(
             "Kostwald, projektantka ceramiki, spędziła ponad rok w sowieckim więzieniu, w dużej części w "
             "odosobnieniu. Żeby nie postradać zmysłów, grała w głowie w szachy sama ze sobą, układała "
             "wiersze i ćwiczyła. Inni więźniowie opisani w książce robili podobnie: wymyślali sobie zadania "
             "dla umysłu. Ciało miało granice celi — uwaga nie."),
         QStringLiteral("Nikt nie może odebrać Ci władzy nad tym, na co kierujesz uwagę."),
         QStringLiteral("Jakie małe zadanie dla umysłu możesz mieć zawsze przy sobie?")},
    };
    // Returns a reference to the static list, so callers may keep references to its items for as
    // long as the program runs normally, without copying the texts.
    return items;
}

// Lets Inspiration be a key in QHash or an element of QSet, which find this overload through the
// argument's type. It mixes the same seven fields that the defaulted operator== compares, so two
// equal items give the same result under the same seed: a copy of item 3 lands where item 3 does.
// A field may be left out here at the price of more collisions, but one that equality ignored must
// not be added, or equal items could hash apart. Results depend on the seed, so they are not fit
// for storing.
size_t qHash(const Inspiration& i, size_t seed) {
    return qHashMulti(seed, i.id, i.kind, i.symbol, i.title, i.story, i.lesson, i.question);
}
