#include "gedcom/GedcomImport.h"

#include "gedcom/FamilyFileWriter.h"
#include "gedcom/GedcomDate.h"
#include "gedcom/GedcomError.h"
#include "gedcom/GedcomEvents.h"
#include "gedcom/GedcomInput.h"
#include "gedcom/GedcomReader.h"
#include "gedcom/GedcomText.h"
#include "gedcom/FoldedNames.h"
#include "gedcom/FoldingThread.h"
#include "gedcom/GedcomName.h"
#include "gedcom/HeldDetails.h"
#include "gedcom/LinkSlots.h"
#include "gedcom/LoneFamily.h"
#include "gedcom/OrderedWork.h"
#include "gedcom/PlaceholderName.h"
#include "gedcom/RecordPieces.h"
#include "gedcom/Remarriage.h"
#include "gedcom/SharedXrefs.h"
#include "gedcom/TextBlock.h"
#include "gedcom/XrefTable.h"
#include "platform/core/FreeHeap.h"
#include "platform/core/SameFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <mutex>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>
#include <sys/stat.h>
#include <unistd.h>

namespace gedcom {
namespace {

// What goes into the remarks, by kind, as the report counts it.
namespace kept {
const QString Date = QStringLiteral("dates that are no exact day of the Gregorian calendar");
const QString FurtherEvent = QStringLiteral("further births and deaths");
const QString OtherEvent = QStringLiteral("other events and facts");
const QString FurtherName = QStringLiteral("further names");
const QString EventDetail = QStringLiteral("notes and details of births and deaths");
const QString ExtraSpouse = QStringLiteral("spouses beyond the fifth");
const QString ExtraChild = QStringLiteral("children beyond the fifteenth");
const QString ExtraSibling = QStringLiteral("brothers and sisters beyond the fifteenth");
const QString OtherParents = QStringLiteral("further parents (adoptive, foster and other families)");
const QString FamilyEvent = QStringLiteral("family events, details and notes");
const QString Remarriage = QStringLiteral("further marriages to the same spouse");
const QString LonePartnerDate = QStringLiteral("marriage dates of families with one partner");
const QString FileName = QStringLiteral("names as the GEDCOM file writes them");
const QString NameParts = QStringLiteral("name parts (GIVN, SURN, ...) that the NAME does not say");
const QString NameType = QStringLiteral("kinds of the first NAME (TYPE married, aka, ...)");
const QString LoneFamily = QStringLiteral("families with one partner and no children");
} // namespace kept

struct FamilyLine {
    const QString* kind;
    QString label; // "Marriage"; " with <spouse>" is added per partner
    QString rest;
    QString noteRef;
    bool whenAlone = false; // only for a partner without a spouse slot to hold the dates
};

// From how many people the free heap is handed back between the phases. For a smaller family
// the pages handed back are soon taken again, each at the cost of a fault: the mapping of one
// family of 10,000 children took half as long again.
constexpr size_t HandBackFrom = 65536;
void handBackFreeHeap(size_t people)
{
    if (people >= HandBackFrom)
        releaseFreeHeap();
}

// One INDI record as it is mapped, before what is kept of it is stored. Cross-references
// are numbers into the mapping's table of them (-1: none), so that a pointer costs a word,
// not a string of its own in every record that holds it.
struct PersonRecord {
    int xref = -1;
    QString rawName;
    QString sex;
    QDate birth, death;
    std::optional<int> birthYear;
    Details details;
    std::vector<std::pair<int, int>> famc; // xref, pedigree (a number into the table of pedigrees)
    std::vector<int> fams;
    // The NAME value as the file writes it, where the export could not make it from the name.
    QString nameValue;
    QString keyName; // the name this program's export said the person had
};

// What is held of every person while the family is linked: a million of them must fit in
// a few dozen bytes each. The families a person points to are in the mapping's flat
// arrays, the rare strings in tables by person.
struct Indi {
    int xref = -1;
    int sex = 0;                         // a number into the table of the values of SEX
    qint32 birth = NoDay, death = NoDay; // Julian days: an exact day has a year of four digits at most
    int birthYear = 0;
    bool hasBirthYear = false;
    int name = -1; // a number into the mapping's names (-1: none): as the file has it until
                   // the names are made unique, then as stored
    static constexpr qint32 NoDay = std::numeric_limits<qint32>::min();
    static qint32 dayOf(const QDate& d) { return d.isValid() ? static_cast<qint32>(d.toJulianDay()) : NoDay; }
    static QDate date(qint32 day) { return day == NoDay ? QDate() : QDate::fromJulianDay(day); }
};

// What is held of every family while the family is linked. Its children's pointers and its
// remark lines are in the mapping's arrays, family after family: a vector of each for each
// of some hundred thousand families would cost two allocations a family.
struct Fam {
    int xref = -1;
    int husbRef = -1, wifeRef = -1;
    QDate start, end;
    bool married = false;     // a marriage or its end is recorded
    int husb = -1, wife = -1; // as linked; the children as linked are in one array by family
    unsigned childRefsFrom = 0, childRefsTo = 0, linesFrom = 0, linesTo = 0;
};

// One FAM record as it is mapped, before what is kept of it is held.
struct FamRecord : Fam {
    std::vector<int> childRefs;
    std::vector<FamilyLine> lines;
};

// The cross-references of a record as the file writes them, in its order. Their numbers
// are given by the one thread that takes the records in the file's order, so that a
// reference has the same number however many threads read the records.
struct RecordRef {
    enum Kind : char {
        ChildOf, // FAMC, with its pedigree
        PartnerIn,
        Husband,
        Wife,
        Child
    } kind;
    int key; // in the mapping's SharedXrefs (-1 where the reading found no keys)
    QString pedigree;
};

struct ReadPerson {
    PersonRecord record; // without its cross-references
    int xrefKey = -1;
    std::vector<RecordRef> refs;
};

struct ReadFamily {
    FamRecord record; // without its cross-references
    int xrefKey = -1;
    std::vector<RecordRef> refs;
};

struct NoteRecord {
    QString xref, text;
};

// A level-0 record as read on its own; none for one that only counts (HEAD, TRLR, others).
using ReadRecord = std::variant<std::monostate, ReadPerson, ReadFamily, NoteRecord>;

// A family's remark line as it is held: its texts are numbers into the mapping's table of
// them, each text once (the same date or label in many families costs its characters once).
struct HeldFamilyLine {
    const QString* kind;
    int label, rest, noteRef; // -1: none
    bool whenAlone;
};

bool isVoid(QStringView ptr) { return ptr == QLatin1String("VOID"); }

// The xref a pointer names, as a view into the node's value; empty for no pointer.
QStringView pointerIn(const GedcomNode& n) { return n.isPointer() ? QStringView(n.value).mid(1, n.value.size() - 2) : QStringView(); }

const QString NamePartsLabel = QStringLiteral("GEDCOM name parts of ");

// A NAME's TYPE as the remarks say it: 7.0's OTHER by the phrase that tells it.
QString nameType(const GedcomNode& name)
{
    const GedcomNode* type = name.child(QLatin1StringView("TYPE"));
    if (!type)
        return {};
    const QString phrase = type->childValue(QLatin1StringView("PHRASE")).trimmed();
    const QString value = type->value.trimmed();
    return (value.compare(QLatin1String("OTHER"), Qt::CaseInsensitive) == 0 && !phrase.isEmpty() ? phrase : value).toLower();
}

QString noteRefOf(const QString& value)
{
    if (value.size() >= 3 && value.front() == QLatin1Char('@') && value.back() == QLatin1Char('@')
        && !QStringView(value).mid(1, value.size() - 2).contains(QLatin1Char('@')) && value[1] != QLatin1Char('#'))
        return value.mid(1, value.size() - 2);
    return {};
}

QString sexValue(const QString& v)
{
    if (v == QLatin1String("M"))
        return QStringLiteral("Male");
    if (v == QLatin1String("F"))
        return QStringLiteral("Female");
    const QString s = v.trimmed().toUpper();
    if (s == QLatin1String("M") || s == QLatin1String("MALE"))
        return QStringLiteral("Male");
    if (s == QLatin1String("F") || s == QLatin1String("FEMALE"))
        return QStringLiteral("Female");
    if (s.isEmpty() || s == QLatin1String("U"))
        return {};
    return v.trimmed();
}

bool isBirthPedigree(const QString& pedi)
{
    const QString p = pedi.trimmed();
    return p.isEmpty() || p.compare(QLatin1String("birth"), Qt::CaseInsensitive) == 0;
}

// How a further family is told: from the child's side ("Foster child of") or the parent's.
QString pedigreeLabel(const QString& pedi, bool parentSide = false)
{
    const QString p = pedi.trimmed().toLower();
    if (p == QLatin1String("adopted"))
        return parentSide ? QStringLiteral("Adoptive parent of") : QStringLiteral("Adopted child of");
    if (p == QLatin1String("foster"))
        return parentSide ? QStringLiteral("Foster parent of") : QStringLiteral("Foster child of");
    if (p == QLatin1String("sealing"))
        return parentSide ? QStringLiteral("Parent by sealing of") : QStringLiteral("Sealed child of");
    return parentSide ? QStringLiteral("Also parent of") : QStringLiteral("Also child of");
}

// The end of a marriage this program writes: an event that says what it is.
bool isMarriageEnd(const GedcomNode& n)
{
    return n.tag == QLatin1String("EVEN")
           && n.childValue(QLatin1StringView("TYPE")).trimmed().compare(QLatin1String("End of marriage"), Qt::CaseInsensitive) == 0;
}

// The few values a file uses for a field (pedigrees, sexes), each held once; 0 is none.
class FewValues {
public:
    int id(const QString& v)
    {
        if (v.isEmpty())
            return 0;
        auto it = ids_.constFind(v);
        if (it != ids_.constEnd())
            return *it;
        values_.push_back(v);
        return *ids_.insert(v, static_cast<int>(values_.size() - 1));
    }
    const QString& at(int id) const { return values_[static_cast<size_t>(id)]; }

private:
    std::vector<QString> values_{QString()};
    QHash<QString, int> ids_;
};

// The families each person is in (as a child, or as a partner), each once, in the order
// they came, each with a number beside it (a child's pedigree). Nearly everyone is in one or
// two, looked for along the person's own chain; a person in more than a few is in a set as
// well, so that someone in thousands of families is not searched through once for each of
// them. The chains of all people share one array: a list for each of a million people would
// cost an allocation and three words each.
class Memberships {
public:
    explicit Memberships(size_t people) : first_(people, -1),
                                          last_(people, -1),
                                          count_(people, 0) {}
    bool has(int family, int person) const
    {
        const auto p = static_cast<size_t>(person);
        if (count_[p] <= Few) {
            for (int at = first_[p]; at >= 0; at = links_[static_cast<size_t>(at)].next)
                if (links_[static_cast<size_t>(at)].family == family)
                    return true;
            return false;
        }
        return many_.contains(key(family, person));
    }
    // False when the person was in the family already.
    bool add(int family, int person, int value = 0)
    {
        if (has(family, person))
            return false;
        const auto p = static_cast<size_t>(person);
        const auto at = static_cast<int>(links_.size());
        links_.push_back(Link{family, value, -1});
        (last_[p] < 0 ? first_[p] : links_[static_cast<size_t>(last_[p])].next) = at;
        last_[p] = at;
        if (++count_[p] == Few + 1)
            for (int l = first_[p]; l >= 0; l = links_[static_cast<size_t>(l)].next)
                many_.insert(key(links_[static_cast<size_t>(l)].family, person));
        else if (count_[p] > Few + 1)
            many_.insert(key(family, person));
        return true;
    }
    // Where the family stood in the person's list, or -1 when the person was not in it.
    std::ptrdiff_t remove(int family, int person)
    {
        if (!has(family, person))
            return -1;
        const auto p = static_cast<size_t>(person);
        int before = -1, at = first_[p];
        std::ptrdiff_t index = 0;
        for (; links_[static_cast<size_t>(at)].family != family; ++index)
            at = links_[static_cast<size_t>(before = at)].next;
        (before < 0 ? first_[p] : links_[static_cast<size_t>(before)].next) = links_[static_cast<size_t>(at)].next;
        if (last_[p] == at)
            last_[p] = before;
        --count_[p];
        many_.remove(key(family, person));
        return index;
    }
    template <typename Visit>
    void forEach(int person, Visit visit) const
    {
        for (int at = first_[static_cast<size_t>(person)]; at >= 0; at = links_[static_cast<size_t>(at)].next)
            visit(links_[static_cast<size_t>(at)].family);
    }
    // The families by person, in one array, and the numbers beside them into `values`; the
    // chains are let go of.
    Slots take(Slots* values = nullptr)
    {
        Slots families;
        families.at.reserve(links_.size());
        families.start.reserve(first_.size() + 1);
        families.start.push_back(0);
        if (values)
            values->at.reserve(links_.size());
        for (int head : first_) {
            for (int at = head; at >= 0; at = links_[static_cast<size_t>(at)].next) {
                families.at.push_back(links_[static_cast<size_t>(at)].family);
                if (values)
                    values->at.push_back(links_[static_cast<size_t>(at)].value);
            }
            families.start.push_back(static_cast<unsigned>(families.at.size()));
        }
        if (values)
            values->start = families.start;
        links_ = {};
        first_ = {};
        last_ = {};
        count_ = {};
        many_ = {};
        return families;
    }

private:
    static constexpr unsigned Few = 16;
    static quint64 key(int family, int person) { return (quint64(quint32(family)) << 32) | quint32(person); }
    struct Link {
        int family, value;
        int next; // the person's next link, -1 after the last
    };
    std::vector<Link> links_;
    std::vector<int> first_, last_; // by person: the first and last link, -1 for none
    std::vector<unsigned> count_;
    QSet<quint64> many_;
};

class Mapper {
public:
    // What a person's record needs of the person alone (places, notes, remark lines) grows
    // with the text of the file; linking and naming the family need none of it. It is held
    // for the first people up to `detailBudget` bytes, and left out for everyone after: their
    // details come from a second reading while the records are made.
    // `fileBytes` (0: not known) sizes the table of cross-references ahead.
    Mapper(ImportReport& report, size_t detailBudget, qint64 fileBytes = 0) : report_(report),
                                                                              detailBudget_(detailBudget)
    {
        // A record takes some 160 bytes in the files of most programs: room for one a 128,
        // so that the table is not made again and again while a large file is read.
        if (fileBytes > 0)
            expectedRefs_ = static_cast<size_t>(fileBytes / 128);
        // They are made of the file's text: seldom more characters than it has bytes.
        heldDetails_.reserve(std::min(detailBudget_ / 2, static_cast<size_t>(std::max<qint64>(0, fileBytes))));
    }

