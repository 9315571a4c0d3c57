/*
 * Reads a family store in two scans and reports contradictions between its records, each finding
 * carrying either a mend or the reason there is none. The first scan gathers ids and names into an
 * index, and the second turns relation slots into references into that index. Texts that match no
 * name are then compared again without case and blanks. Only after that are people compared with
 * the relatives they name, and the links found there complete the graph that is searched for
 * parent cycles. The stages append to one list of findings, and a cancelled run returns those
 * gathered so far.
 */
#include "check/Checker.h"

#include "db/RecordStore.h"
#include "db/Schema.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <limits>

namespace familycheck {

// Findings that are only information, such as a relative without a record, do not count, and
// neither does one in state Mended. A fault without a mend counts like any other.
bool FaultsRemain(const std::vector<Finding>& findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return !f.information && f.state != Finding::State::Mended; });
}

// Only findings still in state Found count, so a mend whose state has moved on does not make the
// answer true again.
bool AnythingToMend(const std::vector<Finding>& findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.mend.op != Mend::Op::None && f.state == Finding::State::Found; });
}

namespace {

// Dates are kept as Julian days; these two values are no day anyone was born on.
constexpr qint32 NoDate = std::numeric_limits<qint32>::min();
// One above NoDate, so that an unreadable date stays distinct from an absent one: an absent date
// may be filled from the other spouse's side, an unreadable one is left alone. Test with isDate
// before comparing, since as plain numbers both would count as earlier than any real day.
constexpr qint32 BadDate = NoDate + 1;
bool isDate(qint32 d) { return d != NoDate && d != BadDate; }

// Stored text other than exactly Male or Female, Null included, becomes Unknown; checkChild then
// refuses to choose between the father and the mother column.
enum Sex : quint8 {
    Unknown,
    Male,
    Female
};

// One filled relation slot. A target >= 0 is a record (its index in store order); a
// negative one is -1 - u, u indexing the texts that name no record exactly.
struct Ref {
    // For example, the fourth text without a record (u = 3) is stored as -4, and -1 - (-4) gives 3
    // back. The shift by one keeps text 0 apart from record 0.
    qint32 target;
    quint8 column;
};

// Each date is a Julian day, NoDate or BadDate. One Marriage is stored per filled spouse slot and
// none for an empty one, so a slot's marriage is found by counting filled slots, not by slot
// number.
struct Marriage {
    qint32 start, end;
};

// The slots of a group are taken to lie in consecutive columns; the range tests below and the
// column arithmetic in readGroup, mendByAdding and checkSpouse depend on it.
constexpr quint8 FirstSpouse = schema::spouseColumn(1), LastSpouse = schema::spouseColumn(schema::MaxSpouses);
constexpr quint8 FirstChild = schema::childColumn(1), LastChild = schema::childColumn(schema::MaxChildren);
constexpr quint8 FirstSibling = schema::siblingColumn(1), LastSibling = schema::siblingColumn(schema::MaxSiblings);

bool isParentColumn(int c) { return c == schema::Father || c == schema::Mother; }
bool isSpouseColumn(int c) { return c >= FirstSpouse && c <= LastSpouse; }
bool isChildColumn(int c) { return c >= FirstChild && c <= LastChild; }
bool isSiblingColumn(int c) { return c >= FirstSibling && c <= LastSibling; }
// The first column of the group a slot belongs to; a parent column is a group of its own.
int groupOf(int c)
{
    if (isSpouseColumn(c))
        return FirstSpouse;
    if (isChildColumn(c))
        return FirstChild;
    if (isSiblingColumn(c))
        return FirstSibling;
    return c;
}

// Thrown by tell when the progress callback returns false and caught in run, so a cancel leaves
// the current scan or loop in one step.
struct Cancelled {};

// The stored form of a date, "yyyy-mm-dd"; anything else is BadDate.
qint32 storedDate(QByteArrayView v)
{
    // Null is an absent date, but a text of no length fails the size test below and is BadDate.
    if (v.isNull())
        return NoDate;
    if (v.size() != 10 || v[4] != '-' || v[7] != '-')
        return BadDate;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < len[p]; ++k) {
            const char ch = v[from[p] + k];
            if (ch < '0' || ch > '9')
                return BadDate;
            parts[p] = parts[p] * 10 + (ch - '0');
        }
    // Digits in the right places do not make a date: 1999-02-30 passes the loop, but QDate finds
    // it invalid and it becomes BadDate.
    const QDate d(parts[0], parts[1], parts[2]);
    return d.isValid() ? static_cast<qint32>(d.toJulianDay()) : BadDate;
}

// An absent or unreadable date becomes an invalid QVariant, so the two marker numbers do not get
// into a mend.
QVariant dateValue(qint32 d) { return isDate(d) ? QVariant(QDate::fromJulianDay(d)) : QVariant(); }

