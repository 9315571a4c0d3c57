/*
 * Parses a report template, a text of [Report], [Page] and [Field] sections with Key = Value
 * lines, and gives the text each field shows for a record. read() loads the file and hands it to
 * parse(), which walks the lines with the current section deciding which keys are allowed; each
 * [Field] line adds a field and the keys after it fill that last one. A mistake it finds throws
 * ReportError, so a caller never gets a half-read template. TemplateField::text() works from the
 * record and the date it is given and changes nothing.
 */
#include "reports/engine/ReportTemplate.h"

#include "db/DateTest.h"
#include "db/Schema.h"
#include "reports/engine/FormulaLexer.h"
#include "reports/engine/ReportError.h"

#include <QFile>
#include <QLocale>

namespace {

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString dateText(const QVariant& v, const QString& format)
{
    if (v.isNull())
        return QString();
    // The C locale keeps month names English whatever the user's language: with "d MMM yyyy",
    // 1948-03-09 reads 9 Mar 1948.
    if (const auto d = datetest::fromValue(v))
        return QLocale::c().toString(*d, format);
    return textOf(v); // something that is no date is shown as it is stored
}

// Collects the names in `count` neighbouring columns from `first` on. A blank slot is skipped but
// a Null one stops the search: Ann, blank, Tom, Null, Eva gives Ann and Tom.
QStringList group(const ReportRecord& r, int first, int count)
{
    QStringList out;
    for (int k = 0; k < count; ++k) {
        const QString name = textOf(r[static_cast<size_t>(first + k)]);
        if (r[static_cast<size_t>(first + k)].isNull())
            break; // the first Null slot ends a relation group
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

} // namespace

QString TemplateField::text(const ReportRecord& r, const QDate& today) const
{
    switch (source) {
    case Source::Column:
        return schema::isDateColumn(column) ? dateText(r[static_cast<size_t>(column)], dateFormat)
                                            : textOf(r[static_cast<size_t>(column)]);
    case Source::Children: return group(r, schema::childColumn(1), schema::MaxChildren).join(QStringLiteral(", "));
    case Source::Siblings: return group(r, schema::siblingColumn(1), schema::MaxSiblings).join(QStringLiteral(", "));
    case Source::Spouses: {
        QStringList out;
        // Slot k holds the name and both marriage dates, so one k must index all three; a blank
        // name drops its dates as well.
        for (int k = 1; k <= schema::MaxSpouses; ++k) {
            const QVariant& v = r[static_cast<size_t>(schema::spouseColumn(k))];
            if (v.isNull())
                break;
            const QString name = textOf(v);
            if (name.isEmpty())
                continue;
            const QString from = dateText(r[static_cast<size_t>(schema::marriageStartColumn(k))], dateFormat);
            const QString to = dateText(r[static_cast<size_t>(schema::marriageEndColumn(k))], dateFormat);
            // With the format "yyyy" this gives "Ann (1948 - 1960)", "Ann (from 1948)" or "Ann
            // (until 1960)". The texts go into one arg() call, so a "%2" inside a name is not
            // taken for a place marker.
            if (!from.isEmpty() && !to.isEmpty())
                out << QStringLiteral("%1 (%2 - %3)").arg(name, from, to);
            else if (!from.isEmpty())
                out << QStringLiteral("%1 (from %2)").arg(name, from);
            else if (!to.isEmpty())
                out << QStringLiteral("%1 (until %2)").arg(name, to);
            else
                out << name;
        }
        return out.join(QStringLiteral("; "));
    }
    case Source::AgeThisYear: {
        // The age the person reaches in this year's birthday; nothing for the dead.
        const auto born = datetest::fromValue(r[schema::BirthDay]);
        // Only a death day that reads as a date counts as dead here; without a readable birth day
        // there is no age to give.
        if (!born || datetest::fromValue(r[schema::DeathDay]))
            return QString();
        // Years alone are subtracted: born in December 1948 gives 76 throughout 2024. A birth this
        // year gives 0, one in a later year no text.
        const int age = today.year() - born->year();
        return age >= 0 ? QString::number(age) : QString();
    }
    }
    return QString();
}

const QStringList& ReportTemplate::pageSizes()
{
    // parse() picks by index from this list, so "a4" in a template is stored as "A4".
    static const QStringList s{QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"),
                               QStringLiteral("Legal")};
    return s;
}

ReportTemplate ReportTemplate::read(const QString& path, const QString& name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ReportError(QStringLiteral("Cannot read the report template \"%1\": %2").arg(name, f.errorString()));
    ReportTemplate t = parse(QString::fromUtf8(f.readAll()), name);
    t.fileName = path;
    return t;
}

ReportTemplate ReportTemplate::parse(const QString& text, const QString& name)
{
    ReportTemplate t;
    QString section;
    bool sawReport = false;
    int lineNo = 0;
    // Always throws, with the number of the line being read, since lineNo is captured by
    // reference. Code after a call to it is never reached.
    auto fail = [&](const QString& m) {
        throw ReportError(QStringLiteral("The report template \"%1\", line %2: %3").arg(name).arg(lineNo).arg(m));
    };
    // Returns the index of the matching choice, ignoring case. Callers turn that index into an
    // enum value or a flag, so the order of each choice list matters.
    auto oneOf = [&](const QString& v, const QStringList& choices, const QString& key) {
        for (int i = 0; i < choices.size(); ++i)
            if (v.compare(choices[i], Qt::CaseInsensitive) == 0)
                return i;
        fail(QStringLiteral("%1 must be one of %2, not \"%3\".").arg(key, choices.join(QStringLiteral(", ")), v));
        return -1;
    };
    auto number = [&](const QString& v, const QString& key, double lo, double hi) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || d < lo || d > hi)
            fail(QStringLiteral("%1 must be a number from %2 to %3, not \"%4\".").arg(key).arg(lo).arg(hi).arg(v));
        return d;
    };