    void record(const GedcomNode& r)
    {
        keys_ = &xrefs();
        take(read(r));
    }
    // What depends on the record alone, counted into this mapper's report: threads may
    // read records side by side, each with a mapper of its own.
    ReadRecord read(const GedcomNode& r)
    {
        if (r.tag == QLatin1String("INDI"))
            return individual(r);
        if (r.tag == QLatin1String("FAM"))
            return family(r);
        if (r.tag == QLatin1String("NOTE") || r.tag == QLatin1String("SNOTE"))
            return NoteRecord{r.xref, r.value};
        if (r.tag != QLatin1String("HEAD") && r.tag != QLatin1String("TRLR"))
            ++report_.recordsSkipped[r.tag];
        return {};
    }
    // What depends on the records before: each record in the file's order. What is held of
    // a record read on another thread is copied.
    void take(ReadRecord&& r, bool fromOtherThread = false);

    // Each person's record in turn, in the file's order, to `deliver` (with its index and
    // the count). The details of each person beyond peopleWithDetails() come from `details`,
    // for the time the record is made.
    void finish(const RowSink& deliver, const std::function<void(Details&)>& details);

    // How many people, from the first, still have their details.
    size_t peopleWithDetails() const { return heldDetails_.size(); }
    size_t people() const { return indis_.size(); }
    // Where the threads that read records find the keys of their cross-references, before
    // take() numbers them. Made on the taking thread.
    SharedXrefs& xrefs()
    {
        if (!refs_)
            refs_ = std::make_unique<SharedXrefs>(expectedRefs_);
        return *refs_;
    }
    // Where read() finds the keys of the records' cross-references; a mapper that finds none
    // reads records for their details alone.
    void findKeysIn(SharedXrefs& keys) { keys_ = &keys; }
    // The details of the person of the INDI record `r`, mapped again.
    Details detailsOf(const GedcomNode& r) { return std::move(individual(r).record.details); }

private:
    ReadPerson individual(const GedcomNode& r);
    void keep(PersonRecord&& r);
    void keep(FamRecord&& f);
    std::span<const int> childRefsOf(const Fam& f) const
    {
        return {familyChildRefs_.data() + f.childRefsFrom, f.childRefsTo - f.childRefsFrom};
    }
    std::span<const HeldFamilyLine> linesOf(const Fam& f) const { return {familyLines_.data() + f.linesFrom, f.linesTo - f.linesFrom}; }
    ReadFamily family(const GedcomNode& r);
    void birthOrDeath(PersonRecord& p, const std::vector<const GedcomNode*>& events, bool birth);
    void addNotesAsLines(std::vector<Line>& lines, const QString& kind, const QString& label, const QStringList& notes);
    QString noteText(const QString& text, bool isRef);
    void nameUnique();
    void keepNameValue(PersonRecord& p, const QString& value);
    // `parentOf(person, k)`: the person's father (k = 0) or mother (k = 1) as linked, or -1.
    void reportParentCycles(const std::function<int(size_t, size_t)>& parentOf);
    // The pointers that lead to no record, counted by each thread that links on its own:
    // the first is told as the file has it first, whichever thread met it.
    using Place = std::tuple<int, size_t, int, size_t>; // people 0 / families 1, record, part, pointer
    struct Misses {
        int count = 0;
        Place first{};
        int firstRef = -1;
        void note(const Place& at, int ref)
        {
            if (count++ == 0 || at < first) {
                first = at;
                firstRef = ref;
            }
        }
    };
    void countMisses(const Misses& a, const Misses& b);
    int resolveIndi(int ref, Misses& misses, const Place& at);
    int resolveFam(int ref, Misses& misses, const Place& at);
    // The key of a cross-reference's text; -1 for none.
    int keyOf(QStringView xref) { return keys_ && !xref.isEmpty() ? keys_->key(xref) : -1; }
    // The number of a cross-reference by its key, the same for the same text.
    int refId(int key) { return key < 0 ? -1 : refs_->number(key); }
    QString refText(int id) const { return refs_->text(id); }

    ImportReport& report_;
    const size_t detailBudget_;
    std::vector<Indi> indis_;
    TextBlock names_; // of the people, side by side
    QString nameOf(int person) const { return names_.text(indis_[static_cast<size_t>(person)].name); }
    // Each person's FAMC (xref, pedigree) and FAMS numbers, person after person: person
    // i's at [start[i], start[i + 1]).
    std::vector<std::pair<int, int>> famcRefs_;
    std::vector<int> famsRefs_;
    std::vector<unsigned> famcStart_{0}, famsStart_{0};
    // The strings few people have, by person.
    QHash<int, QString> nameValues_, keyNames_;
    HeldDetails heldDetails_; // of the first people, up to detailBudget_
    size_t detailBytes_ = 0;
    bool holding_ = true;
    std::vector<Fam> fams_;
    std::vector<int> familyChildRefs_;
    std::vector<HeldFamilyLine> familyLines_;
    XrefTable familyTexts_; // the texts of the families' remark lines, each once
    QHash<QString, QString> noteRecords_;
    QSet<QString> usedNotes_;
    std::unique_ptr<SharedXrefs> refs_; // finds a text's number only while the records are read
    size_t expectedRefs_ = 0;
    SharedXrefs* keys_ = nullptr;
    FewValues pedigrees_, sexes_;
    std::vector<int> indiByRef_, famByRef_; // by cross-reference number
    // Made on the first pointer that matches no record exactly; most files have none.
    QHash<QString, int> indiByFoldedRef_, famByFoldedRef_;
    bool indisFolded_ = false, famsFolded_ = false;
    std::mutex foldedRefsMade_;
    template <typename Record>
    const QHash<QString, int>& foldedRefs(QHash<QString, int>& table, bool& built, const std::vector<Record>& records)
    {
        // The threads that link may both miss; the table is made once, by the first.
        std::lock_guard lock(foldedRefsMade_);
        if (!built) {
            built = true;
            table.reserve(static_cast<qsizetype>(records.size()));
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].xref >= 0)
                    table.insert(refText(records[i].xref).toUpper(), static_cast<int>(i));
        }
        return table;
    }
    // Cross-references are matched exactly; a file that changes their letter case
    // between definition and use still means the same record.
    template <typename Record>
    int resolve(int ref, const std::vector<int>& exact, QHash<QString, int>& foldedTable, bool& built, const std::vector<Record>& records,
                Misses& misses, const Place& at)
    {
        if (exact[static_cast<size_t>(ref)] >= 0)
            return exact[static_cast<size_t>(ref)];
        const auto& folded = foldedRefs(foldedTable, built, records);
        auto f = folded.constFind(refText(ref).toUpper());
        if (f != folded.constEnd())
            return *f;
        misses.note(at, ref);
        return -1;
    }
    int unresolved_ = 0;
    QString firstUnresolved_;
    QString nameBuffer_;
    std::unique_ptr<FoldingThread> folding_; // the people's names, from the first person kept
};

void Mapper::addNotesAsLines(std::vector<Line>& lines, const QString& kind, const QString& label, const QStringList& notes)
{
    for (const QString& n : notes) {
        const QString ref = noteRefOf(n);
        lines.push_back(Line{&kind, label + QStringLiteral(" note: ") + (ref.isEmpty() ? n : QString()), ref});
    }
}

// A copy in memory of this thread's own. The threads that read records side by side let go
// of what they made once it is taken; a string of theirs held to the end would keep pieces
// of their heaps from being handed back.
QString ownCopy(const QString& s)
{
    if (s.isEmpty())
        return s.isNull() ? QString() : QStringLiteral("");
    return QString(s.constData(), s.size());
}