bool isAscii(QByteArrayView v)
{
    for (char c : v)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A name with letter case folded, for every alphabet.
QByteArray folded(QByteArrayView v)
{
    // For ASCII, lowering A to Z gives the same bytes as the Unicode path and saves two
    // conversions per name.
    if (isAscii(v)) {
        QByteArray out(v.data(), v.size());
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(v).toCaseFolded().toUtf8();
}

// Letter case folded and every blank dropped: what "the same name but for case and blanks" shares.
QString variantKey(const QString& s)
{
    // For example, 'Anna Maria Berg' and 'annamaria berg' both become 'annamariaberg'.
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace())
            out += c;
    return out.toCaseFolded();
}

QString groupWords(int first)
{
    // Parent columns need no case: each is a group of one slot, which can neither repeat a name
    // nor have a gap.
    if (first == FirstSpouse)
        return QStringLiteral("spouses");
    if (first == FirstChild)
        return QStringLiteral("children");
    return QStringLiteral("brothers and sisters");
}

QString quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// What is wrong with the form of a name: outer blanks, line breaks, control characters.
QString formFaults(const QString& s)
{
    bool control = false, lineBreak = false;
    for (QChar c : s) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            lineBreak = true;
        else if (c.category() == QChar::Other_Control)
            control = true;
    }
    QStringList faults;
    // Reads the first and last character, so s must not be empty; checkNameForm deals with a
    // nameless record before it gets here.
    if (s.front().isSpace() || s.back().isSpace())
        faults << QStringLiteral("blanks before or after it");
    if (lineBreak)
        faults << QStringLiteral("a line break");
    if (control)
        faults << QStringLiteral("control characters");
    return faults.isEmpty() ? QString() : QStringLiteral("has a name with ") + faults.join(QStringLiteral(" and "));
}

// Good for one run: the stages append to the members without clearing them, so a second run would
// hold each person twice. People are handled by their index in store order, which is also the
// index into the vectors kept per person.
class Checker {
public:
    // Both arguments are kept as references and must outlive the checker.
    Checker(RecordStore& store, const Progress& progress) : store_(store),
                                                            progress_(progress) {}

    // The order follows what each stage needs: readRelations looks names up in the table built by
    // readNames, resolveVariants works on the texts readRelations could not match, checkEveryone
    // uses both results, and findParentCycles uses the extra edges that checkEveryone collects.
    Report run()
    {
        Report r;
        try {
            // At least 1, because tellEvery divides by it and the store may be empty.
            total_ = std::max<qint64>(1, store_.recordCount());
            readNames();
            findCaseTwins();
            readRelations();
            resolveVariants();
            checkEveryone();
            findParentCycles();
            tell(100);
        } catch (const Cancelled&) {
            r.cancelled = true;
        }
        // After a cancel during the first scan this counts only the people read until then.
        r.people = static_cast<qint64>(ids_.size());
        r.findings = std::move(findings_);
        return r;
    }

private:
    // --- reading --------------------------------------------------------------------------

    void tell(int percent)
    {
        // An empty callback means no reports and no way to cancel.
        if (progress_ && !progress_(percent))
            throw Cancelled();
    }
    void tellEvery(qint64 done, int from, int span)
    {
        // Reports only when done is a multiple of 16384, which keeps the callback out of most
        // rounds of the loops. With 40000 records, the first scan (from 0, span 25) reports 25 *
        // 16384 / 40000 = 10 at record 16384.
        if ((done & 0x3fff) == 0)
            tell(from + static_cast<int>(span * done / total_));
    }

    int count() const { return static_cast<int>(ids_.size()); }
    QByteArrayView nameBytes(int i) const
    {
        // A name ends where the next one starts, so nameStart_ holds one entry more than there are
        // people. The view points into arena_ and is good only until arena_ is changed.
        const quint32 a = nameStart_[static_cast<size_t>(i)], b = nameStart_[static_cast<size_t>(i) + 1];
        return QByteArrayView(arena_.constData() + a, b - a);
    }
    QString name(int i) const { return QString::fromUtf8(nameBytes(i)); }
    RecordId id(int i) const { return ids_[static_cast<size_t>(i)]; }

    // Masking stands in for a modulo because the table size is a power of two. Storing and
    // searching must use the same seed, or a search would start at a different slot from the one
    // the name was stored from.
    size_t slotOf(QByteArrayView v) const { return qHash(v, 0x9e3779b9u) & mask_; }

    qint32 findExact(QByteArrayView v) const
    {
        // Linear probing: the name itself or the first empty entry (-1) ends the search. An empty
        // entry is sure to come, because readNames keeps the table at most half full.
        for (size_t s = slotOf(v);; s = (s + 1) & mask_) {
            const qint32 i = table_[s];
            if (i < 0 || nameBytes(i) == v)
                return i;
        }
    }

    void readNames()
    {
        store_.scan({schema::Name}, [&](const StoredRow& row) {
            // Cells are numbered by their place in the list of requested columns, not by schema
            // column.
            const QByteArrayView v = row.cell(0);
            ids_.push_back(row.id);
            nameStart_.push_back(static_cast<quint32>(arena_.size()));
            arena_.append(v.data(), v.size());
            tellEvery(count(), 0, 25);
        });
        // This closing entry gives the last name its end, so it has to be in place before
        // checkNameForm calls nameBytes.
        nameStart_.push_back(static_cast<quint32>(arena_.size()));
        for (int i = 0; i < count(); ++i)
            checkNameForm(i);

        // Doubles until there is room for twice the people: 100 people need 200 entries, so 16
        // grows to 256 and the mask becomes 255.
        size_t capacity = 16;
        while (capacity < 2 * ids_.size())
            capacity *= 2;
        mask_ = capacity - 1;
        table_.assign(capacity, -1);
        for (int i = 0; i < count(); ++i) {
            size_t s = slotOf(nameBytes(i));
            // Steps on only past a different name, so two names that hash to one slot both get an
            // entry.
            while (table_[s] >= 0 && nameBytes(table_[s]) != nameBytes(i))
                s = (s + 1) & mask_;
            if (table_[s] < 0) // of two records with one name the first answers: findCaseTwins reports both
                table_[s] = i;
        }
    }

