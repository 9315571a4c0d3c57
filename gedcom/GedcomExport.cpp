#include "gedcom/GedcomExport.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/NameLookups.h"
#include "db/RecordStore.h"
#include "db/Schema.h"
#include "gedcom/ExportPlan.h"
#include "gedcom/ExportRelations.h"
#include "gedcom/GedcomDate.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomName.h"
#include "gedcom/PlaceholderName.h"
#include "platform/core/SameFile.h"
#include "platform/core/WholeFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <array>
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

namespace {

// The columns a person's own record gives its INDI (the relations come from the plan).
const QList<int>& personColumns()
{
    static const QList<int> cols{schema::Name, schema::Sex, schema::BirthDay, schema::BornPlace, schema::DeathDay, schema::DeadPlace, schema::Remark};
    return cols;
}

// One record as the export reads it, from a row read with `columns`; `at` gives each
// column's place in the row.
template <typename At>
PersonRow personOf(const StoredRow& s, const At& at, bool withRelations)
{
    auto text = [&](int c) { return s.text(at(c)); };
    // Nearly every record says one of two words; they share one string each.
    static const QString male = QStringLiteral("Male"), female = QStringLiteral("Female");
    auto sex = [&]() -> QString {
        const QByteArrayView v = s.cell(at(schema::Sex));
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
    p.birthDay = dateCellOf(s.cell(at(schema::BirthDay)));
    p.bornPlace = text(schema::BornPlace);
    p.deathDay = dateCellOf(s.cell(at(schema::DeathDay)));
    p.deadPlace = text(schema::DeadPlace);
    p.remark = text(schema::Remark);
    if (!withRelations)
        return p;
    p.father = text(schema::Father);
    p.mother = text(schema::Mother);
    for (int k = 1; k <= schema::MaxSpouses; ++k) {
        p.spouses[static_cast<size_t>(k - 1)] = text(schema::spouseColumn(k));
        p.marriageStart[static_cast<size_t>(k - 1)] = dateCellOf(s.cell(at(schema::marriageStartColumn(k))));
        p.marriageEnd[static_cast<size_t>(k - 1)] = dateCellOf(s.cell(at(schema::marriageEndColumn(k))));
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
    return p;
}

// Writes the GEDCOM text of a plan, a record at a time as the records are handed to it in
// store order, and hands the text on in parts of about a megabyte (or keeps it whole).
class PlanWriter {
public:
    // `placeholders`: the people whose name is a placeholder, with the reference it names.
    PlanWriter(const ExportPlan& plan, const QHash<int, QByteArray>& placeholders, GedcomVersion v, const QString& fileName,
               const GedcomProgress& progress, std::function<void(QByteArray&)> flush)
        : plan_(plan),
          placeholders_(placeholders),
          v_(v),
          w_(v),
          progress_(progress),
          flush_(std::move(flush))
    {
        // A person without a name keeps the reference its placeholder names, so that the import
        // calls it the same again; the numbered references pass over those taken so.
        QSet<QByteArray> kept;
        for (const QByteArray& ref : placeholders)
            kept.insert(ref);
        auto numbered = [&](char letter, quint32& next) {
            quint32 n = 0;
            do
                n = next++;
            while (!kept.isEmpty() && kept.contains(letter + QByteArray::number(n)));
            return n;
        };
        quint32 nextPerson = 1, nextFamily = 1;
        personNumber_.resize(static_cast<size_t>(plan.people()));
        for (size_t i = 0; i < personNumber_.size(); ++i)
            personNumber_[i] = placeholders.contains(static_cast<int>(i)) ? 0 : numbered('I', nextPerson);
        familyNumber_.resize(plan.families.size());
        for (quint32& n : familyNumber_)
            n = numbered('F', nextFamily);
        total_ = static_cast<size_t>(plan.people()) + plan.families.size();
        step_ = std::max<size_t>(1, total_ / 50);
        if (!flush_)
            // Room for the whole text at once (a person takes about 180 bytes, a family 90):
            // growing 40 MB step by step copies it several times.
            w_.bytes().reserve(static_cast<qsizetype>(static_cast<size_t>(plan.people()) * 240 + plan.families.size() * 120 + 4096));
        writeHeader(w_, v, fileName);
    }

    // The next person, in the plan's order: the records, then the bare people.
    void person(const PersonRow& p)
    {
        const size_t i = next_++;
        w_.record(personRef(static_cast<int>(i)), QLatin1StringView("INDI"));
        const bool withKey = exportedName(p.name, p.remark, nameBuffer_, note_);
        if (!p.name.isEmpty() && placeholderRef(p.name).isEmpty()) {
            w_.plain(1, QLatin1StringView("NAME"), QStringView(nameBuffer_));
            // The line stays in the note, as a further name's does.
            if (note_.contains(NameTypeLabel))
                writeNameType(nameTypeIn(note_));
            // The further names stay in the note too: the import finds its line there and
            // adds it again at none, so the remarks keep their order through a cycle.
            if (note_.contains(FurtherNameLabel))
                for (const FurtherName& further : furtherNamesIn(note_))
                    writeFurtherName(further);
        }
        if (withKey) {
            const QStringView key = v_ == GedcomVersion::V551 ? nameMark(p.name, nameFromValue(nameBuffer_)) : QStringView(p.name);
            w_.plain(1, QLatin1StringView("REFN"), key);
            w_.plain(2, QLatin1StringView("TYPE"), QString(KeyReferenceType));
        }
        const QString sex = gedcomSex(p.sex, v_);
        if (!sex.isEmpty())
            w_.plain(1, QLatin1StringView("SEX"), sex);
        if (v_ == GedcomVersion::V551 && sex == QLatin1String("U") && p.sex.trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            w_.plain(2, QLatin1StringView("_SEX"), QStringLiteral("X")); // 5.5.1 has no X: said where the import looks
        writeEvent(w_, QLatin1StringView("BIRT"), p.birthDay, p.bornPlace, v_);
        writeEvent(w_, QLatin1StringView("DEAT"), p.deathDay, p.deadPlace, v_);
        if (!note_.isEmpty())
            w_.text(1, QLatin1StringView("NOTE"), note_);
        for (int f : plan_.childOf[i])
            w_.pointer(1, QLatin1StringView("FAMC"), familyRef(f));
        for (int f : plan_.partnerIn[i])
            w_.pointer(1, QLatin1StringView("FAMS"), familyRef(f));
        tick();
    }

    // After the records: the bare people, the families and the trailer.
    void finish()
    {
        for (const QString& name : plan_.bareNames) {
            PersonRow bare;
            bare.name = name;
            person(bare);
        }
        for (size_t f = 0; f < plan_.families.size(); ++f) {
            const PlannedFamily& fam = plan_.families[f];
            w_.record(familyRef(static_cast<int>(f)), QLatin1StringView("FAM"));
            if (fam.husband >= 0)
                w_.pointer(1, QLatin1StringView("HUSB"), personRef(fam.husband));
            if (fam.wife >= 0)
                w_.pointer(1, QLatin1StringView("WIFE"), personRef(fam.wife));
            for (int c : fam.children)
                w_.pointer(1, QLatin1StringView("CHIL"), personRef(c));
            if (fam.couple) {
                if (fam.start.isNull()) {
                    w_.plain(1, QLatin1StringView("MARR"), QStringLiteral("Y"));
                } else {
                    w_.plain(1, QLatin1StringView("MARR"));
                    writeDate(w_, 2, fam.start, v_);
                }
                if (!fam.end.isNull()) {
                    // The file does not say how a marriage ended; the event says just that it did.
                    w_.plain(1, QLatin1StringView("EVEN"));
                    w_.plain(2, QLatin1StringView("TYPE"), QStringLiteral("End of marriage"));
                    writeDate(w_, 2, fam.end, v_);
                }
            }
            tick();
        }
        w_.record(QByteArray(), QLatin1StringView("TRLR"));
        if (flush_)
            flush_(w_.bytes());
    }

    void writeFurtherName(const FurtherName& name)
    {
        w_.plain(1, QLatin1StringView("NAME"), name.value);
        writeNameType(name.type);
    }

    // The TYPE of the NAME just written; nothing for an empty one.
    void writeNameType(QStringView type)
    {
        if (type.isEmpty())
            return;
        if (v_ == GedcomVersion::V551) {
            w_.plain(2, QLatin1StringView("TYPE"), type);
            return;
        }
        // 7.0 names its kinds of name by words of its own, and any other by a phrase.
        static const QStringList kinds{QStringLiteral("AKA"), QStringLiteral("BIRTH"), QStringLiteral("IMMIGRANT"), QStringLiteral("MAIDEN"),
                                       QStringLiteral("MARRIED"), QStringLiteral("PROFESSIONAL"), QStringLiteral("OTHER")};
        const QString kind = type.toString().toUpper();
        if (kinds.contains(kind)) {
            w_.plain(2, QLatin1StringView("TYPE"), kind);
        } else {
            w_.plain(2, QLatin1StringView("TYPE"), QStringLiteral("OTHER"));
            w_.plain(3, QLatin1StringView("PHRASE"), type);
        }
    }

    size_t written() const { return next_; }
    QByteArray& bytes() { return w_.bytes(); }

private:
    // A numbered reference, made in `buffer` and valid until the next one made there: a
    // string of its own for every pointer of a million people is time spent for nothing.
    static QByteArray numbered(char letter, quint32 n, char (&buffer)[16])
    {
        buffer[0] = letter;
        const char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, n).ptr;
        return QByteArray::fromRawData(buffer, end - buffer);
    }
    QByteArray personRef(int i)
    {
        const quint32 n = personNumber_[static_cast<size_t>(i)];
        return n ? numbered('I', n, personBuffer_) : placeholders_.value(i);
    }
    QByteArray familyRef(int f) { return numbered('F', familyNumber_[static_cast<size_t>(f)], familyBuffer_); }

    void tick()
    {
        if (++done_ % step_ == 0 && progress_ && !progress_(static_cast<int>(done_ * 95 / std::max<size_t>(1, total_)), QStringLiteral("Writing GEDCOM")))
            throw GedcomError::cancel();
        if (flush_ && w_.bytes().size() >= kFlushBytes)
            flush_(w_.bytes());
    }

    static constexpr qsizetype kFlushBytes = 1 << 20;
    const ExportPlan& plan_;
    const QHash<int, QByteArray>& placeholders_;
    GedcomVersion v_;
    GedcomWriter w_;
    GedcomProgress progress_;
    std::function<void(QByteArray&)> flush_;
    std::vector<quint32> personNumber_, familyNumber_;
    size_t next_ = 0, done_ = 0, total_ = 0, step_ = 1;
    QString nameBuffer_, note_;
    char personBuffer_[16] = {}, familyBuffer_[16] = {};
};

void fillReport(ExportReport& report, const ExportPlan& plan, GedcomVersion v)
{
    report.version = v;
    report.people = plan.people();
    report.families = static_cast<int>(plan.families.size());
    report.namesWithoutRecord = plan.namesWithoutRecord;
}

} // namespace

std::vector<PersonRow> readFamilyRows(Database& db)
{
    RecordStore& store = db.store();
    QList<int> all;
    for (int i = 0; i < schema::ColumnCount; ++i)
        all << i;
    std::vector<PersonRow> rows;
    rows.reserve(static_cast<size_t>(store.recordCount()));
    store.scan(all, [&](const StoredRow& s) { rows.push_back(personOf(
                                                  s, [](int c) { return c; }, true)); });
    return rows;
}

QByteArray exportRows(std::vector<PersonRow> rows, GedcomVersion v, const QString& fileName, ExportReport& report,
                      const GedcomProgress& progress)
{
    const ExportPlan plan = planExport(relationsOf(rows));
    fillReport(report, plan, v);
    QHash<int, QByteArray> placeholders;
    for (int i = 0; i < plan.people(); ++i) {
        const QByteArray ref = placeholderRef(i < plan.recorded ? rows[static_cast<size_t>(i)].name : plan.bareNames[static_cast<size_t>(i - plan.recorded)]);
        if (!ref.isEmpty())
            placeholders.insert(i, ref);
    }
    PlanWriter w(plan, placeholders, v, fileName, progress, {});
    for (const PersonRow& p : rows)
        w.person(p);
    w.finish();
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
    const auto reading = [&] {
        if (progress && !progress(0, QStringLiteral("Reading the family")))
            throw GedcomError::cancel();
    };
    reading();
    // The records stream through: a scan of the names and one of the relations make the plan
    // (a few words a person), and a third writes each person as its record is read, the text
    // going to the file a megabyte at a time. Nothing holds the family or the file whole.
    RecordStore& store = db.store();
    QHash<int, QByteArray> placeholders;
    qsizetype read = 0;
    const ExportPlan plan = planExport(readRelations(
        store,
        [&] {
            if (++read % 4096 == 0)
                reading();
        },
        [&](int id, QByteArrayView name) {
            if (name.startsWith("Unnamed "))
                if (const QByteArray ref = placeholderRef(QString::fromUtf8(name)); !ref.isEmpty())
                    placeholders.insert(id, ref);
        }));
    for (size_t b = 0; b < plan.bareNames.size(); ++b)
        if (const QByteArray ref = placeholderRef(plan.bareNames[b]); !ref.isEmpty())
            placeholders.insert(plan.recorded + static_cast<int>(b), ref);
    fillReport(report, plan, version);

    QString why, real;
    wholefile::Temporary file;
    if (!wholefile::beginReplace(target, file, real, why))
        throw GedcomError(QStringLiteral("The file '%1' could not be written: %2.").arg(shown, why));
    const auto unfinished = qScopeGuard([&] { wholefile::discard(file); });
    bool failed = false;
    PlanWriter w(plan, placeholders, version, fi.fileName(), progress, [&](QByteArray& part) {
        if (!failed && !wholefile::writeAll(file.fd, part, why))
            failed = true;
        part.truncate(0);
    });
    std::array<int, schema::ColumnCount> at{};
    const QList<int>& cols = personColumns();
    for (int i = 0; i < cols.size(); ++i)
        at[static_cast<size_t>(cols[i])] = i;
    store.scan(cols, [&](const StoredRow& row) {
        if (static_cast<int>(w.written()) < plan.recorded && !failed)
            w.person(personOf(
                row, [&](int c) { return at[static_cast<size_t>(c)]; }, false));
    });
    if (failed)
        throw GedcomError(QStringLiteral("The file '%1' could not be written: %2.").arg(shown, why));
    if (static_cast<int>(w.written()) != plan.recorded)
        throw GedcomError(QStringLiteral("The family changed while it was exported; nothing was written."));
    w.finish();
    if (failed || !wholefile::finish(file, real, why))
        throw GedcomError(QStringLiteral("The file '%1' could not be written: %2.").arg(shown, why));
    if (progress)
        progress(100, QStringLiteral("Done"));
    return report;
}

} // namespace gedcom