void Mapper::take(ReadRecord&& r, bool fromOtherThread)
{
    if (auto* person = std::get_if<ReadPerson>(&r)) {
        PersonRecord& p = person->record;
        if (fromOtherThread) {
            p.nameValue = ownCopy(p.nameValue);
            p.keyName = ownCopy(p.keyName);
        }
        p.xref = refId(person->xrefKey);
        for (const RecordRef& ref : person->refs) {
            if (ref.kind == RecordRef::ChildOf)
                p.famc.emplace_back(refId(ref.key), pedigrees_.id(ref.pedigree));
            else
                p.fams.push_back(refId(ref.key));
        }
        keep(std::move(p));
    } else if (auto* family = std::get_if<ReadFamily>(&r)) {
        FamRecord& f = family->record;
        f.xref = refId(family->xrefKey);
        for (const RecordRef& ref : family->refs) {
            if (ref.kind == RecordRef::Husband)
                f.husbRef = refId(ref.key);
            else if (ref.kind == RecordRef::Wife)
                f.wifeRef = refId(ref.key);
            else
                f.childRefs.push_back(refId(ref.key));
        }
        keep(std::move(f));
    } else if (auto* note = std::get_if<NoteRecord>(&r)) {
        noteRecords_.insert(fromOtherThread ? ownCopy(note->xref) : note->xref, fromOtherThread ? ownCopy(note->text) : note->text);
    }
}

ReadPerson Mapper::individual(const GedcomNode& r)
{
    ReadPerson read;
    read.xrefKey = keyOf(r.xref);
    PersonRecord& p = read.record;
    bool named = false, sexed = false;
    std::vector<const GedcomNode*> births, deaths;
    for (const GedcomNode& c : r.children) {
        const QString& t = c.tag;
        if (t == QLatin1String("NAME")) {
            const QString value = nameValueOf(c);
            const QString n = nameFromValue(value);
            if (!named && !n.isEmpty()) {
                named = true;
                p.rawName = n;
                keepNameValue(p, value);
                // A file that says the first name's kind mostly says "birth" of everyone: what
                // the family file's name is taken to be, and no line for each person.
                if (const QString type = nameType(c); type == QLatin1String("birth"))
                    ++report_.notImported[QStringLiteral("NAME.TYPE")];
                else if (!type.isEmpty())
                    p.details.lines.push_back(Line{&kept::NameType, NameTypeLabel + type, {}});
                const QString nick = c.childValue(QLatin1StringView("NICK")).trimmed();
                if (!nick.isEmpty() && !n.contains(nick))
                    p.details.lines.push_back(Line{&kept::FurtherName, QStringLiteral("Nickname: ") + nick, {}});
            } else if (!n.isEmpty()) {
                // With its slashes, so that the export can give it back with its surname.
                p.details.lines.push_back(Line{&kept::FurtherName, furtherNameLine(foldBlanks(value), nameType(c)), {}});
            } else if (c.child(QLatin1StringView("TYPE"))) {
                // A NAME that names no one gives its kind no name to go with: kept, it would
                // be told of the next name or of a name typed later.
                ++report_.notImported[QStringLiteral("NAME.TYPE")];
            }
            if (const QString parts = partsBeyondValue(c); !parts.isEmpty())
                p.details.lines.push_back(Line{&kept::NameParts, NamePartsLabel + foldBlanks(value) + QStringLiteral(": ") + parts, {}});
            for (const GedcomNode& nc : c.children) {
                if (nc.tag == QLatin1String("NOTE") || nc.tag == QLatin1String("SNOTE"))
                    addNotesAsLines(p.details.lines, kept::FurtherName, QStringLiteral("Name"), {nc.value});
                else if (nc.tag == QLatin1String("TRAN") || nc.tag == QLatin1String("ROMN") || nc.tag == QLatin1String("FONE"))
                    p.details.lines.push_back(Line{&kept::FurtherName, QStringLiteral("Name also written: ") + personName(nc), {}});
                else if (nc.tag != QLatin1String("GIVN") && nc.tag != QLatin1String("SURN") && nc.tag != QLatin1String("NPFX")
                         && nc.tag != QLatin1String("SPFX") && nc.tag != QLatin1String("NSFX") && nc.tag != QLatin1String("NICK")
                         && nc.tag != QLatin1String("TYPE"))
                    ++report_.notImported[nc.tag];
            }
        } else if (t == QLatin1String("SEX")) {
            if (!sexed) {
                sexed = true;
                // 5.5.1 knows no X; this program's export says it under the U it writes.
                p.sex = c.childValue(QLatin1StringView("_SEX")).trimmed() == QLatin1String("X") ? QStringLiteral("X") : sexValue(c.value);
            }
        } else if (t == QLatin1String("REFN") && c.childValue(QLatin1StringView("TYPE")).trimmed() == KeyReferenceType) {
            p.keyName = c.value.trimmed();
        } else if (t == QLatin1String("BIRT")) {
            births.push_back(&c);
        } else if (t == QLatin1String("DEAT")) {
            deaths.push_back(&c);
        } else if (t == QLatin1String("NOTE") || t == QLatin1String("SNOTE")) {
            const QString ref = noteRefOf(c.value);
            p.details.notes.emplace_back(ref.isEmpty() ? c.value : ref, !ref.isEmpty());
            for (const GedcomNode& nc : c.children)
                ++report_.notImported[nc.tag];
        } else if (t == QLatin1String("FAMC")) {
            const QStringView ref = pointerIn(c);
            if (!ref.isEmpty() && !isVoid(ref))
                read.refs.push_back(RecordRef{RecordRef::ChildOf, keyOf(ref), c.childValue(QLatin1StringView("PEDI"))});
            for (const GedcomNode& nc : c.children)
                if (nc.tag != QLatin1String("PEDI"))
                    ++report_.notImported[QStringLiteral("FAMC.") + nc.tag];
        } else if (t == QLatin1String("FAMS")) {
            const QStringView ref = pointerIn(c);
            if (!ref.isEmpty() && !isVoid(ref))
                read.refs.push_back(RecordRef{RecordRef::PartnerIn, keyOf(ref), {}});
            for (const GedcomNode& nc : c.children)
                ++report_.notImported[QStringLiteral("FAMS.") + nc.tag];
        } else if (const QString label = individualEventLabel(t); !label.isEmpty()) {
            const EventText e = describeEvent(label, c, true, true, report_.notImported);
            p.details.lines.push_back(Line{&kept::OtherEvent, e.label + QStringLiteral(": ") + (e.parts.isEmpty() ? QStringLiteral("yes") : e.parts), {}});
            addNotesAsLines(p.details.lines, kept::OtherEvent, e.label, e.notes);
        } else {
            ++report_.notImported[t];
        }
    }
    birthOrDeath(p, births, true);
    birthOrDeath(p, deaths, false);
    // Room for the numbers of the references: the thread that gives them then allocates nothing.
    const auto childOf = std::count_if(read.refs.begin(), read.refs.end(), [](const RecordRef& r) { return r.kind == RecordRef::ChildOf; });
    p.famc.reserve(static_cast<size_t>(childOf));
    p.fams.reserve(read.refs.size() - static_cast<size_t>(childOf));
    return read;
}

void Mapper::birthOrDeath(PersonRecord& p, const std::vector<const GedcomNode*>& events, bool birth)
{
    if (events.empty())
        return;
    const QString label = birth ? QStringLiteral("Birth") : QStringLiteral("Death");
    // The columns take the first event that names an exact day, else the first event.
    const GedcomNode* primary = events.front();
    std::optional<QDate> day;
    for (const GedcomNode* e : events) {
        if (const GedcomNode* d = e->child(QLatin1StringView("DATE")))
            if ((day = exactDate(d->value))) {
                primary = e;
                break;
            }
    }
    QString place = primary->childValue(QLatin1StringView("PLAC")).trimmed();
    (birth ? p.birth : p.death) = day ? *day : QDate();
    if (!place.isEmpty())
        (birth ? p.details.bornPlace : p.details.deadPlace) = place;

    const GedcomNode* dateNode = primary->child(QLatin1StringView("DATE"));
    const QString shownDate = dateNode ? dateText(*dateNode) : QString();
    if (birth) {
        if (day)
            p.birthYear = day->year();
        else if (dateNode)
            p.birthYear = yearIn(dateNode->value);
    }
    if (dateNode && !shownDate.isEmpty() && (!day || shownDate != dateNode->value.trimmed()))
        p.details.lines.push_back(Line{&kept::Date, label + QStringLiteral(" date: ") + shownDate, {}});
    const EventText rest = describeEvent(label, *primary, false, false, report_.notImported);
    if (!rest.parts.isEmpty() || rest.label != label)
        p.details.lines.push_back(Line{&kept::EventDetail, rest.label + QStringLiteral(": ") + (rest.parts.isEmpty() ? QStringLiteral("yes") : rest.parts), {}});
    else if (!day && shownDate.isEmpty() && place.isEmpty())
        p.details.lines.push_back(Line{&kept::EventDetail, label + QStringLiteral(": yes"), {}}); // known to have happened, no more
    addNotesAsLines(p.details.lines, kept::EventDetail, label, rest.notes);

    for (const GedcomNode* e : events) {
        if (e == primary)
            continue;
        const EventText t = describeEvent(label, *e, true, true, report_.notImported);
        p.details.lines.push_back(Line{&kept::FurtherEvent, t.label + QStringLiteral(": ") + (t.parts.isEmpty() ? QStringLiteral("yes") : t.parts), {}});
        addNotesAsLines(p.details.lines, kept::FurtherEvent, t.label, t.notes);
    }
}

void Mapper::keep(PersonRecord&& r)
{
    const int self = static_cast<int>(indis_.size());
    Indi p;
    p.xref = r.xref;
    p.sex = sexes_.id(r.sex);
    p.birth = Indi::dayOf(r.birth);
    p.death = Indi::dayOf(r.death);
    p.hasBirthYear = r.birthYear.has_value();
    p.birthYear = r.birthYear.value_or(0);
    // The folding thread holds the names, person by person, until they are made unique.
    if (!r.rawName.isEmpty())
        p.name = self;
    if (!folding_)
        folding_ = std::make_unique<FoldingThread>();
    if (r.rawName.isEmpty())
        folding_->add(placeholderName(refText(p.xref)));
    else
        folding_->add(r.rawName);
    indis_.push_back(std::move(p));
    famcRefs_.insert(famcRefs_.end(), r.famc.begin(), r.famc.end());
    famcStart_.push_back(static_cast<unsigned>(famcRefs_.size()));
    famsRefs_.insert(famsRefs_.end(), r.fams.begin(), r.fams.end());
    famsStart_.push_back(static_cast<unsigned>(famsRefs_.size()));
    if (!r.nameValue.isEmpty())
        nameValues_.insert(self, std::move(r.nameValue));
    if (!r.keyName.isEmpty())
        keyNames_.insert(self, std::move(r.keyName));
    // Held while they fit, and only for an unbroken run from the first person: the second
    // reading then begins with the first person not held.
    if (!holding_)
        return;
    const size_t bytes = HeldDetails::bytesOf(r.details);
    if (detailBytes_ + bytes <= detailBudget_) {
        detailBytes_ += bytes;
        heldDetails_.add(r.details);
    } else {
        holding_ = false;
    }
}