    void checkNameForm(int i)
    {
        const QByteArrayView v = nameBytes(i);
        QString what;
        if (v.isEmpty()) {
            what = QStringLiteral("has no name");
        } else if (isAscii(v)) {
            // The common case, without a string made for every name.
            bool control = false, lineBreak = false;
            for (char c : v) {
                if (c == '\n' || c == '\r')
                    lineBreak = true;
                else if ((c >= 0 && c < 0x20) || c == 0x7f)
                    control = true;
            }
            const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            // The four conditions match what formFaults looks for in ASCII text; if one side
            // changes, the other must follow, or a fault would be passed over here or reported
            // without words.
            if (!control && !lineBreak && !blank(v.front()) && !blank(v.back()))
                return;
            what = formFaults(QString::fromUtf8(v));
        } else {
            what = formFaults(QString::fromUtf8(v));
            if (what.isEmpty())
                return;
        }
        Finding f;
        f.kind = QStringLiteral("name-form");
        f.people << name(i);
        f.problem = QStringLiteral("The record %1 %2.").arg(quoted(name(i)), what);
        f.mend.why = QStringLiteral("a record's name is changed only by the user");
        findings_.push_back(std::move(f));
    }

    // Names equal once letter case is folded: the hash of each folded name, sorted, and
    // only equal hashes compared as text.
    void findCaseTwins()
    {
        std::vector<std::pair<size_t, qint32>> keys;
        keys.reserve(ids_.size());
        for (int i = 0; i < count(); ++i)
            keys.emplace_back(qHash(folded(nameBytes(i))), i);
        std::sort(keys.begin(), keys.end());
        for (size_t a = 0; a < keys.size();) {
            size_t b = a + 1;
            while (b < keys.size() && keys[b].first == keys[a].first)
                ++b;
            if (b - a > 1)
                reportTwins(keys, a, b);
            a = b;
        }
    }

    void reportTwins(const std::vector<std::pair<size_t, qint32>>& keys, size_t a, size_t b)
    {
        // Equal hashes can still belong to different names, so the run is split again by the
        // folded text and groups of one are dropped. A run of 'Ann Lee', 'ANN LEE' and an
        // unrelated name with the same hash gives one finding about the first two.
        QHash<QByteArray, QList<qint32>> byFold;
        for (size_t k = a; k < b; ++k)
            byFold[folded(nameBytes(keys[k].second))] << keys[k].second;
        for (auto it = byFold.cbegin(); it != byFold.cend(); ++it) {
            if (it->size() < 2)
                continue;
            QList<qint32> members = *it;
            std::sort(members.begin(), members.end());
            Finding f;
            f.kind = QStringLiteral("case-twins");
            for (qint32 i : members)
                f.people << name(i);
            f.problem = QStringLiteral("%1 records have names that differ only in letter case or not at all: %2.")
                            .arg(members.size())
                            .arg(f.people.join(QStringLiteral(", ")));
            f.mend.why = QStringLiteral("which record is meant is not known, and no record is merged or renamed");
            findings_.push_back(std::move(f));
        }
    }

    static QList<int> relationPositions()
    {
        // Must hold each column that readRecord and readGroup ask for, because a column left out
        // keeps cell number -1. The first loop runs on past the spouse names to the last marriage
        // end date.
        QList<int> p = {schema::Sex, schema::BirthDay, schema::DeathDay, schema::Father, schema::Mother};
        for (int c = FirstSpouse; c <= schema::marriageEndColumn(schema::MaxSpouses); ++c)
            p << c;
        for (int c = FirstChild; c <= LastChild; ++c)
            p << c;
        for (int c = FirstSibling; c <= LastSibling; ++c)
            p << c;
        return p;
    }

    qint32 resolve(QByteArrayView v)
    {
        const qint32 i = findExact(v);
        if (i >= 0)
            return i;
        // Equal texts share one number, which lets checkPerson notice a repeated relative even
        // when that relative has no record.
        const QByteArray key(v.data(), v.size());
        auto it = unresolvedIndex_.constFind(key);
        if (it == unresolvedIndex_.cend()) {
            it = unresolvedIndex_.insert(key, static_cast<qint32>(unresolved_.size()));
            unresolved_ << QString::fromUtf8(v);
        }
        return -1 - *it;
    }

    void readRelations()
    {
        const QList<int> positions = relationPositions();
        // Maps a schema column to its cell in the scanned row; -1 marks a column that was not
        // requested.
        std::array<int, schema::ColumnCount> cell{};
        cell.fill(-1);
        for (int k = 0; k < positions.size(); ++k)
            cell[static_cast<size_t>(positions[k])] = k;
        const size_t n = ids_.size();
        sex_.assign(n, Unknown);
        born_.assign(n, NoDate);
        died_.assign(n, NoDate);
        // Person i's slots run from refs_[refStart_[i]] up to, but not including,
        // refs_[refStart_[i + 1]], hence n + 1 entries. marriageStart_ divides marriages_ in the
        // same way.
        refStart_.assign(n + 1, 0);
        marriageStart_.assign(n + 1, 0);
        refs_.reserve(n * 6);
        marriages_.reserve(n);

        size_t next = 0;
        qint64 done = 0;
        std::vector<bool> seen(n, false);
        store_.scan(positions, [&](const StoredRow& row) {
            tellEvery(++done, 25, 55);
            size_t i = next;
            // A row that is not the one expected next is looked up by binary search, which needs
            // the first scan to have delivered the ids in ascending order.
            if (i >= n || ids_[i] != row.id) {
                const auto at = std::lower_bound(ids_.begin(), ids_.end(), row.id);
                if (at == ids_.end() || *at != row.id)
                    return; // a record the first scan did not see: a store gives one state to both
                i = static_cast<size_t>(at - ids_.begin());
            }
            next = i + 1;
            // A second row with the same id is ignored, since it would move the bounds already set
            // for that person.
            if (seen[i])
                return;
            seen[i] = true;
            // Records are read in store order, so each one's slots follow the last one's.
            refStart_[i] = static_cast<quint32>(refs_.size());
            marriageStart_[i] = static_cast<quint32>(marriages_.size());
            readRecord(static_cast<int>(i), row, cell);
            refStart_[i + 1] = static_cast<quint32>(refs_.size());
            marriageStart_[i + 1] = static_cast<quint32>(marriages_.size());
        });
        // A record the second scan missed (none, with one state of the file) has no slots.
        for (size_t i = 1; i <= n; ++i) {
            // If person 0 has three slots, 1 and 2 were missed and 3 was read, the starts 0, 3, 0,
            // 3 become 0, 3, 3, 3, which gives both missed people an empty range.
            refStart_[i] = std::max(refStart_[i], refStart_[i - 1]);
            marriageStart_[i] = std::max(marriageStart_[i], marriageStart_[i - 1]);
        }
    }

