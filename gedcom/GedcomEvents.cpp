/*
 * Turns GEDCOM events and their dates into English text. The two label functions translate a tag
 * into words of the kind describeEvent takes as its label. describeEvent then goes through the
 * event's direct children and sorts them into the label, the parts, the notes or the tally of
 * unshown tags, with dateText wording each date. Nothing is kept between calls but the constant
 * label tables; the tally is the caller's map and is only ever added to.
 */
#include "gedcom/GedcomEvents.h"

#include <QHash>
#include <QMap>

namespace gedcom {

QString individualEventLabel(const QString& tag)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("BIRT"), QStringLiteral("Birth")},
        {QStringLiteral("DEAT"), QStringLiteral("Death")},
        {QStringLiteral("CHR"), QStringLiteral("Christening")},
        {QStringLiteral("BAPM"), QStringLiteral("Baptism")},
        {QStringLiteral("BURI"), QStringLiteral("Burial")},
        {QStringLiteral("CREM"), QStringLiteral("Cremation")},
        {QStringLiteral("ADOP"), QStringLiteral("Adoption")},
        {QStringLiteral("BARM"), QStringLiteral("Bar mitzvah")},
        {QStringLiteral("BASM"), QStringLiteral("Bat mitzvah")},
        {QStringLiteral("BLES"), QStringLiteral("Blessing")},
        {QStringLiteral("CHRA"), QStringLiteral("Adult christening")},
        {QStringLiteral("CONF"), QStringLiteral("Confirmation")},
        {QStringLiteral("FCOM"), QStringLiteral("First communion")},
        {QStringLiteral("ORDN"), QStringLiteral("Ordination")},
        {QStringLiteral("NATU"), QStringLiteral("Naturalization")},
        {QStringLiteral("EMIG"), QStringLiteral("Emigration")},
        {QStringLiteral("IMMI"), QStringLiteral("Immigration")},
        {QStringLiteral("CENS"), QStringLiteral("Census")},
        {QStringLiteral("PROB"), QStringLiteral("Probate")},
        {QStringLiteral("WILL"), QStringLiteral("Will")},
        {QStringLiteral("GRAD"), QStringLiteral("Graduation")},
        {QStringLiteral("RETI"), QStringLiteral("Retirement")},
        {QStringLiteral("EVEN"), QStringLiteral("Event")},
        {QStringLiteral("CAST"), QStringLiteral("Caste")},
        {QStringLiteral("DSCR"), QStringLiteral("Description")},
        {QStringLiteral("EDUC"), QStringLiteral("Education")},
        {QStringLiteral("IDNO"), QStringLiteral("Identification number")},
        {QStringLiteral("NATI"), QStringLiteral("Nationality")},
        {QStringLiteral("NCHI"), QStringLiteral("Number of children")},
        {QStringLiteral("NMR"), QStringLiteral("Number of marriages")},
        {QStringLiteral("OCCU"), QStringLiteral("Occupation")},
        {QStringLiteral("PROP"), QStringLiteral("Property")},
        {QStringLiteral("RELI"), QStringLiteral("Religion")},
        {QStringLiteral("RESI"), QStringLiteral("Residence")},
        {QStringLiteral("SSN"), QStringLiteral("Social security number")},
        {QStringLiteral("TITL"), QStringLiteral("Title")},
        {QStringLiteral("FACT"), QStringLiteral("Fact")},
    };
    // A tag that is not in the table gives a null string, which is how a caller can tell that it
    // is no known event. The lookup is exact, so "birt" is not found.
    return labels.value(tag);
}

// Some tags stand in both tables, and EVEN and FACT read differently here ("Family event", not
// "Event"), so the table has to be chosen by the kind of record the event belongs to, not by the
// tag.
QString familyEventLabel(const QString& tag)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("MARR"), QStringLiteral("Marriage")},
        {QStringLiteral("DIV"), QStringLiteral("Divorce")},
        {QStringLiteral("ANUL"), QStringLiteral("Annulment")},
        {QStringLiteral("DIVF"), QStringLiteral("Divorce filed")},
        {QStringLiteral("ENGA"), QStringLiteral("Engagement")},
        {QStringLiteral("MARB"), QStringLiteral("Marriage banns")},
        {QStringLiteral("MARC"), QStringLiteral("Marriage contract")},
        {QStringLiteral("MARL"), QStringLiteral("Marriage licence")},
        {QStringLiteral("MARS"), QStringLiteral("Marriage settlement")},
        {QStringLiteral("EVEN"), QStringLiteral("Family event")},
        {QStringLiteral("RESI"), QStringLiteral("Residence")},
        {QStringLiteral("CENS"), QStringLiteral("Census")},
        {QStringLiteral("NCHI"), QStringLiteral("Number of children")},
        {QStringLiteral("FACT"), QStringLiteral("Family fact")},
    };
    return labels.value(tag);
}

