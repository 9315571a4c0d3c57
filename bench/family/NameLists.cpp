/*
 * Holds the word lists of the generated families and turns a sex and a surname into a stream of
 * names that do not repeat. NameMaker counts how many names each such pair has used and computes
 * the next one from that count, so no set of used names is kept. This works only while no word
 * appears twice in the given names of both sexes together or in the surnames, which the
 * constructor checks. The lists are built on first use and then shared by reference, and their
 * order and length decide which names come out.
 */
#include "bench/family/NameLists.h"

#include <QSet>
#include <stdexcept>

namespace familynames {
namespace {

QStringList split(const char* words)
{
    // The adjacent literals of a list are joined by the compiler, so each source line but the last
    // needs its trailing space, or two words would merge. A doubled space does no harm.
    return QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool addNew(QSet<QString>& set, const QString& word)
{
    if (set.contains(word))
        return false;
    set.insert(word);
    return true;
}

// Every word of `lists` must stay distinct after case folding, or two people could end
// up with names that differ only in letter case.
void requireDistinct(const QList<const QStringList*>& lists, const char* what)
{
    // One set for all the lists passed in, so a word found in two of them counts as a duplicate
    // too. Words with a space are refused as well, because the space separates the parts of a
    // name.
    QSet<QString> seen;
    for (const QStringList* l : lists)
        for (const QString& w : *l)
            if (w.contains(QLatin1Char(' ')) || !addNew(seen, w.toCaseFolded()))
                throw std::logic_error(std::string("duplicate word in the ") + what + ": " + w.toStdString());
}

} // namespace

// Adding, removing or moving a word changes generated names, so files kept by FamilyFixture() are
// outdated until GeneratorVersion is raised.
const QStringList& givenNames(Sex sex)
{
    static const QStringList male = split(
        "John William James George Charles Thomas Henry Joseph Edward Robert Frederick Albert Walter Arthur "
        "Samuel David Richard Peter Paul Daniel Michael Francis Harold Ernest Louis Karl Hans Jürgen Sören "
        "Björn Øyvind Jiří Łukasz José André François Дмитрий Ivan Pierre Luca Matteo Giovanni Ahmet Ömer "
        "Olaf Håkon Nils Erik Lars Jan Piotr Tomáš Ólafur Hugo Felix Oskar Anton Emil Theo Leo Otto Νικόλαος");
    static const QStringList female = split(
        "Mary Anna Elizabeth Margaret Sarah Emma Alice Clara Martha Helen Ruth Rose Grace Ellen Edith "
        "Florence Ida Bertha Louise Marie Sophie Charlotte Amelia Julia Lucy Hannah Esther Agnes Dorothy "
        "Frances Greta Ingrid Åsa Zoë Renée Chloé Małgorzata Zofia Jana Anežka Sigríður Ayşe Elif Наталья "
        "Olga Ilse Gisela Hedwig Lotte Freya Astrid Maren Signe Liv Inês Lúcia Carmen Pilar Eleni Maja Ελένη");
    return sex == Male ? male : female;
}

// People refer to a surname by its position here, stored in a qint16. SampleFamily() counts on no
// surname ending in "qx".
const QStringList& surnames()
{
    static const QStringList list = split(
        "Smith Johnson Williams Brown Jones Miller Davis Wilson Anderson Taylor Thomas Moore Martin Jackson "
        "Thompson White Harris Clark Lewis Robinson Walker Young Allen King Wright Scott Hill Green Adams "
        "Baker Nelson Carter Mitchell Roberts Turner Phillips Campbell Parker Evans Edwards Collins Stewart "
        "Morris Murphy Cook Rogers Morgan Cooper Peterson Bailey Reed Kelly Howard Cox Ward Richardson Watson "
        "Brooks Wood James Bennett Gray Hughes Price Sanders Myers Long Ross Foster Powell Jenkins Perry "
        "Russell Sullivan Bell Coleman Butler Henderson Barnes Fisher Vasquez Simmons Graham Marshall Owens "
        "Harrison Gibson Wallace Hamilton Ellis Fox Stone Hunt Black Dunn Lane Berg Lund Holm Dahl Strand "
        "Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Schäfer Koch Bauer Richter "
        "Klein Wolf Schröder Neumann Schwarz Zimmermann Braun Krüger Hofmann Hartmann Lange Werner Krause "
        "Lehmann Köhler Jäger Günther Sørensen Jørgensen Østergaard Nielsen Hansen Pedersen Andersen Larsen "
        "Ångström Lindqvist Öberg Nyström Åkesson Dvořák Novák Svoboda Černý Procházka Kučera Veselý "
        "Nowak Kowalski Wiśniewski Wójcik Kamiński Lewandowski Zieliński Szymański Woźniak Dąbrowski "
        "Kozłowski Jankowski Mazur Kwiatkowski Krawczyk Piotrowski Grabowski Nowakowski Pawłowski Michalski "
        "García Fernández González Rodríguez López Martínez Sánchez Pérez Gómez Díaz Álvarez Muñoz Romero "
        "Navarro Torres Domínguez Vázquez Ramos Gil Ramírez Serrano Blanco Suárez Molina Ortega Delgado "
        "Rossi Russo Ferrari Esposito Bianchi Romano Colombo Ricci Marino Greco Bruno Gallo Conti De'Luca "
        "Costa Giordano Mancini Rizzo Lombardi Moretti Dubois Durand Lefèvre Leroy Moreau Simon Laurent "
        "Michel Garnier Faure Rousseau Girard Bonnet Dupont Lambert Fontaine Chevalier Mercier Blanchard "
        "O'Neil O'Brien O'Connor D'Angelo McCarthy MacDonald Fitzgerald Gallagher Doyle Byrne Ryan Walsh "
        "Yılmaz Kaya Demir Şahin Çelik Yıldız Öztürk Aydın Özdemir Arslan Doğan Kılıç Иванов Петров Сидоров "
        "Smirnova Popov Volkov Kuznetsov Sokolov Lebedev Kozlov Novikov Morozov Pavlov Jónsson Sigurðsson "
        "Guðmundsson Ólafsson Magnússon Stefánsson Þórsson Papadopoulos Παπαδόπουλος Οικονόμου Nagy Kovács "
        "Tóth Szabó Horváth Varga Kiss Molnár Németh Farkas Balogh Papp Takács Juhász Lakatos Mészáros "
        "Virtanen Korhonen Mäkinen Nieminen Mäkelä Hämäläinen Laine Heikkinen Koskinen Järvinen Smith-Jones");
    return list;
}

const QStringList& places()
{
    // Split at a bar, since some places contain spaces. Positions are stored in a qint8, which
    // limits the list to 128 entries.
    static const QStringList list = QString::fromUtf8(
                                        "London|Manchester|Dublin|Edinburgh|Boston|New York|Chicago|Philadelphia|Toronto|Montréal|"
                                        "Hamburg|München|Köln|Zürich|Wien|Göteborg|Malmö|København|Århus|Oslo|Tromsø|Reykjavík|Helsinki|"
                                        "Kraków|Łódź|Gdańsk|Praha|Brno|Plzeň|Budapest|Debrecen|Paris|Besançon|Lyon|Genève|Madrid|"
                                        "A Coruña|Sevilla|Lisboa|São Paulo|Roma|Napoli|İstanbul|İzmir|Москва|Санкт-Петербург|Αθήνα|Chester")
                                        .split(QLatin1Char('|'));
    return list;
}

const QStringList& remarks()
{
    // Some hold line breaks, so multi-line text is part of the test data. The position is stored
    // in a qint8 here too.
    static const QStringList list = {
        QStringLiteral("Emigrated with the whole family."),
        QStringLiteral("Farmer; kept the old mill going until it burned down."),
        QString::fromUtf8("Letters kept in the family Bible.\nSee also the parish register of Århus."),
        QStringLiteral("Served in the navy.\nLater a harbour pilot.\nThree medals."),
        QString::fromUtf8("Name also written Müller in older papers."),
        QStringLiteral("Photograph dated 1912 on the back."),
    };
    return list;
}

NameMaker::NameMaker()
{
    // Both sexes are checked together: a man and a woman can share a surname, so a given name in
    // both lists could produce the same full name twice. A failure throws before any name is made.
    requireDistinct({&givenNames(Male), &givenNames(Female)}, "given names");
    requireDistinct({&surnames()}, "surnames");
    used_[Male].assign(static_cast<size_t>(surnames().size()), 0);
    used_[Female].assign(static_cast<size_t>(surnames().size()), 0);
}

// Returns the next unused name for this sex and surname as UTF-8. surname must be a valid position
// in surnames().
QByteArray NameMaker::next(Sex sex, int surname)
{
    const QStringList& given = givenNames(sex);
    const qint64 g = given.size();
    qint64 k = used_[sex][static_cast<size_t>(surname)]++;
    // Tier t holds the names with t given names; g^t of them.
    int words = 1;
    qint64 tierSize = g;
    // With 62 given names, k = 61 is the last name with one of them; k = 62 becomes 0 in the next
    // tier, which holds 62 * 62 = 3844.
    while (k >= tierSize) {
        k -= tierSize;
        ++words;
        tierSize *= g;
    }
    // A fixed step coprime to the tier size spreads the names over the list, so brothers
    // do not all start with the same letter; the offset differs between families.
    const qint64 step = 7919;
    const qint64 offset = (static_cast<qint64>(surname) * 131 + sex * 17) % tierSize;
    qint64 code = (k * step + offset) % tierSize;
    QString name;
    // Reads code as a number in base g, lowest digit first, one given name per digit: with g = 62,
    // code 100 in the second tier gives entries 38 and 1. Different codes therefore give different
    // names.
    for (int w = 0; w < words; ++w) {
        name += given[static_cast<qsizetype>(code % g)];
        name += QLatin1Char(' ');
        code /= g;
    }
    name += surnames()[surname];
    return name.toUtf8();
}

} // namespace familynames