    // Reports an unreadable date when it is read and still returns BadDate, so later checks can
    // pass over it without reporting it again. Null gives NoDate and is no fault. k is the cell to
    // read; column serves only the message.
    qint32 readDate(int i, const StoredRow& row, int k, int column)
    {
        const QByteArrayView v = row.cell(k);
        const qint32 d = storedDate(v);
        if (d == BadDate) {
            Finding f;
            f.kind = QStringLiteral("not-a-date");
            f.people << name(i);
            f.problem = QStringLiteral("%1 of %2 holds %3, which is not a date of the form yyyy-mm-dd.")
                            .arg(schema::columnName(column), quoted(name(i)), quoted(QString::fromUtf8(v)));
            f.mend.why = QStringLiteral("dates are never edited by a repair");
            findings_.push_back(std::move(f));
        }
        return d;
    }

    // Later code relies on the order of the pushes: the slots of a group lie side by side, so
    // checkPerson can start afresh when the group changes, and spouse slots keep the order of
    // their marriages, which marriageOf counts by.
    void readRecord(int i, const StoredRow& row, const std::array<int, schema::ColumnCount>& cell)
    {
        auto at = [&](int column) { return row.cell(cell[static_cast<size_t>(column)]); };
        const QByteArrayView sex = at(schema::Sex);
        sex_[static_cast<size_t>(i)] = sex == QByteArrayView("Male") ? Male : sex == QByteArrayView("Female") ? Female
                                                                                                              : Unknown;
        born_[static_cast<size_t>(i)] = readDate(i, row, cell[schema::BirthDay], schema::BirthDay);
        died_[static_cast<size_t>(i)] = readDate(i, row, cell[schema::DeathDay], schema::DeathDay);
        for (int c : {schema::Father, schema::Mother}) {
            const QByteArrayView v = at(c);
            if (!v.isEmpty()) // empty text is no parent, as Null is
                refs_.push_back(Ref{resolve(v), static_cast<quint8>(c)});
        }
        readGroup(i, FirstSpouse, schema::MaxSpouses, row, cell);
        readGroup(i, FirstChild, schema::MaxChildren, row, cell);
        readGroup(i, FirstSibling, schema::MaxSiblings, row, cell);
    }

    void readGroup(int i, int first, int size, const StoredRow& row, const std::array<int, schema::ColumnCount>& cell)
    {
        auto at = [&](int column) { return row.cell(cell[static_cast<size_t>(column)]); };
        // Slot numbers from 1, with 0 for none. For slots filled, empty, empty, filled, filled,
        // firstEmpty is 2 and gapAfter is 4. Empty slots after the last name leave gapAfter at 0,
        // and nothing is reported.
        int firstEmpty = 0, gapAfter = 0;
        bool datesInGap = false;
        for (int k = 1; k <= size; ++k) {
            const int column = first + k - 1;
            const QByteArrayView v = at(column);
            // Only Null makes a slot empty here; a text of no length counts as filled, unlike in
            // the parent columns.
            if (v.isNull()) {
                if (firstEmpty == 0)
                    firstEmpty = k;
                if (first == FirstSpouse && (!at(schema::marriageStartColumn(k)).isNull() || !at(schema::marriageEndColumn(k)).isNull()))
                    datesInGap = true;
                continue;
            }
            if (firstEmpty != 0 && gapAfter == 0)
                gapAfter = k;
            refs_.push_back(Ref{resolve(v), static_cast<quint8>(column)});
            if (first == FirstSpouse)
                marriages_.push_back(Marriage{readDate(i, row, cell[static_cast<size_t>(schema::marriageStartColumn(k))], schema::marriageStartColumn(k)),
                                              readDate(i, row, cell[static_cast<size_t>(schema::marriageEndColumn(k))], schema::marriageEndColumn(k))});
        }
        if (gapAfter == 0)
            return;
        Finding f;
        f.kind = QStringLiteral("gap");
        f.people << name(i);
        f.problem = QStringLiteral("Among the %1 of %2, slot %3 is empty and slot %4 is not: the names after the empty slot are not shown.")
                        .arg(groupWords(first), quoted(name(i)))
                        .arg(firstEmpty)
                        .arg(gapAfter);
        // An empty spouse slot's dates belong to nobody; moving a spouse onto them would lose them.
        if (first == FirstSpouse && datesInGap) {
            f.mend.why = QStringLiteral("an empty spouse slot holds marriage dates, which moving the names up would lose");
        } else {
            // The group is named by its first column; which names move where is not worked out
            // here.
            f.mend.op = Mend::Op::CloseGaps;
            f.mend.record = id(i);
            f.mend.column = first;
        }
        findings_.push_back(std::move(f));
    }

    // --- names without an exact record ------------------------------------------------------