ReadFamily Mapper::family(const GedcomNode& r)
{
    ReadFamily read;
    read.xrefKey = keyOf(r.xref);
    FamRecord& f = read.record;
    bool husband = false, wife = false;
    std::vector<const GedcomNode*> marriages, ends;
    for (const GedcomNode& c : r.children) {
        const QString& t = c.tag;
        if (t == QLatin1String("HUSB") || t == QLatin1String("WIFE")) {
            const bool isHusband = t == QLatin1String("HUSB");
            bool& filled = isHusband ? husband : wife;
            const QStringView ref = pointerIn(c);
            if (!filled && !ref.isEmpty() && !isVoid(ref)) {
                filled = true;
                read.refs.push_back(RecordRef{isHusband ? RecordRef::Husband : RecordRef::Wife, keyOf(ref), {}});
            } else if (!ref.isEmpty() && !isVoid(ref)) {
                ++report_.notImported[QStringLiteral("FAM.") + t];
            }
        } else if (t == QLatin1String("CHIL")) {
            const QStringView ref = pointerIn(c);
            if (!ref.isEmpty() && !isVoid(ref))
                read.refs.push_back(RecordRef{RecordRef::Child, keyOf(ref), {}});
        } else if (t == QLatin1String("MARR")) {
            marriages.push_back(&c);
        } else if (t == QLatin1String("DIV") || t == QLatin1String("ANUL") || isMarriageEnd(c)) {
            ends.push_back(&c);
        } else if (t == QLatin1String("NOTE") || t == QLatin1String("SNOTE")) {
            const QString ref = noteRefOf(c.value);
            f.lines.push_back(FamilyLine{&kept::FamilyEvent, QStringLiteral("Family note"), ref.isEmpty() ? c.value : QString(), ref});
        } else if (const QString label = familyEventLabel(t); !label.isEmpty()) {
            const EventText e = describeEvent(label, c, true, true, report_.notImported);
            f.lines.push_back(FamilyLine{&kept::FamilyEvent, e.label, e.parts.isEmpty() ? QStringLiteral("yes") : e.parts, {}});
            for (const QString& n : e.notes)
                f.lines.push_back(FamilyLine{&kept::FamilyEvent, e.label + QStringLiteral(" note"), noteRefOf(n).isEmpty() ? n : QString(), noteRefOf(n)});
        } else {
            ++report_.notImported[t];
        }
    }

    // Start and end columns take the first event naming an exact day; the rest is told in words.
    auto pick = [](const std::vector<const GedcomNode*>& events, QDate& into) -> const GedcomNode* {
        for (const GedcomNode* e : events)
            if (const GedcomNode* d = e->child(QLatin1StringView("DATE")))
                if (auto day = exactDate(d->value)) {
                    into = *day;
                    return e;
                }
        return nullptr;
    };
    f.married = !marriages.empty() || !ends.empty();
    const GedcomNode* startEvent = pick(marriages, f.start);
    const GedcomNode* endEvent = pick(ends, f.end);
    for (size_t k = 0; k < marriages.size(); ++k) {
        const GedcomNode* m = marriages[k];
        const bool inColumn = m == startEvent;
        const EventText e = describeEvent(QStringLiteral("Marriage"), *m, !inColumn, true, report_.notImported);
        const GedcomNode* d = m->child(QLatin1StringView("DATE"));
        const bool dated = d && !dateText(*d).isEmpty();
        if (inColumn && dateText(*d) != d->value.trimmed())
            f.lines.push_back(FamilyLine{&kept::Date, QStringLiteral("Marriage date"), dateText(*d), {}});
        else if (inColumn)
            f.lines.push_back(FamilyLine{&kept::LonePartnerDate, QStringLiteral("Marriage date"), dateText(*d), {}, true});
        const QString* kind = (k > 0 && !inColumn) ? &kept::Remarriage : (dated && !inColumn ? &kept::Date : &kept::FamilyEvent);
        if (!e.parts.isEmpty() || e.label != QLatin1String("Marriage"))
            f.lines.push_back(FamilyLine{kind, e.label, e.parts.isEmpty() ? QStringLiteral("yes") : e.parts, {}});
        for (const QString& n : e.notes)
            f.lines.push_back(FamilyLine{&kept::FamilyEvent, QStringLiteral("Marriage note"), noteRefOf(n).isEmpty() ? n : QString(), noteRefOf(n)});
    }
    for (const GedcomNode* e : ends) {
        const bool inColumn = e == endEvent;
        const bool ours = isMarriageEnd(*e);
        const QString label = ours ? QStringLiteral("End of marriage") : familyEventLabel(e->tag);
        EventText t = describeEvent(label, *e, !inColumn, true, report_.notImported);
        if (ours)
            t.label = label; // its TYPE says no more than the label
        const GedcomNode* d = e->child(QLatin1StringView("DATE"));
        const bool dated = d && !dateText(*d).isEmpty();
        if (inColumn && dateText(*d) != d->value.trimmed())
            f.lines.push_back(FamilyLine{&kept::Date, label + QStringLiteral(" date"), dateText(*d), {}});
        else if (inColumn && ours)
            f.lines.push_back(FamilyLine{&kept::LonePartnerDate, label + QStringLiteral(" date"), dateText(*d), {}, true});
        QString rest = t.parts;
        if (inColumn && !ours)
            rest = rest.isEmpty() ? formatDate(f.end) : formatDate(f.end) + QStringLiteral(", ") + rest;
        // A divorce in the end column still says that it was a divorce.
        if (!rest.isEmpty())
            f.lines.push_back(FamilyLine{dated && !inColumn ? &kept::Date : &kept::FamilyEvent, t.label, rest, {}});
        else if (!inColumn)
            f.lines.push_back(FamilyLine{&kept::FamilyEvent, t.label, QStringLiteral("yes"), {}});
        for (const QString& n : t.notes)
            f.lines.push_back(FamilyLine{&kept::FamilyEvent, label + QStringLiteral(" note"), noteRefOf(n).isEmpty() ? n : QString(), noteRefOf(n)});
    }
    f.childRefs.reserve(read.refs.size());
    return read;
}

void Mapper::keep(FamRecord&& f)
{
    f.childRefsFrom = static_cast<unsigned>(familyChildRefs_.size());
    familyChildRefs_.insert(familyChildRefs_.end(), f.childRefs.begin(), f.childRefs.end());
    f.childRefsTo = static_cast<unsigned>(familyChildRefs_.size());
    auto text = [&](const QString& t) { return t.isEmpty() ? -1 : familyTexts_.intern(t); };
    f.linesFrom = static_cast<unsigned>(familyLines_.size());
    for (const FamilyLine& l : f.lines)
        familyLines_.push_back(HeldFamilyLine{l.kind, text(l.label), text(l.rest), text(l.noteRef), l.whenAlone});
    f.linesTo = static_cast<unsigned>(familyLines_.size());
    fams_.push_back(static_cast<const Fam&>(f));
}

int Mapper::resolveIndi(int ref, Misses& misses, const Place& at)
{
    return resolve(ref, indiByRef_, indiByFoldedRef_, indisFolded_, indis_, misses, at);
}
int Mapper::resolveFam(int ref, Misses& misses, const Place& at)
{
    return resolve(ref, famByRef_, famByFoldedRef_, famsFolded_, fams_, misses, at);
}

void Mapper::countMisses(const Misses& a, const Misses& b)
{
    const Misses& first = b.count > 0 && (a.count == 0 || b.first < a.first) ? b : a;
    if (first.count > 0 && unresolved_ == 0)
        firstUnresolved_ = refText(first.firstRef);
    unresolved_ += a.count + b.count;
}

QString Mapper::noteText(const QString& text, bool isRef)
{
    if (!isRef)
        return text;
    if (isVoid(text))
        return QString(); // 7.0's "no note here"
    auto it = noteRecords_.constFind(text);
    if (it == noteRecords_.constEnd()) {
        if (unresolved_++ == 0)
            firstUnresolved_ = text;
        return QStringLiteral("@%1@").arg(text);
    }
    usedNotes_.insert(text);
    return *it;
}

void Mapper::nameUnique()
{
    const size_t n = indis_.size();
    // Until a person's turn below, the name is the one the file gives; the names given are
    // added behind those of the file, which stay as they were for the folds.
    std::vector<int> fileName(n);
    for (size_t i = 0; i < n; ++i)
        fileName[i] = indis_[i].name;
    auto base = [&](size_t i) {
        return fileName[i] < 0 ? placeholderName(refText(indis_[i].xref)) : names_.text(fileName[i]);
    };
    // Held and folded while the file was read, in the people's order.
    auto folded = folding_ ? folding_->take() : std::make_unique<FoldingThread::Folded>(FoldingThread::Folded{TextBlock(), FoldedNames()});
    folding_.reset();
    names_ = std::move(folded->names);
    FoldedNames& all = folded->folds;
    all.nameBy(base);
    // The folds of the names given so far: of a base name by its number, of any other (a
    // numbered name, a name from the key reference) as itself; those are few.
    std::vector<bool> takenBase(all.count(), false);
    QSet<QString> takenOther;
    auto free = [&](const QString& name) {
        const QString f = name.toCaseFolded();
        return all.find(f) < 0 && !takenOther.contains(f);
    };
    // Where the numbered search of each folded base name goes on: a number once passed
    // over stays taken (names are only ever added), so twenty thousand equal names cost
    // one try each instead of one per earlier namesake. The numbered names of one folded
    // base fold alike, whatever the letter case of the base.
    QHash<int, int> nextNumber;
    for (size_t i = 0; i < n; ++i) {
        Indi& p = indis_[i];
        const int fold = all.of(i);
        // Nearly everyone keeps the name the file gives: told without a copy of it.
        if (fileName[i] >= 0 && !takenBase[static_cast<size_t>(fold)] && !keyNames_.contains(static_cast<int>(i))) {
            takenBase[static_cast<size_t>(fold)] = true;
            continue;
        }
        const QString raw = names_.text(p.name);
        const QString b = base(i);
        QString keyName = keyNames_.value(static_cast<int>(i));
        if (isNameMark(keyName))
            keyName = insertBeforeSurname(b, keyName); // a 5.5.1 file's number alone
        QString name = b;
        if (!keyName.isEmpty() && keyName != b && isNameOrMarked(keyName, b) && free(keyName)) {
            name = keyName; // as the family file that this file was written from had it
        } else if (takenBase[static_cast<size_t>(fold)]) {
            name.clear();
            if (p.hasBirthYear && free(insertBeforeSurname(b, QStringLiteral("(%1)").arg(p.birthYear))))
                name = insertBeforeSurname(b, QStringLiteral("(%1)").arg(p.birthYear));
            if (name.isEmpty()) {
                auto at = nextNumber.find(fold);
                if (at == nextNumber.end())
                    at = nextNumber.insert(fold, 2);
                int& k = at.value();
                while (!free(insertBeforeSurname(b, QStringLiteral("(%1)").arg(k))))
                    ++k;
                name = insertBeforeSurname(b, QStringLiteral("(%1)").arg(k));
                ++k;
            }
        }
        if (name == b) {
            takenBase[static_cast<size_t>(fold)] = true;
        } else {
            const QString f = name.toCaseFolded();
            if (const int other = all.find(f); other >= 0)
                takenBase[static_cast<size_t>(other)] = true;
            else
                takenOther.insert(f);
        }
        if (name != raw) {
            p.name = names_.add(name);
            report_.renames.push_back(Rename{refText(p.xref), raw, name});
            // The export writes the name the file had, not the bracketed number.
            if (!raw.isEmpty() && !nameValues_.contains(static_cast<int>(i)))
                typedNameValue(raw, nameValues_[static_cast<int>(i)]);
        }
    }
}

