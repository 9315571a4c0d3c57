/*
 * Checks GEDCOM bytes in several passes and collects a message for each broken rule instead of
 * stopping at the first. The first pass parses the lines, using a stack of open ancestors to give
 * each its parent. The later ones work on the parsed list: kinds of name, record identifiers,
 * pointers and last the header. Identifiers are gathered completely before pointers are followed,
 * because a pointer may come before its record. The v7 flag chooses between the 7.0 rules and
 * those of 5.5.1.
 */
#pragma once
// An independent check of the GEDCOM structure rules our exports rely on: levels,
// cross-references that resolve (and point both ways), line lengths and CONC in 5.5.1,
// "@" escapes, and the parts of the header each version requires. Returns the problems
// found, empty for a valid file.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace checker {

// The number is the one-based place in the input, used in messages. It can differ from the index
// in the parsed list by more than one, since malformed lines are left out there. xref is held
// without its @ signs.
struct Line {
    int level;
    QString xref, tag, value;
    int number;
    int parent; // index of the line it belongs to, -1 for records
};

inline QStringList checkGedcom(const QByteArray& bytes, bool v7)
{
    QStringList problems;
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.mid(3);
    else if (v7)
        problems << QStringLiteral("7.0 file without the UTF-8 byte order mark");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when the result becomes a QString, so this conversion has to
    // come before hasError().
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        problems << QStringLiteral("not valid UTF-8");

    // A level has no leading zeros. "0 @I1@ INDI" gives level 0, xref I1 and tag INDI; "1 CONT"
    // matches as well and leaves the value empty.
    static const QRegularExpression lineRe(QStringLiteral("^(0|[1-9][0-9]*) (?:@([A-Za-z0-9_]+)@ )?([A-Za-z0-9_]+)(?: (.*))?$"));
    static const QRegularExpression pointerRe(QStringLiteral("^@([A-Za-z0-9_]+)@$"));
    QList<Line> lines;
    // Indices into lines of the ancestors still open, outermost first.
    QList<int> stack;
    const QList<QByteArray> raw = body.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray r = raw[i];
        if (r.endsWith('\r'))
            r.chop(1);
        // A line end at the close of the file leaves one empty piece after split(), which isn't a
        // line. An empty line anywhere else is reported as malformed.
        if (i == raw.size() - 1 && r.isEmpty())
            break;
        const int number = static_cast<int>(i) + 1;
        // Counted in bytes, not characters, and without the line end.
        if (!v7 && r.size() > 255)
            problems << QStringLiteral("line %1 is %2 bytes long").arg(number).arg(r.size());
        const auto m = lineRe.match(QString::fromUtf8(r));
        if (!m.hasMatch()) {
            problems << QStringLiteral("line %1 is malformed: %2").arg(number).arg(QString::fromUtf8(r.left(60)));
            // The stack stays as it was, so lines below a malformed one are attached to the
            // ancestors open before it and may be reported for skipping a level.
            continue;
        }
        Line l{m.captured(1).toInt(), m.captured(2), m.captured(3), m.captured(4), number, -1};
        if (l.level > stack.size())
            problems << QStringLiteral("line %1 skips a level").arg(number);
        // After 0 HEAD, 1 GEDC and 2 VERS the stack holds three entries; a following 1 CHAR cuts
        // it to one, which makes HEAD its parent.
        while (stack.size() > l.level)
            stack.removeLast();
        l.parent = stack.isEmpty() ? -1 : stack.last();
        if (l.level > 0 && !l.xref.isEmpty())
            problems << QStringLiteral("line %1 has a cross-reference below level 0").arg(number);
        // Continuation lines lie side by side under the line they continue, so one placed below
        // another CONC or CONT is wrong too.
        if (l.tag == QLatin1String("CONC") || l.tag == QLatin1String("CONT")) {
            if (l.parent < 0 || lines[l.parent].tag == QLatin1String("CONC") || lines[l.parent].tag == QLatin1String("CONT"))
                problems << QStringLiteral("line %1: %2 continues nothing").arg(number).arg(l.tag);
            if (v7 && l.tag == QLatin1String("CONC"))
                problems << QStringLiteral("line %1: CONC does not exist in 7.0").arg(number);
        }
        // Escapes: a text value never holds a lone "@" in 5.5.1, nor starts with one in 7.0.
        if (!pointerRe.match(l.value).hasMatch() && l.value.contains(QLatin1Char('@'))) {
            // A value that is just one @word@ doesn't get here: it counts as a pointer and has to
            // resolve in the pointer pass.
            QString rest = l.value;
            if (!v7) {
                // With the doubled signs taken out, one that is left was not escaped: "a@@b"
                // passes, "a@@@b" does not.
                rest.remove(QLatin1String("@@"));
                if (rest.contains(QLatin1Char('@')))
                    problems << QStringLiteral("line %1 has an unescaped @").arg(number);
            } else if (rest.startsWith(QLatin1Char('@')) && !rest.startsWith(QLatin1String("@@"))) {
                problems << QStringLiteral("line %1 starts with an unescaped @").arg(number);
            }
        }
        // 5.5.1 sets sizes for a few values that other readers may hold to.
        if (!v7 && l.tag == QLatin1String("REFN") && (l.value.isEmpty() || l.value.size() > 20))
            problems << QStringLiteral("line %1: a REFN of %2 characters (5.5.1 allows 1 to 20)").arg(number).arg(l.value.size());
        // Must come before the append to lines, while the size is still the index this line is
        // about to get.
        stack.append(static_cast<int>(lines.size()));
        lines.append(l);
    }
    if (lines.isEmpty() || lines.first().level != 0 || lines.first().tag != QLatin1String("HEAD"))
        problems << QStringLiteral("the file does not begin with 0 HEAD");
    if (lines.isEmpty() || lines.last().level != 0 || lines.last().tag != QLatin1String("TRLR"))
        problems << QStringLiteral("the file does not end with 0 TRLR");

    // 7.0 gives the kinds of name as words of its own.
    static const QStringList nameTypes{QStringLiteral("AKA"), QStringLiteral("BIRTH"), QStringLiteral("IMMIGRANT"), QStringLiteral("MAIDEN"),
                                       QStringLiteral("MARRIED"), QStringLiteral("PROFESSIONAL"), QStringLiteral("OTHER")};
    for (const Line& l : lines)
        if (v7 && l.tag == QLatin1String("TYPE") && l.parent >= 0 && lines[l.parent].tag == QLatin1String("NAME") && !nameTypes.contains(l.value))
            problems << QStringLiteral("line %1: NAME.TYPE %2 is none of 7.0's kinds of name").arg(l.number).arg(l.value);

    // Records, their types, and the pointers between them.
    QHash<QString, QString> typeOf;
    for (const Line& l : lines)
        if (l.level == 0 && !l.xref.isEmpty()) {
            if (typeOf.contains(l.xref))
                problems << QStringLiteral("@%1@ is defined twice").arg(l.xref);
            // For a repeated identifier the last record's type replaces the earlier one.
            typeOf.insert(l.xref, l.tag);
        }
    auto recordOf = [&](int i) {
        // A parent's index is lower than its child's, so the climb always ends at a record line.
        while (lines[i].parent >= 0)
            i = lines[i].parent;
        return i;
    };
    // Entries read person|family whichever side they come from: FAMS in I1 pointing to F1 and HUSB
    // in F1 pointing to I1 both give I1|F1. The set differences below then leave the links
    // recorded on one side only.
    QSet<QString> famsLinks, partnerLinks, famcLinks, childLinks;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const auto p = pointerRe.match(l.value);
        if (!p.hasMatch())
            continue;
        const QString target = p.captured(1);
        // VOID is 7.0's pointer to nothing, so no record has to define it.
        if (v7 && target == QLatin1String("VOID"))
            continue;
        if (!typeOf.contains(target)) {
            problems << QStringLiteral("line %1 points to @%2@, which does not exist").arg(l.number).arg(target);
            continue;
        }
        const Line& rec = lines[recordOf(i)];
        const QString t = typeOf.value(target);
        // Deeper pointers only have to resolve; the family links checked below stand directly
        // under their record.
        if (l.level != 1)
            continue;
        // A wrong target is reported but the link is still recorded, so one bad pointer can also
        // turn up as a missing back link.
        auto expect = [&](const char* type) {
            if (t != QLatin1String(type))
                problems << QStringLiteral("line %1: %2 points to a %3 record").arg(l.number).arg(l.tag, t);
        };
        if (rec.tag == QLatin1String("INDI") && l.tag == QLatin1String("FAMS")) {
            expect("FAM");
            famsLinks.insert(rec.xref + QLatin1Char('|') + target);
        } else if (rec.tag == QLatin1String("INDI") && l.tag == QLatin1String("FAMC")) {
            expect("FAM");
            famcLinks.insert(rec.xref + QLatin1Char('|') + target);
        } else if (rec.tag == QLatin1String("FAM") && (l.tag == QLatin1String("HUSB") || l.tag == QLatin1String("WIFE"))) {
            expect("INDI");
            partnerLinks.insert(target + QLatin1Char('|') + rec.xref);
        } else if (rec.tag == QLatin1String("FAM") && l.tag == QLatin1String("CHIL")) {
            expect("INDI");
            childLinks.insert(target + QLatin1Char('|') + rec.xref);
        }
    }
    // QSet has no fixed order, so messages within each of these four loops may change places
    // between runs.
    for (const QString& s : famsLinks - partnerLinks)
        problems << QStringLiteral("FAMS without HUSB/WIFE back: %1").arg(s);
    for (const QString& s : partnerLinks - famsLinks)
        problems << QStringLiteral("HUSB/WIFE without FAMS back: %1").arg(s);
    for (const QString& s : famcLinks - childLinks)
        problems << QStringLiteral("FAMC without CHIL back: %1").arg(s);
    for (const QString& s : childLinks - famcLinks)
        problems << QStringLiteral("CHIL without FAMC back: %1").arg(s);

    // The header each version requires.
    auto childOf = [&](int parent, const char* tag) -> int {
        // The search ends at the first line no deeper than the parent. Comparing the parent index
        // keeps out grandchildren, so a VERS under SOUR isn't taken for one directly under HEAD.
        for (int i = parent + 1; i < lines.size() && lines[i].level > lines[parent].level; ++i)
            if (lines[i].parent == parent && lines[i].tag == QLatin1String(tag))
                return i;
        return -1;
    };
    if (!lines.isEmpty() && lines.first().tag == QLatin1String("HEAD")) {
        const int gedc = childOf(0, "GEDC");
        const int vers = gedc >= 0 ? childOf(gedc, "VERS") : -1;
        // A missing GEDC or VERS gives an empty version, which fails the comparison and is
        // reported there.
        const QString version = vers >= 0 ? lines[vers].value : QString();
        if (version != (v7 ? QStringLiteral("7.0") : QStringLiteral("5.5.1")))
            problems << QStringLiteral("HEAD.GEDC.VERS is '%1'").arg(version);
        // Looked up for both versions: 7.0 must not have this line, while 5.5.1 needs it with the
        // value UTF-8.
        const int charLine = childOf(0, "CHAR");
        if (v7) {
            if (charLine >= 0)
                problems << QStringLiteral("7.0 has no HEAD.CHAR");
            QSet<QString> declared;
            // The tag is the part of a TAG value before the first space. Without SCHMA the set
            // stays empty, and each tag beginning with an underscore is reported.
            if (const int schma = childOf(0, "SCHMA"); schma >= 0)
                for (int i = schma + 1; i < lines.size() && lines[i].level > 1; ++i)
                    if (lines[i].tag == QLatin1String("TAG"))
                        declared.insert(lines[i].value.section(QLatin1Char(' '), 0, 0));
            for (const Line& l : lines)
                if (l.tag.startsWith(QLatin1Char('_')) && !declared.contains(l.tag))
                    problems << QStringLiteral("line %1: extension tag %2 is not in HEAD.SCHMA").arg(l.number).arg(l.tag);
        } else {
            if (childOf(0, "SOUR") < 0)
                problems << QStringLiteral("HEAD has no SOUR");
            const int subm = childOf(0, "SUBM");
            if (subm < 0 || typeOf.value(lines[subm].value.mid(1).chopped(1)) != QLatin1String("SUBM"))
                problems << QStringLiteral("HEAD.SUBM does not point to a SUBM record");
            // FORM is looked for under GEDC, so one standing elsewhere in the header doesn't
            // count.
            const int form = gedc >= 0 ? childOf(gedc, "FORM") : -1;
            if (form < 0 || lines[form].value != QLatin1String("LINEAGE-LINKED"))
                problems << QStringLiteral("HEAD.GEDC.FORM is not LINEAGE-LINKED");
            if (charLine < 0 || lines[charLine].value != QLatin1String("UTF-8"))
                problems << QStringLiteral("HEAD.CHAR is not UTF-8");
        }
    }
    return problems;
}

} // namespace checker