    void resolveVariants()
    {
        // One entry per unmatched text: -1 for no record, -2 for several, otherwise the index of
        // the one record that fits.
        variantOf_.assign(static_cast<size_t>(unresolved_.size()), -1);
        if (unresolved_.isEmpty())
            return;
        // Built from the unmatched texts and not from all names, so it stays small when few slots
        // are unmatched. Texts that share a key get the same answer.
        QHash<QString, QList<qint32>> wanted;
        for (qint32 u = 0; u < unresolved_.size(); ++u) {
            const QString key = variantKey(unresolved_[u]);
            // A text of blanks alone folds to nothing and stays at -1; as a key it would match any
            // nameless record.
            if (!key.isEmpty())
                wanted[key] << u;
        }
        for (int i = 0; i < count(); ++i) {
            tellEvery(i, 80, 5);
            const auto it = wanted.constFind(variantKey(name(i)));
            if (it == wanted.cend())
                continue;
            for (qint32 u : *it) {
                qint32& v = variantOf_[static_cast<size_t>(u)];
                // The first fit stores i, the second turns it into -2, and a third leaves it there
                // because the value is no longer -1.
                v = v == -1 ? i : -2; // -2: more than one record fits
            }
        }
    }

    // The record a slot means: its exact name's, or the one record it matches but for case and blanks.
    qint32 meant(const Ref& r) const
    {
        // The negative answers -1 and -2 equal no person's index, so callers can compare the
        // result with a person directly. Call this only once resolveVariants has filled
        // variantOf_.
        if (r.target >= 0)
            return r.target;
        return variantOf_[static_cast<size_t>(-1 - r.target)];
    }
    QString slotText(const Ref& r) const { return r.target >= 0 ? name(r.target) : unresolved_[-1 - r.target]; }

    const Ref* refsBegin(int i) const { return refs_.data() + refStart_[static_cast<size_t>(i)]; }
    const Ref* refsEnd(int i) const { return refs_.data() + refStart_[static_cast<size_t>(i) + 1]; }

    // The slot of t's group (columns lo..hi) that means person i, or null.
    const Ref* slotNaming(int t, int lo, int hi, int i) const
    {
        // Compares through meant, so a link spelled with other case or blanks counts as present;
        // its spelling is reported separately by checkUnresolved.
        for (const Ref* r = refsBegin(t); r != refsEnd(t); ++r)
            if (r->column >= lo && r->column <= hi && meant(*r) == i)
                return r;
        return nullptr;
    }
    int filled(int t, int lo, int hi) const
    {
        return static_cast<int>(std::count_if(refsBegin(t), refsEnd(t), [&](const Ref& r) { return r.column >= lo && r.column <= hi; }));
    }
    const Ref* parentSlot(int t, int column) const
    {
        for (const Ref* r = refsBegin(t); r != refsEnd(t); ++r)
            if (r->column == column)
                return r;
        return nullptr;
    }
    const Marriage& marriageOf(int i, const Ref* r) const
    {
        // Spouse slots are the first group after the parents, one Marriage each, in slot order.
        int k = 0;
        // r must be one of person i's own slots, or the loop would run past them. With spouse
        // slots 1 and 3 filled, slot 3 has one filled slot before it and so gets marriage number
        // 1, not 2.
        for (const Ref* s = refsBegin(i); s != r; ++s)
            if (isSpouseColumn(s->column))
                ++k;
        return marriages_[marriageStart_[static_cast<size_t>(i)] + static_cast<size_t>(k)];
    }

    // --- every person against the people they name ------------------------------------------

    void add(Finding f) { findings_.push_back(std::move(f)); }

    Finding finding(const QString& kind, const QStringList& people, const QString& problem)
    {
        Finding f;
        f.kind = kind;
        f.people = people;
        f.problem = problem;
        return f;
    }

    void checkEveryone()
    {
        for (int i = 0; i < count(); ++i) {
            tellEvery(i, 85, 10);
            checkPerson(i);
        }
    }

    void checkPerson(int i)
    {
        const QString me = name(i);
        // Both dates must be real; a death on the day of birth is accepted.
        if (isDate(born_[static_cast<size_t>(i)]) && isDate(died_[static_cast<size_t>(i)]) && died_[static_cast<size_t>(i)] < born_[static_cast<size_t>(i)]) {
            Finding f = finding(QStringLiteral("death-before-birth"), {me}, QStringLiteral("%1 died before being born.").arg(quoted(me)));
            f.mend.why = QStringLiteral("dates are never edited by a repair");
            add(std::move(f));
        }
        // Holds whom the current group has named so far. Father and Mother are separate groups, so
        // one person in both columns is not reported as repeated.
        std::array<qint32, 16> seenInGroup{};
        int seenCount = 0, group = -1;
        for (const Ref* r = refsBegin(i); r != refsEnd(i); ++r) {
            if (groupOf(r->column) != group) {
                group = groupOf(r->column);
                seenCount = 0;
            }
            qint32 t = r->target;
            // A text that fits exactly one record but for case and blanks is treated from here on
            // like that record's exact name.
            if (t < 0)
                t = checkUnresolved(i, *r);
            // Skipping the person's own name here keeps the pair checks below from comparing a
            // record with itself.
            if (t == i) {
                Finding f = finding(QStringLiteral("own-name"), {me},
                                    QStringLiteral("%1 is named in their own %2.").arg(quoted(me), schema::columnName(r->column)));
                f.mend.why = QStringLiteral("a name is never deleted by a repair");
                add(std::move(f));
                continue;
            }
            // For a known person the key is the index, so an exact name and a variant of it in one
            // group count as a repeat. Otherwise it is the negative target, which is the same for
            // equal texts.
            const qint32 key = t >= 0 ? t : r->target;
            if (std::find(seenInGroup.begin(), seenInGroup.begin() + seenCount, key) != seenInGroup.begin() + seenCount) {
                Finding f = finding(QStringLiteral("repeated"), {me, slotText(*r)},
                                    QStringLiteral("%1 is named twice among the %2 of %3 (again in %4).")
                                        .arg(quoted(t >= 0 ? name(t) : slotText(*r)), groupWords(group), quoted(me), schema::columnName(r->column)));
                f.mend.why = QStringLiteral("a name is never deleted by a repair");
                add(std::move(f));
                continue;
            }
            seenInGroup[static_cast<size_t>(seenCount++)] = key;
            // There is no single record to compare with; the key was stored only so that a repeat
            // of the text is noticed.
            if (t < 0)
                continue;
            if (isParentColumn(r->column))
                checkParent(i, t, r->column);
            else if (isChildColumn(r->column))
                checkChild(i, t);
            else if (isSpouseColumn(r->column))
                checkSpouse(i, t, r);
            else
                checkSibling(i, t);
        }
    }