    // The split keeps empty lines, so lineNo matches what an editor shows.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        // Only a whole line can be a comment; a # after a value belongs to the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                fail(QStringLiteral("a section name must end with \"]\"."));
            // Lower-cased for the comparisons below, so [ Field ] and [FIELD] both open a field.
            // Repeating [Report] or [Page] goes on filling the same template, and the later value
            // of a key wins.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            if (section == QLatin1String("field"))
                t.fields << TemplateField();
            else if (section == QLatin1String("report"))
                sawReport = true;
            else if (section != QLatin1String("page"))
                fail(QStringLiteral("there is no section [%1].").arg(line.mid(1, line.size() - 2).trimmed()));
            continue;
        }
        // The first equals sign splits the line, so Title = A = B sets the title to "A = B".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            fail(QStringLiteral("a line must read Key = Value."));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        const QString keyName = line.left(eq).trimmed();
        auto unknown = [&] { fail(QStringLiteral("[%1] has no setting %2.").arg(section, keyName)); };

        if (section == QLatin1String("report")) {
            if (key == QLatin1String("title"))
                t.title = value;
            else if (key == QLatin1String("layout"))
                t.layout = oneOf(value, {QStringLiteral("Blocks"), QStringLiteral("Table")}, keyName) == 0 ? Layout::Blocks
                                                                                                           : Layout::Table;
            else if (key == QLatin1String("order")) {
                try {
                    t.order = ParseSortList(value, QStringLiteral("the order"));
                } catch (const ReportError& e) {
                    fail(e.text());
                }
            } else
                unknown();
        } else if (section == QLatin1String("page")) {
            if (key == QLatin1String("size"))
                t.pageSize = pageSizes()[oneOf(value, pageSizes(), keyName)];
            else if (key == QLatin1String("orientation"))
                t.landscape = oneOf(value, {QStringLiteral("Portrait"), QStringLiteral("Landscape")}, keyName) == 1;
            else if (key == QLatin1String("margins"))
                t.marginMm = number(value, keyName, 0, 50);
            else if (key == QLatin1String("font"))
                t.font = value;
            else if (key == QLatin1String("fontsize"))
                t.fontSize = number(value, keyName, 4, 36);
            else if (key == QLatin1String("titlesize"))
                t.titleSize = number(value, keyName, 4, 72);
            else if (key == QLatin1String("labelwidth"))
                t.labelWidthMm = number(value, keyName, 0, 150);
            else if (key == QLatin1String("footer"))
                t.footer = value;
            else if (key == QLatin1String("empty"))
                t.emptyText = value;
            else
                unknown();
        } else if (section == QLatin1String("field")) {
            // There is always a last field here, because section becomes "field" only together
            // with an append. Use the reference for this line alone, as a later append may move
            // the list's elements.
            TemplateField& f = t.fields.last();
            if (key == QLatin1String("label"))
                f.label = value;
            else if (key == QLatin1String("value")) {
                if (value.startsWith(QLatin1Char('{'))) {
                    try {
                        // A lone reference makes exactly two tokens with the field first; anything
                        // longer, such as a comparison, is refused.
                        const QList<FormulaToken> tok = TokenizeFormula(value, QStringLiteral("the value"));
                        if (tok.size() != 2 || tok[0].kind != FormulaToken::Field)
                            fail(QStringLiteral("Value must be one field reference such as {Individual.Name}."));
                        f.column = FieldColumn(tok[0], QStringLiteral("the value"));
                    } catch (const ReportError& e) {
                        fail(e.text());
                    }
                    f.source = TemplateField::Source::Column;
                } else {
                    const int i = oneOf(value, {QStringLiteral("Spouses"), QStringLiteral("Children"), QStringLiteral("Siblings"), QStringLiteral("AgeThisYear")},
                                        keyName);
                    // Entries stand in the order of the choices above: "Children" is index 1 and
                    // picks Source::Children. A new source must go into both lists at the same
                    // position.
                    f.source = std::array{TemplateField::Source::Spouses, TemplateField::Source::Children,
                                          TemplateField::Source::Siblings, TemplateField::Source::AgeThisYear}[static_cast<size_t>(i)];
                }
            } else if (key == QLatin1String("format")) {
                // An empty format would make dates print as nothing.
                if (value.isEmpty())
                    fail(QStringLiteral("Format must not be empty."));
                f.dateFormat = value;
            } else if (key == QLatin1String("place"))
                f.place = std::array{TemplateField::Place::Full, TemplateField::Place::Left, TemplateField::Place::Right}
                    [static_cast<size_t>(oneOf(value, {QStringLiteral("Full"), QStringLiteral("Left"), QStringLiteral("Right")}, keyName))];
            else if (key == QLatin1String("width"))
                f.widthPercent = number(value, keyName, 1, 100);
            else if (key == QLatin1String("align"))
                f.align = std::array{TemplateField::Align::Left, TemplateField::Align::Right, TemplateField::Align::Center}
                    [static_cast<size_t>(oneOf(value, {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")}, keyName))];
            else if (key == QLatin1String("style"))
                f.style = std::array{TemplateField::Style::Normal, TemplateField::Style::Bold, TemplateField::Style::Heading}
                    [static_cast<size_t>(oneOf(value, {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Heading")}, keyName))];
            else if (key == QLatin1String("hideempty"))
                f.hideEmpty = oneOf(value, {QStringLiteral("No"), QStringLiteral("Yes")}, keyName) == 1;
            else
                unknown();
        } else {
            // Reached only while section is still empty, since an unknown section name has already
            // thrown.
            fail(QStringLiteral("a setting must follow a section line such as [Report]."));
        }
    }
    lineNo = 0;
    if (!sawReport)
        throw ReportError(QStringLiteral("The report template \"%1\" is no report template: it has no [Report] section.").arg(name));
    // A field without a Value shows as a Column source with its column below zero; Spouses and the
    // other computed sources need no column. The message counts fields from 1 in file order.
    for (int i = 0; i < t.fields.size(); ++i)
        if (t.fields[i].source == TemplateField::Source::Column && t.fields[i].column < 0)
            throw ReportError(QStringLiteral("The report template \"%1\": field %2 has no Value.").arg(name).arg(i + 1));
    if (t.fields.isEmpty())
        throw ReportError(QStringLiteral("The report template \"%1\" shows no field: it has no [Field] section.").arg(name));
    return t;
}