void Mapper::keepNameValue(PersonRecord& p, const QString& value)
{
    const QString folded = foldBlanks(value);
    typedNameValue(p.rawName, nameBuffer_);
    if (folded != nameBuffer_)
        p.nameValue = folded;
}

// People who are their own ancestors (A a parent of B, B a parent of A) are kept as the file
// has them, as nothing tells which link is wrong, but the report names them. The search goes
// up the parent links once from every person, without recursion: lines may be long.
void Mapper::reportParentCycles(const std::function<int(size_t, size_t)>& parentOf)
{
    enum : char {
        Unseen,
        OnPath,
        Done
    };
    const size_t n = indis_.size();
    std::vector<char> state(n, Unseen);
    std::vector<std::pair<int, int>> path; // person, next parent to follow
    int cycles = 0;
    QStringList firstCycle;
    for (size_t start = 0; start < n; ++start) {
        if (state[start] != Unseen)
            continue;
        path.emplace_back(static_cast<int>(start), 0);
        state[start] = OnPath;
        while (!path.empty()) {
            auto& [person, next] = path.back();
            if (next == 2) {
                state[static_cast<size_t>(person)] = Done;
                path.pop_back();
                continue;
            }
            const int parent = parentOf(static_cast<size_t>(person), static_cast<size_t>(next++));
            if (parent < 0 || state[static_cast<size_t>(parent)] == Done)
                continue;
            if (state[static_cast<size_t>(parent)] == OnPath) {
                if (cycles++ == 0) {
                    auto from = std::find_if(path.begin(), path.end(), [&](const auto& e) { return e.first == parent; });
                    for (auto it = from; it != path.end(); ++it)
                        firstCycle << nameOf(it->first);
                }
                continue;
            }
            state[static_cast<size_t>(parent)] = OnPath;
            path.emplace_back(parent, 0);
        }
    }
    if (cycles > 0)
        report_.warnings << QStringLiteral("%1 parent link(s) make people their own ancestors (the first: %2, each a child of the "
                                           "next and the last a child of the first); the links were kept as the file has them.")
                                .arg(cycles)
                                .arg(firstCycle.join(QStringLiteral(", ")));
}