    // A slot naming no record exactly: the one record it matches but for case and blanks, or none.
    qint32 checkUnresolved(int i, const Ref& r)
    {
        // Adds a finding in each case, but returns a person only when a single record fits, so
        // that checkPerson goes on to the pair checks with it.
        const QString me = name(i), text = slotText(r);
        const qint32 v = meant(r);
        const QString column = schema::columnName(r.column);
        if (v == -1) {
            Finding f = finding(QStringLiteral("no-record"), {me, text},
                                QStringLiteral("%1 of %2 names %3, who has no record.").arg(column, quoted(me), quoted(text)));
            // FaultsRemain passes over this finding, so a family with such relatives can still be
            // without faults.
            f.information = true;
            f.mend.why = QStringLiteral("a relative without a record is allowed");
            add(std::move(f));
            return -1;
        }
        if (v == -2) {
            Finding f = finding(QStringLiteral("variant"), {me, text},
                                QStringLiteral("%1 of %2 holds %3, which matches no record exactly and several records when letter case and blanks are ignored.")
                                    .arg(column, quoted(me), quoted(text)));
            f.mend.why = QStringLiteral("more than one record could be meant");
            add(std::move(f));
            return -1;
        }
        const QString own = name(v);
        Finding f = finding(QStringLiteral("variant"), {me, own},
                            QStringLiteral("%1 of %2 holds %3, which matches no record exactly; the record is %4.")
                                .arg(column, quoted(me), quoted(text), quoted(own)));
        const int first = groupOf(r.column);
        const int last = first == FirstSpouse ? LastSpouse : first == FirstChild ? LastChild
                                                         : first == FirstSibling ? LastSibling
                                                                                 : first;
        // The count includes this slot itself, so more than 1 means that another slot of the group
        // names the same record; rewriting this one would put the same name there twice.
        int sameInGroup = 0;
        for (const Ref* s = refsBegin(i); s != refsEnd(i); ++s)
            if (s->column >= first && s->column <= last && meant(*s) == v)
                ++sameInGroup;
        if (v == i) {
            f.mend.why = QStringLiteral("the slot names the record's own person");
        } else if (sameInGroup > 1) {
            f.mend.why = QStringLiteral("%1 is named in that group already, and a name is never deleted").arg(quoted(own));
        } else {
            f.mend.op = Mend::Op::Rewrite;
            f.mend.record = id(i);
            f.mend.column = r.column;
            f.mend.text = own;
            // The text found in the slot goes along with the mend, next to the name that replaces
            // it.
            f.mend.expected = text;
        }
        add(std::move(f));
        return v;
    }

    void checkBirthOrder(int child, int parent, bool mother)
    {
        const qint32 born = born_[static_cast<size_t>(child)];
        // Without a real birth date for the child there is nothing to compare.
        if (!isDate(born))
            return;
        const QString c = name(child), p = name(parent);
        if (isDate(born_[static_cast<size_t>(parent)]) && born < born_[static_cast<size_t>(parent)]) {
            Finding f = finding(QStringLiteral("child-before-parent"), {c, p},
                                QStringLiteral("%1 was born before their parent %2.").arg(quoted(c), quoted(p)));
            f.mend.why = QStringLiteral("dates are never edited by a repair");
            add(std::move(f));
        }
        // Only a mother is tested, because a child can be born after its father's death. A birth
        // on the day she died is accepted.
        if (mother && isDate(died_[static_cast<size_t>(parent)]) && born > died_[static_cast<size_t>(parent)]) {
            Finding f = finding(QStringLiteral("child-after-mother"), {c, p},
                                QStringLiteral("%1 was born after the death of their mother %2.").arg(quoted(c), quoted(p)));
            f.mend.why = QStringLiteral("dates are never edited by a repair");
            add(std::move(f));
        }
    }

    // The missing side of a link: `who` into the first free slot of t's group, when it has one.
    bool mendByAdding(Finding& f, int t, int first, int last, const QString& who, const QString& slotWords)
    {
        // last - first is one less than the number of slots: with five slots it is 4, so five
        // filled ones mean the group is full and four leave one free.
        if (filled(t, first, last) > last - first) {
            f.mend.why = QStringLiteral("%1 has no free %2 slot").arg(quoted(name(t)), slotWords);
            return false;
        }
        f.mend.op = Mend::Op::AddToGroup;
        f.mend.record = id(t);
        // The first column stands for the whole group; the free slot itself is not chosen here.
        f.mend.column = first;
        f.mend.text = who;
        return true;
    }

