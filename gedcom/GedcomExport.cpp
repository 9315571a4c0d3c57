#include "gedcom/GedcomExport.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "gedcom/ExportPlan.h"
#include "gedcom/GedcomDate.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomName.h"
#include "gedcom/PlaceholderName.h"
#include "platform/core/SameFile.h"
#include "platform/core/WholeFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cstring>

namespace gedcom {
namespace {

constexpr const char* kProgramVersion = "1.1";

QString gedcomSex(const QString& sex, GedcomVersion v)
{
    if (sex.compare(QLatin1String("Male"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("M");
    if (sex.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("F");
    if (sex.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 && v == GedcomVersion::V70)
        return QStringLiteral("X");
    return sex.trimmed().isEmpty() ? QString() : QStringLiteral("U");
}

// formatDate's "15 JUN 1950", straight as bytes.
void writeDay(GedcomWriter& w, int level, const QDate& date)
{
    static constexpr const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    char buf[40];
    char* p = std::to_chars(buf, buf + 8, d).ptr;
    *p++ = ' ';
    std::memcpy(p, months[m - 1], 3);
    p += 3;
    *p++ = ' ';
    p = std::to_chars(p, buf + sizeof buf, y).ptr;
    w.plainUtf8(level, QLatin1StringView("DATE"), QByteArrayView(buf, p - buf));
}

void writeDate(GedcomWriter& w, int level, const DateCell& d, GedcomVersion v)
{
    if (d.date.isValid()) {
        writeDay(w, level, d.date);
    } else if (!d.text.trimmed().isEmpty()) {
        // Text in a date column (from files other programs wrote) stays text: a date phrase.
        if (v == GedcomVersion::V551) {
            w.plain(level, QLatin1StringView("DATE"), QStringLiteral("(%1)").arg(d.text.trimmed()));
        } else {
            w.plain(level, QLatin1StringView("DATE"));
            w.plain(level + 1, QLatin1StringView("PHRASE"), d.text.trimmed());
        }
    }
}

void writeEvent(GedcomWriter& w, QLatin1StringView tag, const DateCell& date, const QString& place, GedcomVersion v)
{
    const bool hasPlace = !QStringView(place).trimmed().isEmpty();
    if (date.isNull() && !hasPlace)
        return;
    w.plain(1, tag);
    writeDate(w, 2, date, v);
    if (hasPlace)
        w.plain(2, QLatin1StringView("PLAC"), place);
}

void writeHeader(GedcomWriter& w, GedcomVersion v, const QString& fileName)
{
    w.record(QByteArray(), QLatin1StringView("HEAD"));
    if (v == GedcomVersion::V70) {
        w.plain(1, QLatin1StringView("GEDC"));
        w.plain(2, QLatin1StringView("VERS"), QStringLiteral("7.0"));
    }
    w.plain(1, QLatin1StringView("SOUR"), QStringLiteral("LINEARY"));
    w.plain(2, QLatin1StringView("VERS"), QLatin1String(kProgramVersion));
    w.plain(2, QLatin1StringView("NAME"), QStringLiteral("Lineary"));
    w.plain(1, QLatin1StringView("DATE"), formatDate(QDate::currentDate()));
    if (v == GedcomVersion::V551) {
        w.pointer(1, QLatin1StringView("SUBM"), QStringLiteral("U1"));
        if (!fileName.isEmpty())
            w.plain(1, QLatin1StringView("FILE"), fileName);
        w.plain(1, QLatin1StringView("GEDC"));
        w.plain(2, QLatin1StringView("VERS"), QStringLiteral("5.5.1"));
        w.plain(2, QLatin1StringView("FORM"), QStringLiteral("LINEAGE-LINKED"));
        w.plain(1, QLatin1StringView("CHAR"), QStringLiteral("UTF-8"));
        w.record(QStringLiteral("U1"), QLatin1StringView("SUBM"));
        w.plain(1, QLatin1StringView("NAME"), QStringLiteral("Lineary user"));
    }
}

DateCell dateCell(const StoredRow& row, int i)
{
    DateCell d;
    const QByteArrayView cell = row.cell(i);
    const char* p = cell.data();
    if (!p)
        return d;
    const int n = static_cast<int>(cell.size());
    // The stored form is ISO "yyyy-mm-dd"; read it by hand from the bytes, as every record
    // has dates.
    auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int k = from; k < from + count; ++k) {
            if (p[k] < '0' || p[k] > '9')
                return false;
            out = out * 10 + (p[k] - '0');
        }
        return true;
    };
    int y = 0, m = 0, dd = 0;
    if (n == 10 && p[4] == '-' && p[7] == '-' && digits(0, 4, y) && digits(5, 2, m) && digits(8, 2, dd)) {
        const QDate iso(y, m, dd);
        if (iso.isValid()) {
            d.date = iso;
            return d;
        }
    }
    const QString text = QString::fromUtf8(p, n);
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        bool yo = false, mo = false, ddo = false;
        const QDate iso(QStringView(text).left(4).toInt(&yo), QStringView(text).mid(5, 2).toInt(&mo), QStringView(text).mid(8, 2).toInt(&ddo));
        if (yo && mo && ddo && iso.isValid()) {
            d.date = iso;
            return d;
        }
    }
    if (auto v = datetest::fromValue(text))
        d.date = *v;
    else
        d.text = text;
    return d;
}

} // namespace

std::optional<GedcomVersion> parseVersion(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("5.5.1"))
        return GedcomVersion::V551;
    if (t == QLatin1String("7.0") || t == QLatin1String("7"))
        return GedcomVersion::V70;
    return std::nullopt;
}

QString versionName(GedcomVersion v) { return v == GedcomVersion::V70 ? QStringLiteral("7.0") : QStringLiteral("5.5.1"); }

QString ExportReport::toText() const
{
    QString t = QStringLiteral("Exported %1 people and %2 families to %3 (GEDCOM %4).\n")
                    .arg(people)
                    .arg(families)
                    .arg(QDir::toNativeSeparators(target), versionName(version));
    if (namesWithoutRecord > 0)
        t += QStringLiteral("%1 relatives are named in the records but have no record of their own; each is written as a "
                            "person with the name only.\n")
                 .arg(namesWithoutRecord);
    return t;
}

std::vector<PersonRow> readFamilyRows(Database& db)
{
    RecordStore& store = db.store();
    QList<int> all;
    for (int i = 0; i < schema::ColumnCount; ++i)
        all << i;
    std::vector<PersonRow> rows;
    rows.reserve(static_cast<size_t>(store.recordCount()));
    // Nearly every record says one of two words; they share one string each.
    static const QString male = QStringLiteral("Male"), female = QStringLiteral("Female");
    store.scan(all, [&](const StoredRow& s) {
        auto text = [&](int i) { return s.text(i); };
        auto sex = [&]() -> QString {
            const QByteArrayView v = s.cell(schema::Sex);
            if (!v.data())
                return QString();
            if (v == QByteArrayView("Male"))
                return male;
            if (v == QByteArrayView("Female"))
                return female;
            return QString::fromUtf8(v);
        };
        PersonRow p;
        p.name = text(schema::Name);
        p.sex = sex();
        p.birthDay = dateCell(s, schema::BirthDay);
        p.bornPlace = text(schema::BornPlace);
        p.deathDay = dateCell(s, schema::DeathDay);
        p.deadPlace = text(schema::DeadPlace);
        p.remark = text(schema::Remark);
        p.father = text(schema::Father);
        p.mother = text(schema::Mother);
        for (int k = 1; k <= schema::MaxSpouses; ++k) {
            p.spouses[static_cast<size_t>(k - 1)] = text(schema::spouseColumn(k));
            p.marriageStart[static_cast<size_t>(k - 1)] = dateCell(s, schema::marriageStartColumn(k));
            p.marriageEnd[static_cast<size_t>(k - 1)] = dateCell(s, schema::marriageEndColumn(k));
        }
        // A group ends at its first Null slot, as every reader of the file takes it.
        for (int k = 1; k <= schema::MaxChildren; ++k) {
            QString c = text(schema::childColumn(k));
            if (c.isNull())
                break;
            p.children.push_back(std::move(c));
        }
        for (int k = 1; k <= schema::MaxSiblings; ++k) {
            QString c = text(schema::siblingColumn(k));
            if (c.isNull())
                break;
            p.siblings.push_back(std::move(c));
        }
        rows.push_back(std::move(p));
    });
    return rows;
}

QByteArray exportRows(std::vector<PersonRow> rows, GedcomVersion v, const QString& fileName, ExportReport& report,
                      const GedcomProgress& progress)
{
    const ExportPlan plan = planExport(std::move(rows));
    report.version = v;
    report.people = static_cast<int>(plan.people.size());
    report.families = static_cast<int>(plan.families.size());
    report.namesWithoutRecord = plan.namesWithoutRecord;

    GedcomWriter w(v);
    // Room for the whole text at once (a person takes about 180 bytes, a family 90):
    // growing 40 MB step by step copies it several times.
    w.bytes().reserve(static_cast<qsizetype>(plan.people.size() * 240 + plan.families.size() * 120 + 4096));
    writeHeader(w, v, fileName);
    std::vector<QByteArray> personRef(plan.people.size()), familyRef(plan.families.size());
    // A person without a name keeps the reference its placeholder names, so that the import
    // calls it the same again; the numbered references pass over those taken so.
    QSet<QByteArray> kept;
    for (size_t i = 0; i < personRef.size(); ++i) {
        personRef[i] = placeholderRef(plan.people[i].name);
        if (!personRef[i].isEmpty())
            kept.insert(personRef[i]);
    }
    auto numbered = [&](char letter, qulonglong& next) {
        QByteArray ref;
        do
            ref = letter + QByteArray::number(next++);
        while (!kept.isEmpty() && kept.contains(ref));
        return ref;
    };
    qulonglong nextPerson = 1, nextFamily = 1;
    for (QByteArray& ref : personRef)
        if (ref.isEmpty())
            ref = numbered('I', nextPerson);
    for (QByteArray& ref : familyRef)
        ref = numbered('F', nextFamily);
    const size_t total = plan.people.size() + plan.families.size();
    const size_t step = std::max<size_t>(1, total / 50);
    size_t done = 0;
    QString nameBuffer, note;
    auto tick = [&] {
        if (++done % step == 0 && progress && !progress(static_cast<int>(done * 95 / std::max<size_t>(1, total)), QStringLiteral("Writing GEDCOM")))
            throw GedcomError::cancel();
    };
    for (size_t i = 0; i < plan.people.size(); ++i) {
        const PersonRow& p = plan.people[i];
        w.record(personRef[i], QLatin1StringView("INDI"));
        const bool withKey = exportedName(p.name, p.remark, nameBuffer, note);
        if (!p.name.isEmpty() && placeholderRef(p.name).isEmpty())
            w.plain(1, QLatin1StringView("NAME"), QStringView(nameBuffer));
        if (withKey) {
            w.plain(1, QLatin1StringView("REFN"), p.name);
            w.plain(2, QLatin1StringView("TYPE"), QString(KeyReferenceType));
        }
        const QString sex = gedcomSex(p.sex, v);
        if (!sex.isEmpty())
            w.plain(1, QLatin1StringView("SEX"), sex);
        if (v == GedcomVersion::V551 && sex == QLatin1String("U") && p.sex.trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            w.plain(2, QLatin1StringView("_SEX"), QStringLiteral("X")); // 5.5.1 has no X: said where the import looks
        writeEvent(w, QLatin1StringView("BIRT"), p.birthDay, p.bornPlace, v);
        writeEvent(w, QLatin1StringView("DEAT"), p.deathDay, p.deadPlace, v);
        if (!note.isEmpty())
            w.text(1, QLatin1StringView("NOTE"), note);
        for (int f : plan.childOf[i])
            w.pointer(1, QLatin1StringView("FAMC"), familyRef[static_cast<size_t>(f)]);
        for (int f : plan.partnerIn[i])
            w.pointer(1, QLatin1StringView("FAMS"), familyRef[static_cast<size_t>(f)]);
        tick();
    }
    for (size_t f = 0; f < plan.families.size(); ++f) {
        const PlannedFamily& fam = plan.families[f];
        w.record(familyRef[f], QLatin1StringView("FAM"));
        if (fam.husband >= 0)
            w.pointer(1, QLatin1StringView("HUSB"), personRef[static_cast<size_t>(fam.husband)]);
        if (fam.wife >= 0)
            w.pointer(1, QLatin1StringView("WIFE"), personRef[static_cast<size_t>(fam.wife)]);
        for (int c : fam.children)
            w.pointer(1, QLatin1StringView("CHIL"), personRef[static_cast<size_t>(c)]);
        if (fam.couple) {
            if (fam.start.isNull()) {
                w.plain(1, QLatin1StringView("MARR"), QStringLiteral("Y"));
            } else {
                w.plain(1, QLatin1StringView("MARR"));
                writeDate(w, 2, fam.start, v);
            }
            if (!fam.end.isNull()) {
                // The file does not say how a marriage ended; the event says just that it did.
                w.plain(1, QLatin1StringView("EVEN"));
                w.plain(2, QLatin1StringView("TYPE"), QStringLiteral("End of marriage"));
                writeDate(w, 2, fam.end, v);
            }
        }
        tick();
    }
    w.record(QByteArray(), QLatin1StringView("TRLR"));
    return std::move(w.bytes());
}

ExportReport exportGedcomFile(Database& db, const QString& target, GedcomVersion version, bool replaceExisting,
                              const GedcomProgress& progress)
{
    const QFileInfo fi(target);
    const QString shown = QDir::toNativeSeparators(target);
    // Not even --force may put GEDCOM text in place of the family it reads: through a link
    // or under another spelling of its name, that would destroy the family.
    if (SameFile(target, db.path()))
        throw GedcomError(QStringLiteral("'%1' is the family file itself; choose another name for the GEDCOM file.").arg(shown));
    if (fi.exists() && !replaceExisting)
        throw GedcomError(QStringLiteral("The file '%1' already exists.").arg(shown));
    if (fi.isDir())
        throw GedcomError(QStringLiteral("'%1' is a folder.").arg(shown));
    ExportReport report;
    report.target = target;
    if (progress && !progress(0, QStringLiteral("Reading the family")))
        throw GedcomError::cancel();
    QByteArray bytes = exportRows(readFamilyRows(db), version, fi.fileName(), report, progress);
    if (QString why; !wholefile::replace(target, bytes, why))
        throw GedcomError(QStringLiteral("The file '%1' could not be written: %2.").arg(shown, why));
    if (progress)
        progress(100, QStringLiteral("Done"));
    return report;
}

} // namespace gedcom