void Mapper::finish(const RowSink& deliver, const std::function<void(Details&)>& details)
{
    // Every cross-reference is a number now; the texts are asked for by number only.
    xrefs().stopInterning();
    indiByRef_.assign(refs_->size(), -1);
    famByRef_.assign(refs_->size(), -1);
    // A reference that two records claim is a fault of the file. Both records are kept, and
    // a pointer to it goes to the one record that points back, or to none: a guess would
    // make a marriage or a child no family has.
    QHash<int, std::vector<int>> sharedIndiRefs, sharedFamRefs;
    auto index = [](auto& records, std::vector<int>& byRef, QHash<int, std::vector<int>>& shared) {
        for (size_t i = 0; i < records.size(); ++i) {
            const int x = records[i].xref;
            if (x < 0)
                continue;
            int& holder = byRef[static_cast<size_t>(x)];
            if (holder < 0) {
                holder = static_cast<int>(i);
                continue;
            }
            std::vector<int>& holders = shared[x];
            if (holders.empty())
                holders.push_back(holder);
            holders.push_back(static_cast<int>(i));
        }
    };
    index(indis_, indiByRef_, sharedIndiRefs);
    index(fams_, famByRef_, sharedFamRefs);
    for (const auto* shared : {&sharedIndiRefs, &sharedFamRefs})
        if (!shared->isEmpty()) {
            int first = -1;
            for (auto it = shared->constBegin(); it != shared->constEnd(); ++it)
                if (first < 0 || it.value().front() < shared->value(first).front())
                    first = it.key();
            report_.warnings << QStringLiteral("%1 reference(s) name more than one %2 record (the first: @%3@, %4 times); every one "
                                               "was kept, and a link to such a reference was made only where one of them points back.")
                                    .arg(shared->size())
                                    .arg(shared == &sharedIndiRefs ? QStringLiteral("INDI") : QStringLiteral("FAM"))
                                    .arg(refText(first))
                                    .arg(shared->value(first).size());
        }
    nameUnique();

    // Each person's families, from both ends: the person's own pointers first, in their
    // order, then families that name the person without a pointer back. Memberships are
    // looked up on the person's side: a family of thousands of children must not be
    // searched once per child. The families as a child and as a partner are found on two
    // threads side by side: neither looks at the other's.
    const size_t n = indis_.size();
    // A person's pointer to a shared family reference: the one family that names the person.
    auto familyOf = [&](int ref, int person, bool asChild, Misses& misses, const Place& at) {
        auto shared = sharedFamRefs.constFind(ref);
        if (shared == sharedFamRefs.constEnd())
            return resolveFam(ref, misses, at);
        int found = -1;
        for (int fid : *shared) {
            const Fam& f = fams_[static_cast<size_t>(fid)];
            const std::span<const int> refs = childRefsOf(f);
            const bool names = asChild ? std::find(refs.begin(), refs.end(), person) != refs.end()
                                       : f.husbRef == person || f.wifeRef == person;
            if (names && person >= 0) {
                if (found >= 0)
                    return -1;
                found = fid;
            }
        }
        return found;
    };
    // A family's pointer to a shared person reference: the one person that points back. When
    // several do, none of them is taken into the family.
    auto personOf = [&](int ref, int fid, Memberships& in, Misses& misses, const Place& at) {
        auto shared = sharedIndiRefs.constFind(ref);
        if (shared == sharedIndiRefs.constEnd())
            return resolveIndi(ref, misses, at);
        int found = -1;
        bool several = false;
        for (int c : *shared)
            if (in.has(fid, c)) {
                several = found >= 0;
                found = several ? found : c;
            }
        if (!several)
            return found;
        for (int c : *shared)
            in.remove(fid, c);
        return -1;
    };
    Misses partnerMisses, childMisses;
    Slots partnerIn;
    auto partners = std::async(std::launch::async, [&] {
        Memberships partnerOf(n);
        for (size_t i = 0; i < n; ++i)
            for (unsigned k = famsStart_[i]; k < famsStart_[i + 1]; ++k) {
                const int f = familyOf(famsRefs_[k], indis_[i].xref, false, partnerMisses, Place(0, i, 1, k));
                if (f >= 0)
                    partnerOf.add(f, static_cast<int>(i));
            }
        for (size_t fi = 0; fi < fams_.size(); ++fi) {
            Fam& f = fams_[fi];
            const int fid = static_cast<int>(fi);
            f.husb = f.husbRef < 0 ? -1 : personOf(f.husbRef, fid, partnerOf, partnerMisses, Place(1, fi, 0, 0));
            f.wife = f.wifeRef < 0 ? -1 : personOf(f.wifeRef, fid, partnerOf, partnerMisses, Place(1, fi, 0, 1));
            for (int p : {f.husb, f.wife})
                if (p >= 0)
                    partnerOf.add(fid, p);
        }
        partnerIn = partnerOf.take();
    });

    Memberships childOf(n); // beside a child's family its pedigree, a number into pedigrees_
    for (size_t i = 0; i < n; ++i)
        for (unsigned k = famcStart_[i]; k < famcStart_[i + 1]; ++k) {
            const auto [ref, pedi] = famcRefs_[k];
            const int f = familyOf(ref, indis_[i].xref, true, childMisses, Place(0, i, 0, k));
            if (f >= 0)
                childOf.add(f, static_cast<int>(i), pedi);
        }
    // The children each family lists itself, as (family, person): the family's own list may
    // be long, so it is looked up here, sorted, once every family has been read.
    std::vector<quint64> listed;
    std::vector<int> listedBy(n, -1); // the family that last listed the person
    auto pair = [](int family, int person) { return (quint64(quint32(family)) << 32) | quint32(person); };
    // The children of each family, family after family: first those it lists, then those
    // that name it without being listed.
    std::vector<int> listedChildren;
    std::vector<unsigned> listedStart{0};
    listedChildren.reserve(famcRefs_.size());
    listedStart.reserve(fams_.size() + 1);
    for (size_t fi = 0; fi < fams_.size(); ++fi) {
        const int fid = static_cast<int>(fi);
        const std::span<const int> refs = childRefsOf(fams_[fi]);
        for (size_t j = 0; j < refs.size(); ++j) {
            const int c = personOf(refs[j], fid, childOf, childMisses, Place(1, fi, 1, j));
            if (c < 0 || listedBy[static_cast<size_t>(c)] == fid)
                continue;
            listedBy[static_cast<size_t>(c)] = fid;
            listed.push_back(pair(fid, c));
            listedChildren.push_back(c);
            childOf.add(fid, c);
        }
        listedStart.push_back(static_cast<unsigned>(listedChildren.size()));
    }
    listedBy = {};
    std::sort(listed.begin(), listed.end());
    // Children a family lists only from the child's side, as (family, person) in the
    // persons' order.
    std::vector<std::pair<int, int>> unlisted;
    for (size_t i = 0; i < n; ++i)
        childOf.forEach(static_cast<int>(i), [&](int f) {
            if (!std::binary_search(listed.begin(), listed.end(), pair(f, static_cast<int>(i))))
                unlisted.emplace_back(f, static_cast<int>(i));
        });
    listed = {};
    std::stable_sort(unlisted.begin(), unlisted.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    Slots children;
    children.at.reserve(listedChildren.size() + unlisted.size());
    children.start.reserve(fams_.size() + 1);
    children.start.push_back(0);
    for (size_t fi = 0, u = 0; fi < fams_.size(); ++fi) {
        children.at.insert(children.at.end(), listedChildren.begin() + listedStart[fi], listedChildren.begin() + listedStart[fi + 1]);
        for (; u < unlisted.size() && unlisted[u].first == static_cast<int>(fi); ++u)
            children.at.push_back(unlisted[u].second);
        children.start.push_back(static_cast<unsigned>(children.at.size()));
    }
    listedChildren = {};
    listedStart = {};
    unlisted = {};
    // From here on the lists are only read: one array each.
    Slots pedigree;
    const Slots childIn = childOf.take(&pedigree);
    partners.get();
    countMisses(partnerMisses, childMisses);
    // What found the links is not needed again.
    famcRefs_ = {};
    famsRefs_ = {};
    famcStart_ = {};
    famsStart_ = {};
    indiByRef_ = {};
    famByRef_ = {};
    refs_.reset();
    familyChildRefs_ = {};

    auto add = [&](PersonRow&, Details& d, const QString& kind, const QString& text) { d.lines.push_back(Line{&kind, text, {}}); };
    auto pedigreeIn = [&](int person, int fid) {
        const auto& in = childIn[static_cast<size_t>(person)];
        const auto at = std::find(in.begin(), in.end(), fid);
        return at == in.end() ? QString() : pedigrees_.at(pedigree[static_cast<size_t>(person)][static_cast<size_t>(at - in.begin())]);
    };

    // Every relation that gets a slot is stored in the records of both persons, or of
    // neither; what a slot cannot hold goes into the remarks of both. A person is a child
    // in the slots of one family only: the first one the person was born into. Further
    // families (adoptive, foster, a second one) are told in the remarks on both sides.
    std::vector<int> birthFamily(n, -1);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < childIn[i].size(); ++k)
            if (isBirthPedigree(pedigrees_.at(pedigree[i][k]))) {
                birthFamily[i] = childIn[i][k];
                break;
            }
    auto isPartner = [&](int fid, int p) {
        if (fid < 0 || p < 0)
            return false;
        const Fam& f = fams_[static_cast<size_t>(fid)];
        return f.husb == p || f.wife == p;
    };

    // The other partner of a family, as the person's spouse: for one who claims a family
    // that does not name them, its husband, else its wife.
    auto otherIn = [&](int fid, int self) {
        const Fam& f = fams_[static_cast<size_t>(fid)];
        return f.husb == self ? f.wife : (f.wife == self ? f.husb : (f.husb >= 0 ? f.husb : f.wife));
    };

    // The spouses' slots and the children's are found on a thread of their own while the
    // brothers and sisters are paired here: neither needs the other, and nothing is stored
    // until all three are done.
    enum : char {
        FatherKept = 1,
        MotherKept = 2
    };
    std::vector<char> parentKept(n, 0);
    std::vector<int> childMark(n, -1), siblingMark(n, -1);
    auto spousesAndChildren = std::async(std::launch::async, [&] {
        // Spouses: the other partner of each of the person's families, each once.
        Slots partnerCandidates;
        partnerCandidates.start.reserve(n + 1);
        partnerCandidates.start.push_back(0);
        for (size_t i = 0; i < n; ++i) {
            const int self = static_cast<int>(i);
            for (int fid : partnerIn[i]) {
                const Fam& f = fams_[static_cast<size_t>(fid)];
                const int other = f.husb == self ? f.wife : (f.wife == self ? f.husb : (f.husb >= 0 ? f.husb : f.wife));
                const auto mine = partnerCandidates.at.begin() + partnerCandidates.start.back();
                if (other >= 0 && other != self && std::find(mine, partnerCandidates.at.end(), other) == partnerCandidates.at.end())
                    partnerCandidates.at.push_back(other);
            }
            partnerCandidates.start.push_back(static_cast<unsigned>(partnerCandidates.at.size()));
        }
        Slots kept = pairPartners(partnerCandidates, schema::MaxSpouses);
        partnerCandidates = {};

        // Children: a parent's slots take the first children in the order of the parent's
        // families; a child beyond them does not name that parent either.
        for (size_t i = 0; i < n; ++i) {
            const int self = static_cast<int>(i);
            int taken = 0;
            for (int fid : partnerIn[i]) {
                if (!isPartner(fid, self))
                    continue;
                const Fam& f = fams_[static_cast<size_t>(fid)];
                for (int c : children[static_cast<size_t>(fid)]) {
                    if (c == self || birthFamily[static_cast<size_t>(c)] != fid || childMark[static_cast<size_t>(c)] == self)
                        continue;
                    childMark[static_cast<size_t>(c)] = self;
                    if (taken == schema::MaxChildren)
                        break;
                    ++taken;
                    parentKept[static_cast<size_t>(c)] |= static_cast<char>((f.husb == self ? FatherKept : 0) | (f.wife == self ? MotherKept : 0));
                }
            }
        }
        return kept;
    });

    // Brothers and sisters: the other children of the birth family, then those of further
    // families without parents the person was born into.
    SiblingGroups groups;
    groups.members.start.reserve(fams_.size() + 1);
    groups.members.start.push_back(0);
    auto isMember = [&](int c, int fid, bool parentless) {
        return birthFamily[static_cast<size_t>(c)] == fid || (parentless && isBirthPedigree(pedigreeIn(c, fid)));
    };
    std::vector<unsigned> cursor(n + 1, 0);
    for (size_t fi = 0; fi < fams_.size(); ++fi) {
        const bool parentless = fams_[fi].husb < 0 && fams_[fi].wife < 0;
        for (int c : children[fi])
            if (isMember(c, static_cast<int>(fi), parentless))
                ++cursor[static_cast<size_t>(c) + 1];
    }
    for (size_t i = 0; i < n; ++i)
        cursor[i + 1] += cursor[i];
    groups.start = cursor;
    groups.entries.resize(cursor[n]);
    // The birth family first; the further groups after it.
    for (size_t i = 0; i < n; ++i)
        if (birthFamily[i] >= 0)
            ++cursor[i];
    for (size_t fi = 0; fi < fams_.size(); ++fi) {
        const int fid = static_cast<int>(fi);
        const bool parentless = fams_[fi].husb < 0 && fams_[fi].wife < 0;
        for (int c : children[fi]) {
            if (!isMember(c, fid, parentless))
                continue;
            const std::pair<int, int> entry(fid, static_cast<int>(groups.members.at.size() - groups.members.start.back()));
            const auto at = static_cast<size_t>(c);
            groups.entries[birthFamily[at] == fid ? groups.start[at] : cursor[at]++] = entry;
            groups.members.at.push_back(c);
        }
        groups.members.start.push_back(static_cast<unsigned>(groups.members.at.size()));
    }
    cursor = {};
    // The further groups in the person's own order of families.
    for (size_t i = 0; i < n; ++i) {
        const auto from = groups.entries.begin() + groups.start[i] + (birthFamily[i] >= 0 ? 1 : 0);
        const auto to = groups.entries.begin() + groups.start[i + 1];
        if (to - from > 1) {
            auto rank = [&](int fid) { return std::find(childIn[i].begin(), childIn[i].end(), fid) - childIn[i].begin(); };
            std::stable_sort(from, to, [&](const auto& x, const auto& y) { return rank(x.first) < rank(y.first); });
        }
    }
    const Slots siblingsKept = pairSiblings(groups, schema::MaxSiblings);
    const Slots& members = groups.members; // of each family, as brothers and sisters
    const Slots spousesKept = spousesAndChildren.get();

    auto childKept = [&](int parent, int c, int fid) {
        const Fam& f = fams_[static_cast<size_t>(fid)];
        const char bits = parentKept[static_cast<size_t>(c)];
        return birthFamily[static_cast<size_t>(c)] == fid && ((f.husb == parent && (bits & FatherKept)) || (f.wife == parent && (bits & MotherKept)));
    };
    std::fill(childMark.begin(), childMark.end(), -1);

    // Who lists the whole of a family without parents: its first member.
    auto groupHolder = [&](int fid) {
        const std::span<const int> m = members[static_cast<size_t>(fid)];
        return m.empty() ? -1 : m.front();
    };
    // Where the whole of a family's children can be read.
    auto listedWith = [&](int fid) {
        const Fam& f = fams_[static_cast<size_t>(fid)];
        QStringList parents;
        for (int q : {f.husb, f.wife})
            if (q >= 0)
                parents << nameOf(q);
        if (!parents.isEmpty())
            return QStringLiteral("the children of ") + parents.join(QStringLiteral(" and "));
        return QStringLiteral("the brothers and sisters of ") + nameOf(groupHolder(fid));
    };
    int ownParents = 0;
    QString firstOwnParent;
    // What found the links is let go of; the records are stored on another thread, which
    // takes its heap from the system, not from what this one has freed.
    handBackFreeHeap(n);

    for (size_t i = 0; i < n; ++i) {
        const Indi& p = indis_[i];
        Details d;
        if (i < heldDetails_.size()) {
            d = heldDetails_.at(i);
            // The block goes back to the system whole once the last of it is taken.
            if (i + 1 == heldDetails_.size()) {
                heldDetails_ = {};
                handBackFreeHeap(n);
            }
        } else {
            details(d);
        }
        PersonRow row;
        const int self = static_cast<int>(i);
        row.name = nameOf(self);
        row.sex = sexes_.at(p.sex);
        row.birthDay.date = Indi::date(p.birth);
        row.deathDay.date = Indi::date(p.death);
        row.bornPlace = d.bornPlace;
        row.deadPlace = d.deadPlace;

        // Parents, brothers and sisters.
        const int born = birthFamily[i];
        if (born >= 0) {
            const Fam& f = fams_[static_cast<size_t>(born)];
            if (f.husb == self || f.wife == self) {
                if (ownParents++ == 0)
                    firstOwnParent = nameOf(self);
            }
            const char bits = parentKept[i];
            if (f.husb >= 0 && f.husb != self) {
                if (bits & FatherKept) {
                    row.father = nameOf(f.husb);
                } else {
                    add(row, d, kept::ExtraChild, QStringLiteral("Father: ") + nameOf(f.husb));
                }
            }
            if (f.wife >= 0 && f.wife != self) {
                if (bits & MotherKept) {
                    row.mother = nameOf(f.wife);
                } else {
                    add(row, d, kept::ExtraChild, QStringLiteral("Mother: ") + nameOf(f.wife));
                }
            }
        }
        for (size_t k = 0; k < childIn[i].size(); ++k) {
            const int fid = childIn[i][k];
            if (fid == born)
                continue;
            const Fam& f = fams_[static_cast<size_t>(fid)];
            const QString& pedi = pedigrees_.at(pedigree[i][k]);
            if (f.husb < 0 && f.wife < 0 && isBirthPedigree(pedi))
                continue; // a group of brothers and sisters without recorded parents
            QStringList parents;
            for (int q : {f.husb, f.wife})
                if (q >= 0)
                    parents << nameOf(q);
            add(row, d, kept::OtherParents,
                pedigreeLabel(pedi) + QStringLiteral(": ")
                    + (parents.isEmpty() ? QStringLiteral("a family without parents") : parents.join(QStringLiteral(" and "))));
        }
        // Brothers and sisters: the slots take those both sides have room for. The rest of a
        // family is listed once, where all its children stand: with the parents, or, in a
        // family without parents, with its first child. Every other child only says where,
        // so that a family of thousands costs each child a line, not thousands.
        for (int s : siblingsKept.of(self)) {
            row.siblings.push_back(nameOf(s));
            siblingMark[static_cast<size_t>(s)] = self;
        }
        for (const auto& [fid, index] : groups.of(self)) {
            const std::span<const int> m = members[static_cast<size_t>(fid)];
            bool missing = m.size() - 1 > static_cast<size_t>(schema::MaxSiblings);
            for (size_t j = 0; j < m.size() && !missing; ++j)
                missing = m[j] != self && siblingMark[static_cast<size_t>(m[j])] != self;
            if (!missing)
                continue;
            const Fam& f = fams_[static_cast<size_t>(fid)];
            if (f.husb < 0 && f.wife < 0 && groupHolder(fid) == self) {
                for (int c : m)
                    if (c != self && siblingMark[static_cast<size_t>(c)] != self) {
                        add(row, d, kept::ExtraSibling, QStringLiteral("Brother or sister: ") + nameOf(c));
                        siblingMark[static_cast<size_t>(c)] = self;
                    }
            } else {
                add(row, d, kept::ExtraSibling, QStringLiteral("Further brothers and sisters: see ") + listedWith(fid));
            }
        }

        // Spouses with their marriage dates, and the children.
        int spouses = 0;
        std::vector<int> spouseIds;
        for (int fid : partnerIn[i]) {
            const Fam& f = fams_[static_cast<size_t>(fid)];
            const int other = f.husb == self ? f.wife : (f.wife == self ? f.husb : (f.husb >= 0 ? f.husb : f.wife));
            // " with <spouse>", made only for the few lines that say it.
            QString withText;
            auto with = [&]() -> const QString& {
                if (withText.isNull() && other >= 0 && other != self)
                    withText = QStringLiteral(" with ") + nameOf(other);
                return withText;
            };
            if (other >= 0 && other != self) {
                const bool again = std::find(spouseIds.begin(), spouseIds.end(), other) != spouseIds.end();
                const std::span<const int> mine = spousesKept.of(self);
                // Two married more than once: the slot on both sides holds the dates of their
                // family that comes first in the file, the remarks the others.
                int first = fid;
                for (int g : partnerIn[i])
                    if (g < first && otherIn(g, self) == other)
                        first = g;
                const Fam& held = fams_[static_cast<size_t>(first)];
                auto marriedAgain = [&](const Fam& m) {
                    // A further family of the two that records no marriage (a family of more
                    // of their children) says nothing the first one does not.
                    if (m.married)
                        add(row, d, kept::Remarriage, remarriageLine(nameOf(other), m.start, m.end));
                };
                if (again) {
                    if (fid != first)
                        marriedAgain(f);
                } else {
                    if (std::find(mine.begin(), mine.end(), other) != mine.end()) {
                        row.spouses[static_cast<size_t>(spouses)] = nameOf(other);
                        row.marriageStart[static_cast<size_t>(spouses)].date = held.start;
                        row.marriageEnd[static_cast<size_t>(spouses)].date = held.end;
                        ++spouses;
                    } else {
                        QString text = QStringLiteral("Spouse: ") + nameOf(other);
                        if (held.start.isValid())
                            text += QStringLiteral(", married ") + formatDate(held.start);
                        if (held.end.isValid())
                            text += QStringLiteral(", ended ") + formatDate(held.end);
                        add(row, d, kept::ExtraSpouse, text);
                    }
                    spouseIds.push_back(other);
                    if (fid != first)
                        marriedAgain(f);
                }
            }
            const bool spouseHoldsDates = other >= 0 && other != self;
            for (const HeldFamilyLine& l : linesOf(f))
                if (!(l.whenAlone && spouseHoldsDates))
                    d.lines.push_back(Line{l.kind, familyTexts_.text(l.label) + with() + QStringLiteral(": ") + familyTexts_.text(l.rest),
                                           familyTexts_.text(l.noteRef)});
            // A family of the person alone has no slot to stand in; the line keeps it, and the
            // export writes the family again from it.
            if (other < 0 && children[static_cast<size_t>(fid)].empty() && isPartner(fid, self))
                add(row, d, kept::LoneFamily, loneFamilyLine());
            // The partners list every child born into the family; a child of another family
            // (adopted, foster) is told in the remarks, as the child's own remarks tell it.
            // Anyone else who claims the family points to where its children are.
            if (!isPartner(fid, self)) {
                if (!children[static_cast<size_t>(fid)].empty())
                    add(row, d, kept::ExtraChild, QStringLiteral("Further children: see ") + listedWith(fid));
                continue;
            }
            for (int c : children[static_cast<size_t>(fid)]) {
                if (c == self)
                    continue;
                if (birthFamily[static_cast<size_t>(c)] != fid) {
                    if (!isPartner(birthFamily[static_cast<size_t>(c)], self))
                        add(row, d, kept::OtherParents, pedigreeLabel(pedigreeIn(c, fid), true) + QStringLiteral(": ") + nameOf(c));
                    continue;
                }
                if (childMark[static_cast<size_t>(c)] == self)
                    continue;
                childMark[static_cast<size_t>(c)] = self;
                if (childKept(self, c, fid)) {
                    row.children.push_back(nameOf(c));
                } else {
                    add(row, d, kept::ExtraChild, QStringLiteral("Child: ") + nameOf(c));
                }
            }
        }
        // Remarks: the person's notes, then every labelled line.
        QStringList remark;
        for (const auto& [text, isRef] : d.notes)
            if (!(isRef && isVoid(text)))
                remark << noteText(text, isRef);
        // A line the notes hold already is not added again: a file this program wrote has
        // the lines of the first import in its notes, and every cycle would add them anew.
        QSet<QStringView> noted;
        if (!remark.isEmpty() && !d.lines.empty())
            for (const QString& part : remark)
                for (QStringView line : QStringView(part).split(QLatin1Char('\n')))
                    noted.insert(line);
        for (const Line& l : d.lines) {
            QString text = l.noteRef.isEmpty() ? l.text : l.text + noteText(l.noteRef, true);
            if (!noted.isEmpty() && noted.contains(QStringView(text)))
                continue;
            remark << std::move(text);
            ++report_.keptInRemarks[*l.kind];
        }
        // Last, so that the remarks without it are what the export writes as the note.
        if (const QString nameValue = nameValues_.value(self); !nameValue.isEmpty()) {
            remark << FileNameLabel + nameValue;
            ++report_.keptInRemarks[kept::FileName];
        }
        // One non-empty part is the remark as it stands (join would copy it; an empty
        // part joins to Null, so that stays with join).
        if (remark.size() == 1 && !remark.front().isEmpty())
            row.remark = remark.front();
        else if (!remark.isEmpty())
            row.remark = remark.join(QLatin1Char('\n'));

        report_.parentLinks += (row.father.isNull() ? 0 : 1) + (row.mother.isNull() ? 0 : 1);
        report_.spouseLinks += spouses;
        report_.childLinks += static_cast<int>(row.children.size());
        report_.siblingLinks += static_cast<int>(row.siblings.size());
        deliver(row, i, n);
    }
    if (ownParents > 0)
        report_.warnings << QStringLiteral("%1 person(s) are their own father or mother in the file (the first: %2); that link was left out.")
                                .arg(ownParents)
                                .arg(firstOwnParent);
    // The parents as linked, for the search for people who are their own ancestors: as the
    // records above took them.
    reportParentCycles([&](size_t person, size_t k) {
        const int born = birthFamily[person];
        if (born < 0)
            return -1;
        const Fam& f = fams_[static_cast<size_t>(born)];
        const int parent = k == 0 ? f.husb : f.wife;
        const bool linked = parentKept[person] & (k == 0 ? FatherKept : MotherKept);
        return parent >= 0 && parent != static_cast<int>(person) && linked ? parent : -1;
    });
    for (const Fam& f : fams_)
        if (f.husb < 0 && f.wife < 0 && f.linesTo > f.linesFrom)
            report_.notImported[QStringLiteral("events and notes of families without partners")] += static_cast<int>(f.linesTo - f.linesFrom);
    report_.people = static_cast<int>(n);
    report_.families = static_cast<int>(fams_.size());
    int unusedNotes = 0;
    for (auto it = noteRecords_.constBegin(); it != noteRecords_.constEnd(); ++it)
        if (!usedNotes_.contains(it.key()))
            ++unusedNotes;
    if (unusedNotes > 0)
        report_.recordsSkipped[QStringLiteral("NOTE records no person refers to")] = unusedNotes;
    if (unresolved_ > 0)
        report_.warnings << QStringLiteral("%1 pointer(s) lead to no record (the first: @%2@); those links were left out.")
                                .arg(unresolved_)
                                .arg(firstUnresolved_);
}

} // namespace