    // i names t as father or mother.
    void checkParent(int i, int t, int column)
    {
        // Runs before the early return, so dates are compared even when both sides agree on the
        // link. checkChild compares them only for a child that does not name i, so the same pair
        // is not reported from both sides.
        checkBirthOrder(i, t, column == schema::Mother);
        if (slotNaming(t, FirstChild, LastChild, i))
            return;
        // Kept as (parent, child). The parent does not list this child, so findParentCycles could
        // not find the link through the parent's own slots.
        extraEdges_.emplace_back(t, i);
        const QString me = name(i), parent = name(t);
        Finding f = finding(QStringLiteral("one-sided"), {me, parent},
                            QStringLiteral("%1 names %2 as %3, but %2 does not list %1 among the children.")
                                .arg(quoted(me), quoted(parent), column == schema::Father ? QStringLiteral("father") : QStringLiteral("mother")));
        mendByAdding(f, t, FirstChild, LastChild, me, QStringLiteral("child"));
        add(std::move(f));
    }

    // i lists t as a child.
    void checkChild(int i, int t)
    {
        if (slotNaming(t, schema::Father, schema::Mother, i))
            return; // t names i: its own check covers the pair
        const Sex sex = static_cast<Sex>(sex_[static_cast<size_t>(i)]);
        // Only a parent recorded as Female is held to the test against the mother's death; Unknown
        // is not.
        checkBirthOrder(t, i, sex == Female);
        const QString me = name(i), child = name(t);
        Finding f = finding(QStringLiteral("one-sided"), {me, child},
                            QStringLiteral("%1 lists %2 as a child, but %2 names %1 neither as father nor as mother.").arg(quoted(me), quoted(child)));
        if (sex == Unknown) {
            f.mend.why = QStringLiteral("%1 has no sex recorded, so father or mother is not guessed").arg(quoted(me));
        } else {
            const int column = sex == Male ? schema::Father : schema::Mother;
            // A filled column blocks the mend even when its text names no record, since setting
            // the parent would replace that name.
            if (const Ref* held = parentSlot(t, column)) {
                f.mend.why = QStringLiteral("%1 names %2 as %3").arg(quoted(child), quoted(slotText(*held)), sex == Male ? QStringLiteral("father") : QStringLiteral("mother"));
            } else {
                f.mend.op = Mend::Op::SetParent;
                f.mend.record = id(t);
                f.mend.column = column;
                f.mend.text = me;
            }
        }
        add(std::move(f));
    }

    void checkSpouse(int i, int t, const Ref* r)
    {
        const QString me = name(i), spouse = name(t);
        const Marriage& mine = marriageOf(i, r);
        const Ref* back = slotNaming(t, FirstSpouse, LastSpouse, i);
        if (!back) {
            Finding f = finding(QStringLiteral("one-sided"), {me, spouse},
                                QStringLiteral("%1 lists %2 as a spouse, but %2 does not list %1.").arg(quoted(me), quoted(spouse)));
            // The dates i holds for this marriage travel with the name, so the new spouse entry
            // does not start without them. With no free slot there is no mend to carry them.
            if (mendByAdding(f, t, FirstSpouse, LastSpouse, me, QStringLiteral("spouse"))) {
                f.mend.start = dateValue(mine.start);
                f.mend.end = dateValue(mine.end);
            }
            add(std::move(f));
            return;
        }
        // A pair that lists each other is reached from both people; only the one with the lower
        // index goes on.
        if (t < i)
            return; // the pair's dates were compared from t's side
        const Marriage& theirs = marriageOf(t, back);
        // Slot numbers count from 1. A couple may sit in different slots, say the second for one
        // and the first for the other, so each side needs its own number to find its date columns.
        const int mySlot = r->column - FirstSpouse + 1, theirSlot = back->column - FirstSpouse + 1;
        bool disagree = false;
        for (int end = 0; end < 2; ++end) {
            const qint32 a = end ? mine.end : mine.start, b = end ? theirs.end : theirs.start;
            const QString what = end ? QStringLiteral("end") : QStringLiteral("start");
            if (isDate(a) && isDate(b)) {
                // Only noted here, so that a difference in both start and end gives one finding
                // after the loop.
                disagree = disagree || a != b;
            } else if (isDate(a) != isDate(b) && a != BadDate && b != BadDate) {
                // Exactly one side has a real date and the other has none. If i holds 1901-05-04
                // and t holds Null, the date goes to t, into the columns of t's slot for i. An
                // unreadable date on either side does not get this far.
                const bool mineHas = isDate(a);
                const int to = mineHas ? t : i;
                const QString toName = mineHas ? spouse : me, fromName = mineHas ? me : spouse;
                const int slot = mineHas ? theirSlot : mySlot;
                Finding f = finding(QStringLiteral("one-sided-date"), {toName, fromName},
                                    QStringLiteral("The marriage of %1 and %2 has a %3 date on the side of %2 only.").arg(quoted(toName), quoted(fromName), what));
                f.mend.op = Mend::Op::CopyDate;
                f.mend.record = id(to);
                f.mend.column = end ? schema::marriageEndColumn(slot) : schema::marriageStartColumn(slot);
                f.mend.start = dateValue(mineHas ? a : b);
                f.mend.expected = fromName;
                add(std::move(f));
            }
        }
        if (disagree) {
            Finding f = finding(QStringLiteral("marriage-dates"), {me, spouse},
                                QStringLiteral("%1 and %2 give their marriage different dates.").arg(quoted(me), quoted(spouse)));
            f.mend.why = QStringLiteral("a repair never chooses between two dates");
            add(std::move(f));
        }
    }