QString dateText(const GedcomNode& date)
{
    QString t = date.value.trimmed();
    const QString time = date.childValue(QLatin1StringView("TIME")).trimmed();
    if (!time.isEmpty())
        t += QStringLiteral(" at ") + time;
    const QString phrase = date.childValue(QLatin1StringView("PHRASE")).trimmed();
    // The value "15 JUN 1950" with the time "10:30" and the phrase "at dawn" gives "15 JUN 1950 at
    // 10:30 (at dawn)"; with neither value nor time the phrase stands alone as "(at dawn)".
    if (!phrase.isEmpty())
        t = t.isEmpty() ? QStringLiteral("(%1)").arg(phrase) : QStringLiteral("%1 (%2)").arg(t, phrase);
    return t;
}

EventText describeEvent(const QString& label, const GedcomNode& event, bool withDate, bool withPlace,
                        QMap<QString, int>& unshown)
{
    EventText e;
    e.label = label;
    QStringList parts;
    // A bare "Y" only asserts that the event took place, which the label already says, so it does
    // not become a part.
    const QString payload = event.value.trimmed();
    if (!payload.isEmpty() && payload != QLatin1String("Y"))
        parts << payload;
    // The parts keep the order of the children in the file, after the payload. A repeated child
    // adds a part each time, and a second TYPE adds a second bracket to the label.
    for (const GedcomNode& c : event.children) {
        const QString v = c.value.trimmed();
        if (c.tag == QLatin1String("TYPE")) {
            if (!v.isEmpty())
                e.label += QStringLiteral(" (%1)").arg(v);
        } else if (c.tag == QLatin1String("DATE")) {
            // A date the caller does not want here is dropped without being counted as unshown;
            // the same holds for the place below.
            const QString d = dateText(c);
            if (withDate && !d.isEmpty())
                parts << d;
        } else if (c.tag == QLatin1String("PLAC")) {
            if (withPlace && !v.isEmpty())
                parts << v;
            // What hangs under the place is counted by its own tag even when the place itself is
            // left out, since none of it reaches the text.
            for (const GedcomNode& pc : c.children)
                ++unshown[pc.tag];
        } else if (c.tag == QLatin1String("AGE") || c.tag == QLatin1String("HUSB") || c.tag == QLatin1String("WIFE")) {
            // AGE carries the age as its own value, while HUSB and WIFE hold it in an AGE child:
            // HUSB with AGE 32 becomes "husband's age 32". Without an age they add nothing.
            QString age = c.tag == QLatin1String("AGE") ? v : c.childValue(QLatin1StringView("AGE")).trimmed();
            if (!age.isEmpty())
                parts << (c.tag == QLatin1String("AGE") ? QStringLiteral("age %1").arg(age)
                                                        : QStringLiteral("%1 age %2")
                                                              .arg(c.tag == QLatin1String("HUSB") ? QStringLiteral("husband's")
                                                                                                  : QStringLiteral("wife's"),
                                                                   age));
        } else if (c.tag == QLatin1String("CAUS")) {
            if (!v.isEmpty())
                parts << QStringLiteral("cause: %1").arg(v);
        } else if (c.tag == QLatin1String("AGNC")) {
            if (!v.isEmpty())
                parts << QStringLiteral("agency: %1").arg(v);
        } else if (c.tag == QLatin1String("NOTE") || c.tag == QLatin1String("SNOTE")) {
            // Notes go in untrimmed, and even when empty, because they are kept apart from the
            // one-line parts.
            e.notes << c.value;
        } else {
            // A tag met for the first time starts from zero. Only the child itself is counted, not
            // what lies beneath it.
            ++unshown[c.tag];
        }
    }
    // A birth with the payload "Y", the date "15 JUN 1950" and the place "Leeds", both wanted,
    // gives "15 JUN 1950, Leeds". With the "Y" alone this is empty and only the label tells of the
    // event.
    e.parts = parts.join(QStringLiteral(", "));
    return e;
}

} // namespace gedcom