namespace {

// What the first reading tells of the file as a whole.
struct FirstReading {
    QString version;
    bool trailer = false;
    int continuationLines = 0;
    int levelJumps = 0, firstLevelJumpLine = 0;

    // Of lines counted from `firstLine` on.
    void count(int firstLine, int continuations, int jumps, int firstJump)
    {
        continuationLines += continuations;
        if (jumps > 0 && levelJumps == 0)
            firstLevelJumpLine = firstLine + firstJump;
        levelJumps += jumps;
    }
};

const QString ReadingPhase = QStringLiteral("Reading the GEDCOM file");

[[noreturn]] void throwNoHead()
{
    throw GedcomError(QStringLiteral("This is no GEDCOM file: it does not begin with a HEAD record."));
}

FirstReading readOnOneThread(GedcomInput& input, Mapper& mapper, const GedcomProgress& progress)
{
    FirstReading reading;
    GedcomReader reader([&input](QByteArray& piece) { return input.next(piece); });
    GedcomNode record;
    if (!reader.readRecord(record) || record.tag != QLatin1String("HEAD"))
        throwNoHead();
    reading.version = reader.version();
    int count = 0;
    while (reader.readRecord(record)) {
        if (record.tag == QLatin1String("TRLR")) {
            reading.trailer = true;
            break;
        }
        mapper.record(record);
        if (++count % 2000 == 0 && progress && !progress(input.percentDone(reader.percentDone()) * 6 / 10, ReadingPhase))
            throw GedcomError::cancel();
    }
    reading.count(0, reader.continuationLines(), reader.levelJumps(), reader.firstLevelJumpLine());
    return reading;
}

// The records of one piece as a thread reads them on its own: lines are counted from the
// piece's first, and the first line too long to read ends the reading.
struct PieceRecords {
    std::vector<ReadRecord> records;
    ImportReport counts; // what was not imported, the records skipped
    qsizetype bytes = 0;
    int lines = 0, continuationLines = 0, levelJumps = 0, firstLevelJumpLine = 0;
    bool trailer = false;
    int tooLongLine = 0; // 0: none
};

// `xrefs`: where the keys of the records' cross-references are found (none: not found).
void readPiece(const RecordPiece& piece, const QString& version, PieceRecords& out, SharedXrefs* xrefs = nullptr)
{
    GedcomReader reader(piece.bytes(), version);
    Mapper mapper(out.counts, 0);
    if (xrefs)
        mapper.findKeysIn(*xrefs);
    GedcomNode record;
    out.bytes = piece.to - piece.from;
    try {
        while (reader.readRecord(record)) {
            if (record.tag == QLatin1String("TRLR")) {
                out.trailer = true;
                break;
            }
            ReadRecord r = mapper.read(record);
            if (!std::holds_alternative<std::monostate>(r))
                out.records.push_back(std::move(r));
        }
    } catch (const GedcomError&) {
        out.tooLongLine = reader.linesRead() + 1; // the reader's only error
    }
    out.lines = reader.linesRead();
    out.continuationLines = reader.continuationLines();
    out.levelJumps = reader.levelJumps();
    out.firstLevelJumpLine = reader.firstLevelJumpLine();
}

void addCounts(QMap<QString, int>& into, const QMap<QString, int>& counts)
{
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        into[it.key()] += it.value();
}

// The first reading of a file of UTF-8 or ASCII bytes, cut into pieces of whole records that
// threads read and map side by side; this thread takes their records in the file's order and
// does what depends on the records before (the numbers of cross-references, what is held).
// The results are those of readOnOneThread, to the line numbers in the warnings: each
// piece's lines are counted on their own and added up in order.
FirstReading readInPieces(GedcomInput& input, Mapper& mapper, ImportReport& report, const GedcomProgress& progress)
{
    const PieceReading& setting = pieceReading();
    const unsigned threads = setting.threadCount();
    boundFreeHeapTop(ReadingHeapTop);
    // Enough pieces that no thread waits for the next, few enough that they cost little memory.
    const size_t inFlight = size_t(threads) + 2;
    FirstReading reading;
    RecordCutter cutter(setting.pieceBytes);
    std::optional<OrderedWork<RecordPiece, PieceRecords>> work;
    int lineBase = 0;
    qint64 taken = 0;
    const qint64 total = std::max<qint64>(1, input.byteCount());

    auto takeFront = [&] {
        PieceRecords r = work->take();
        reading.count(lineBase, r.continuationLines, r.levelJumps, r.firstLevelJumpLine);
        if (r.tooLongLine > 0)
            throw GedcomReader::lineTooLong(lineBase + r.tooLongLine);
        for (ReadRecord& record : r.records)
            mapper.take(std::move(record), true);
        addCounts(report.notImported, r.counts.notImported);
        addCounts(report.recordsSkipped, r.counts.recordsSkipped);
        lineBase += r.lines;
        reading.trailer = r.trailer;
        taken += r.bytes;
        work->giveBack(std::move(r));
        if (progress && !progress(input.percentDone(static_cast<int>(taken * 100 / total)) * 6 / 10, ReadingPhase))
            throw GedcomError::cancel();
    };
    // The header is read first and alone: its version tells how the values are unescaped.
    auto readHead = [&](const RecordPiece& head) {
        QByteArray bytes = head.bytes().toByteArray();
        bool given = false;
        GedcomReader reader([&](QByteArray& piece) {
            if (given)
                return false;
            given = true;
            piece = bytes;
            return true;
        });
        GedcomNode record;
        if (!reader.readRecord(record) || record.tag != QLatin1String("HEAD"))
            throwNoHead();
        reading.version = reader.version();
        reading.count(0, reader.continuationLines(), reader.levelJumps(), reader.firstLevelJumpLine());
        lineBase = reader.linesRead();
        taken = head.to - head.from;
    };
    auto give = [&](RecordPiece& piece) {
        if (!work) {
            readHead(piece);
            work.emplace(threads, [&reading, &xrefs = mapper.xrefs()](const RecordPiece& p, PieceRecords& r) {
                readPiece(p, reading.version, r, &xrefs);
            });
            return;
        }
        while (!reading.trailer && work->pending() >= inFlight)
            takeFront();
        if (!reading.trailer)
            work->push(std::move(piece));
    };
    std::vector<RecordPiece> pieces;
    try {
        QByteArray bytes;
        while (!reading.trailer && input.next(bytes)) {
            cutter.add(bytes, pieces);
            bytes = QByteArray();
            for (RecordPiece& piece : pieces)
                give(piece);
            pieces.clear();
        }
    } catch (const GedcomInput::Restart&) {
        // Not UTF-8 after all. One thread would have read every line before the bytes that
        // are none, and stopped at the first too long to read.
        while (work && !reading.trailer && work->pending() > 0)
            takeFront();
        cutter.finish(pieces);
        if (!reading.trailer && !pieces.empty()) {
            PieceRecords open;
            readPiece(pieces.front(), reading.version, open);
            if (open.tooLongLine > 0)
                throw GedcomReader::lineTooLong(lineBase + open.tooLongLine);
        }
        throw;
    }
    if (!reading.trailer) {
        cutter.finish(pieces);
        for (RecordPiece& piece : pieces)
            give(piece);
    }
    while (work && !reading.trailer && work->pending() > 0)
        takeFront();
    if (!work)
        throwNoHead();
    return reading;
}

// The details of the people in one piece, read again on a thread of its own.
struct PieceDetails {
    std::vector<Details> details; // of every person in the piece, in order
    int lines = 0;
    bool trailer = false;
    int tooLongLine = 0; // 0: none
};

void readDetails(const RecordPiece& piece, const QString& version, PieceDetails& out)
{
    GedcomReader reader(piece.bytes(), version);
    ImportReport counted; // the first reading counted everything already
    Mapper mapper(counted, 0);
    GedcomNode record;
    try {
        while (reader.readRecord(record)) {
            if (record.tag == QLatin1String("TRLR")) {
                out.trailer = true;
                break;
            }
            if (record.tag == QLatin1String("INDI"))
                out.details.push_back(mapper.detailsOf(record));
        }
    } catch (const GedcomError&) {
        out.tooLongLine = reader.linesRead() + 1;
    }
    out.lines = reader.linesRead();
}

// The second reading of a file read in pieces the first time: threads read the people's
// details a few pieces ahead of the records being made, and this thread only takes them,
// in the file's order.
class DetailsInPieces {
public:
    // `held`: how many people, from the first, need none.
    DetailsInPieces(GedcomInput& input, const QString& version, size_t held)
        : input_(input),
          skip_(held),
          cutter_(pieceReading().pieceBytes),
          inFlight_(size_t(pieceReading().threadCount()) + 2),
          work_(pieceReading().threadCount(), [version](const RecordPiece& p, PieceDetails& r) { readDetails(p, version, r); })
    {
    }