    void checkSibling(int i, int t)
    {
        // Only the link itself is compared; whether the two have the same parents is not looked
        // at.
        if (slotNaming(t, FirstSibling, LastSibling, i))
            return;
        const QString me = name(i), other = name(t);
        Finding f = finding(QStringLiteral("one-sided"), {me, other},
                            QStringLiteral("%1 lists %2 as a brother or sister, but %2 does not list %1.").arg(quoted(me), quoted(other)));
        mendByAdding(f, t, FirstSibling, LastSibling, me, QStringLiteral("brother or sister"));
        add(std::move(f));
    }

    // --- parent cycles ------------------------------------------------------------------------

    // Parent to child: the children a record lists, and those naming it that it does not list.
    void findParentCycles()
    {
        // extrasOf finds a parent's edges by binary search, which needs them sorted.
        std::sort(extraEdges_.begin(), extraEdges_.end());
        const size_t n = ids_.size();
        // The search goes depth first with its own stack, so a long line of descent does not use
        // up the call stack. Meeting a child of colour 1 closes a circle; for colour 2, everything
        // below has been searched already.
        std::vector<quint8> colour(n, 0); // 0 unseen, 1 on the path, 2 done
        struct Frame {
            qint32 node;
            // The place to go on from when the search comes back to this person. With 6 refs, 0 to
            // 5 are refs and 6 is the first extra edge.
            qint32 next; // refs first, then extra edges
        };
        std::vector<Frame> path;
        auto extrasOf = [&](qint32 p) {
            // The comparison looks only at the parent, so the -1 in the search value has no
            // effect.
            return std::equal_range(extraEdges_.begin(), extraEdges_.end(), std::pair<qint32, qint32>(p, -1),
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        };
        for (qint32 root = 0; root < static_cast<qint32>(n); ++root) {
            if (colour[static_cast<size_t>(root)])
                continue;
            tellEvery(root, 95, 5);
            path.push_back(Frame{root, 0});
            colour[static_cast<size_t>(root)] = 1;
            while (!path.empty()) {
                // Fetched anew in each round: push_back below may move the frames, so this
                // reference must not be used after it.
                Frame& top = path.back();
                const qint32 p = top.node;
                const qint32 refCount = static_cast<qint32>(refsEnd(p) - refsBegin(p));
                qint32 child = -1;
                while (child < 0) {
                    const qint32 k = top.next++;
                    if (k < refCount) {
                        const Ref& r = refsBegin(p)[k];
                        // Slots of other groups, and child slots that do not mean exactly one
                        // record, leave child negative, and the loop moves on to the next entry.
                        if (isChildColumn(r.column))
                            child = meant(r);
                        continue;
                    }
                    const auto [lo, hi] = extrasOf(p);
                    if (k - refCount < hi - lo) {
                        child = (lo + (k - refCount))->second;
                        continue;
                    }
                    break;
                }
                // A negative child means both lists are used up, so the person is done and leaves
                // the path. People listed as their own child are passed over, since checkPerson
                // reports them as own-name.
                if (child < 0 || child == p) {
                    if (child < 0) {
                        colour[static_cast<size_t>(p)] = 2;
                        path.pop_back();
                    }
                    continue;
                }
                if (colour[static_cast<size_t>(child)] == 1) {
                    // The circle is reported but not walked again. People enter the path only at
                    // colour 0, so the search ends however many circles there are.
                    reportCycle(path, child);
                } else if (colour[static_cast<size_t>(child)] == 0) {
                    colour[static_cast<size_t>(child)] = 1;
                    path.push_back(Frame{child, 0});
                }
            }
        }
    }

    // back must be on the path, otherwise people would be empty when its front is read below.
    template <typename Path>
    void reportCycle(const Path& path, qint32 back)
    {
        QStringList people;
        bool in = false;
        for (const auto& frame : path) {
            in = in || frame.node == back;
            // With the path D, A, B and back = A, the list is A, B: D led to the circle but is not
            // part of it.
            if (in)
                people << name(frame.node);
        }
        QString chain = quoted(people.front());
        // k runs up to the size itself, and the modulo brings the last step back to the first
        // person: A and B give 'A' is a parent of 'B', who is a parent of 'A'.
        for (int k = 1; k <= people.size(); ++k)
            chain += (k == 1 ? QStringLiteral(" is a parent of ") : QStringLiteral(", who is a parent of ")) + quoted(people[k % people.size()]);
        Finding f = finding(QStringLiteral("parent-cycle"), people, QStringLiteral("Parents go round in a circle: %1.").arg(chain));
        f.mend.why = QStringLiteral("which relation is wrong is not known, and a name is never deleted");
        add(std::move(f));
    }

    RecordStore& store_;
    const Progress& progress_;
    qint64 total_ = 1;

    // The UTF-8 bytes of the names end to end, without separators; nameStart_ tells where each
    // begins.
    QByteArray arena_;
    std::vector<quint32> nameStart_;
    std::vector<RecordId> ids_;
    // Hash table from a name to its person's index, with -1 for an empty entry; mask_ is its size
    // minus one.
    std::vector<qint32> table_;
    size_t mask_ = 0;

    std::vector<quint8> sex_;
    std::vector<qint32> born_, died_;
    std::vector<quint32> refStart_, marriageStart_;
    std::vector<Ref> refs_;
    std::vector<Marriage> marriages_;
    // Gives each unmatched text its number, which is its position in both unresolved_ and
    // variantOf_.
    QHash<QByteArray, qint32> unresolvedIndex_;
    QStringList unresolved_;
    std::vector<qint32> variantOf_;
    std::vector<std::pair<qint32, qint32>> extraEdges_;

    std::vector<Finding> findings_;
};

} // namespace

// The name index and the other working data live only for this call; the findings are moved into
// the report.
Report Check(RecordStore& store, const Progress& progress) { return Checker(store, progress).run(); }

} // namespace familycheck