    // The next person's details; false when the file has no more people.
    bool next(Details& d)
    {
        while (at_ >= front_.details.size()) {
            if (front_.trailer || !advance())
                return false;
        }
        d = std::move(front_.details[at_++]);
        return true;
    }

private:
    bool advance()
    {
        fill();
        if (work_.pending() == 0)
            return false;
        work_.giveBack(std::move(front_));
        front_ = work_.take();
        if (front_.tooLongLine > 0)
            throw GedcomReader::lineTooLong(lineBase_ + front_.tooLongLine);
        lineBase_ += front_.lines;
        at_ = std::min(skip_, front_.details.size());
        skip_ -= at_;
        fill();
        return true;
    }
    void fill()
    {
        while (work_.pending() < inFlight_) {
            if (cut_.empty()) {
                if (inputDone_)
                    return;
                QByteArray bytes;
                if (input_.next(bytes)) {
                    cutter_.add(bytes, cut_);
                } else {
                    inputDone_ = true;
                    cutter_.finish(cut_);
                }
                std::reverse(cut_.begin(), cut_.end());
                continue;
            }
            work_.push(std::move(cut_.back()));
            cut_.pop_back();
        }
    }

    GedcomInput& input_;
    size_t skip_;
    RecordCutter cutter_;
    std::vector<RecordPiece> cut_; // cut and not yet given, the next last
    bool inputDone_ = false;
    const size_t inFlight_;
    PieceDetails front_;
    size_t at_ = 0;
    int lineBase_ = 0;
    OrderedWork<RecordPiece, PieceDetails> work_;
};

// Two readings of the file, so that a large family is never held whole: the first maps
// every record but keeps of each person only what links and names the family, the second
// maps each person again while that person's record is made and stored.
ImportReport mapTwice(GedcomInput& input, const RowSink& sink, const GedcomProgress& progress, size_t detailBudget)
{
    ImportReport report;
    Mapper mapper(report, detailBudget, input.bytes());
    const bool inPieces = input.readsBytesAsTheyAre() && input.byteCount() >= pieceReading().fromFileBytes;
    const FirstReading first = inPieces ? readInPieces(input, mapper, report, progress) : readOnOneThread(input, mapper, progress);
    report.version = first.version;
    // What the bytes are is known only at their end, behind the trailer too.
    for (QByteArray rest; input.next(rest);) {
    }
    report.encoding = input.encoding();
    report.warnings = input.warnings() + report.warnings;
    if (!first.trailer)
        report.warnings << QStringLiteral("The file ends without its TRLR record; it may be incomplete.");
    if (first.continuationLines > 0)
        report.warnings << QStringLiteral("%1 line(s) without a level were read as the continuation of the line before.")
                               .arg(first.continuationLines);
    if (first.levelJumps > 0)
        report.warnings << QStringLiteral("%1 line(s) skip a level (the first at line %2); they were read as one level deeper than the line before.")
                               .arg(first.levelJumps)
                               .arg(first.firstLevelJumpLine);
    if (progress && !progress(60, QStringLiteral("Linking the family")))
        throw GedcomError::cancel();
    // The reading's texts and records are let go of; what linking needs is held in few
    // large arrays, which the system gives apart from the heap.
    handBackFreeHeap(mapper.people());

    // The people whose details were left out get them from the second reading.
    const size_t held = mapper.peopleWithDetails();
    const bool again = held < mapper.people();
    if (again)
        input.rewind();
    if (inPieces && again) {
        DetailsInPieces secondReading(input, first.version, held);
        mapper.finish(sink, [&](Details& d) {
            if (!secondReading.next(d))
                input.throwChanged();
        });
    } else {
        GedcomReader secondReading([&input](QByteArray& piece) { return input.next(piece); });
        GedcomNode record;
        ImportReport counted; // the first reading counted everything already
        Mapper details(counted, 0);
        size_t records = 0;
        mapper.finish(sink, [&](Details& d) {
            // The people come in the file's order: the next INDI record is the next person's.
            while (secondReading.readRecord(record))
                if (record.tag == QLatin1String("INDI") && records++ >= held) {
                    d = details.detailsOf(record);
                    return;
                }
            input.throwChanged();
        });
    }
    // The bytes read again must have been the same.
    if (again)
        for (QByteArray rest; input.next(rest);) {
        }
    return report;
}

ImportReport mapInput(GedcomInput& input, const RowSink& sink, const GedcomProgress& progress, size_t detailBudget)
{
    for (;;) {
        try {
            return mapTwice(input, sink, progress, detailBudget);
        } catch (const GedcomInput::Restart&) {
            input.rewind(); // the whole file's text now, from the beginning
        }
    }
}

} // namespace

ImportReport mapGedcomInto(const QByteArray& bytes, const RowSink& sink, const GedcomProgress& progress)
{
    GedcomInput input(bytes);
    return mapInput(input, sink, progress, ImportOptions().heldDetailBytes);
}

MappedFamily mapGedcom(const QByteArray& bytes, const GedcomProgress& progress)
{
    MappedFamily out;
    out.report = mapGedcomInto(
        bytes, [&](const PersonRow& row, size_t index, size_t count) {
            if (index == 0)
                out.rows.reserve(count);
            out.rows.push_back(row);
        },
        progress);
    return out;
}

ImportReport importGedcomFile(const QString& gedcomPath, const QString& familyPath, const ImportOptions& options,
                              const GedcomProgress& progress)
{
    if (SameFile(familyPath, gedcomPath))
        throw GedcomError(QStringLiteral("'%1' is the GEDCOM file itself; choose another name for the family file.")
                              .arg(QDir::toNativeSeparators(familyPath)));
    // Held to the end: the file to be replaced cannot be opened as a family meanwhile.
    const FileLock targetLock = checkTarget(familyPath, options.replaceExisting);
    // The family file is begun with the first record, when the GEDCOM file has been read
    // and linked: a file that cannot be read or is no GEDCOM file is told of first.
    std::optional<FamilyFileBuilder> out;
    const WriteOptions writeOptions{options.replaceExisting, true};
    const size_t progressStep = 50;
    GedcomInput input(gedcomPath);
    ImportReport report;
    try {
        report = mapInput(
            input, [&](const PersonRow& row, size_t index, size_t count) {
                if (!out)
                    out.emplace(familyPath, writeOptions);
                out->add(row);
                if (progress && index % std::max<size_t>(1, count / progressStep) == 0
                    && !progress(70 + static_cast<int>(index * 70 / count) * 30 / 100, QStringLiteral("Writing the family file")))
                    throw GedcomError::cancel();
            },
            progress, options.heldDetailBytes);
        // The mapping has let go of the whole family; the indexes are built next, with a
        // cache of their own.
        handBackFreeHeap(static_cast<size_t>(report.people));
    } catch (...) {
        // The records are stored behind the mapping: one that failed is the error to tell.
        if (out)
            out->throwStoreFailure();
        throw;
    }
    report.source = gedcomPath;
    report.target = familyPath;
    if (!out)
        out.emplace(familyPath, writeOptions);
    GedcomProgress writing;
    if (progress)
        writing = [&](int percent, const QString& phase) { return progress(70 + percent * 30 / 100, phase); };
    out->finish(writing);
    return report;
}

} // namespace gedcom
