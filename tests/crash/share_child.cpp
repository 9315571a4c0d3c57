// One of two programs working on one shared family at once (tst_twoprograms): commands of
// the family layer on a few people both programs pick, so that their commands meet on the
// same records: children and spouses added (often the very ones the other program adds),
// deleted, remarks rewritten.
//
//   share_child URI SEED COMMANDS PEOPLE
//       says "ready" once the family is open, starts at a line on standard input, then one
//       line per command: "added child P|K" (made K's record), "listed child P|K" (K had a
//       record already), "added spouse P|S", "deleted N", "remark P", "skip ..." when there
//       was nothing to do, "fail TEXT" when the command failed; " again" ends the line of a
//       command that ran more than once after conflicts; at the end "stored N" and
//       "retries N" (commands run again after a conflict with the other program).
//
// The people are "Base 0" .. "Base PEOPLE-1" (even ones male, each with the next as a
// couple); their children are "Kid k of Base p" (k < 6), the couples' "Kid c of Base f and
// Base m" (c < 3), and their spouses "Mate m of Base p" (m < 2). Only Kids 4 and 5, the
// couples' Kid 2 and Mate 1 are ever deleted, so every other one a program added must be
// there at the end.
// (So few that a child's brothers and sisters, from both parents, never fill its slots.)
// A command reads what it needs inside its own transaction, as the window shows the
// individual as stored: the server's serialization then keeps the two programs apart.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"
#include "family/Children.h"
#include "family/Individuals.h"
#include "family/RelationGroups.h"
#include "family/Spouses.h"
#include "family/Transaction.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    const QByteArray b = line.toUtf8() + '\n';
    if (::write(STDOUT_FILENO, b.constData(), static_cast<size_t>(b.size())) != b.size())
        std::_Exit(3);
}

class Work {
public:
    Work(Database& db, Recordset& rs, std::uint32_t seed, int people) : s_{db, rs},
                                                                        rng_(seed),
                                                                        seed_(seed),
                                                                        people_(people) {}

    void command()
    {
        const int p = pick(people_);
        const QString base = QStringLiteral("Base %1").arg(p);
        const int roll = pick(100);
        QString done;
        if (roll < 20) {
            // A child of a couple, from the father or from the mother, with the other as
            // the other parent: the other program may be adding the same child from the other side.
            const QString father = QStringLiteral("Base %1").arg(p & ~1), mother = QStringLiteral("Base %1").arg(p | 1);
            const QString kid = QStringLiteral("Kid %1 of %2 and %3").arg(pick(3)).arg(father, mother);
            done = pick(2) == 0 ? addChild(father, kid, mother) : addChild(mother, kid, father);
        } else if (roll < 45)
            done = addChild(base, pick(3) == 0 ? QStringLiteral("Kid %1 of %2").arg(4 + pick(2)).arg(base) : QString(),
                            roll < 28 ? kFirstMate : QString());
        else if (roll < 65)
            done = addSpouse(base, QStringLiteral("Mate %1 of %2").arg(pick(2)).arg(base));
        else if (roll < 82) {
            const int which = pick(3);
            done = remove(which == 0   ? QStringLiteral("Kid %1 of %2").arg(4 + pick(2)).arg(base)
                          : which == 1 ? QStringLiteral("Kid 2 of Base %1 and Base %2").arg(p & ~1).arg(p | 1)
                                       : QStringLiteral("Mate 1 of %1").arg(base));
        } else
            done = remark(base);
        say(done);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Runs `body` as one command: its own transaction, run again on a conflict.
    QString asCommand(const std::function<QString()>& body)
    {
        int attempts = 0;
        try {
            const QString done = familyops::RetryOnConflict(s_, [&] {
                ++attempts;
                familyops::Transaction t(s_);
                const QString result = body();
                t.commit();
                return result;
            });
            return attempts > 1 ? done + QStringLiteral(" again") : done;
        } catch (const DbError& e) {
            return QStringLiteral("fail ") + e.text();
        }
    }

    QString text(int column) const
    {
        const QVariant v = s_.rs.field(column);
        return v.isNull() ? QString() : v.toString();
    }

    // Asks addChild for the first spouse as the other parent when that is a mate.
    static inline const QString kFirstMate = QStringLiteral("<first mate>");

    // The child `named` of `base`, or the next of its children 0..3 not yet listed (which
    // the other program is likely to be adding too), with `other` as the other parent.
    QString addChild(const QString& base, const QString& named, const QString& otherParent)
    {
        return asCommand([&] {
            if (!FindIndividual(s_.rs, base))
                return QStringLiteral("skip no %1").arg(base);
            QStringList children = GroupNames(s_.rs, ChildSlots);
            QString kid = named;
            for (int k = 0; kid.isEmpty() && k < 4; ++k)
                if (!children.contains(QStringLiteral("Kid %1 of %2").arg(k).arg(base)))
                    kid = QStringLiteral("Kid %1 of %2").arg(k).arg(base);
            if (kid.isEmpty())
                return QStringLiteral("skip child %1|all").arg(base);
            if (children.contains(kid) || children.size() >= schema::MaxChildren)
                return QStringLiteral("skip child %1|%2").arg(base, kid);
            children << kid;
            QString other = otherParent;
            if (other == kFirstMate)
                other = text(schema::spouseColumn(1)).startsWith(QLatin1String("Mate ")) ? text(schema::spouseColumn(1)) : QString();
            const bool made = familyops::AddChild(s_, {.individual = base, .individualSex = text(schema::Sex), .children = children, .otherParent = other},
                                                  [] { return QString(); });
            return QStringLiteral("%1 child %2|%3").arg(made ? QStringLiteral("added") : QStringLiteral("listed"), base, kid);
        });
    }

    QString addSpouse(const QString& base, const QString& mate)
    {
        return asCommand([&] {
            if (!FindIndividual(s_.rs, base))
                return QStringLiteral("skip no %1").arg(base);
            QStringList spouses = GroupNames(s_.rs, SpouseSlots);
            if (spouses.contains(mate) || spouses.size() >= schema::MaxSpouses || IsRecorded(s_, mate))
                return QStringLiteral("skip spouse %1|%2").arg(base, mate);
            QStringList periods;
            for (int k = 1; k <= spouses.size(); ++k)
                periods << familyops::PeriodLine(s_.rs.field(schema::marriageStartColumn(k)), s_.rs.field(schema::marriageEndColumn(k)));
            const QDate start(1900 + pick(100), 1 + pick(12), 1 + pick(28));
            spouses << mate;
            periods << familyops::PeriodLine(QVariant(start), QVariant());
            familyops::StoreMarriage(s_, {.individual = base, .individualSex = text(schema::Sex), .spouses = spouses, .periods = periods, .spouse = mate, .start = start, .end = std::nullopt});
            return QStringLiteral("added spouse %1|%2").arg(base, mate);
        });
    }

    QString remove(const QString& name)
    {
        return asCommand([&] {
            if (!IsRecorded(s_, name))
                return QStringLiteral("skip delete %1").arg(name);
            familyops::DeleteIndividual(s_, name);
            return QStringLiteral("deleted %1").arg(name);
        });
    }

    QString remark(const QString& base)
    {
        return asCommand([&] {
            if (!FindIndividual(s_.rs, base))
                return QStringLiteral("skip no %1").arg(base);
            familyops::EditOwnField(s_, schema::Remark, QStringLiteral("Written by %1, command %2").arg(seed_).arg(++remarks_));
            return QStringLiteral("remark %1").arg(base);
        });
    }

    familyops::Store s_;
    std::mt19937 rng_;
    std::uint32_t seed_;
    int people_;
    int remarks_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const QString uri = QString::fromLocal8Bit(argv[1]);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const int commands = std::atoi(argv[3]);
    const int people = std::atoi(argv[4]);
    try {
        auto db = Database::OpenDatabase(uri);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        say(QStringLiteral("ready"));
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        Work work(*db, *rs, seed, people);
        for (int i = 0; i < commands; ++i)
            work.command();
    } catch (const DbError& e) {
        say(QStringLiteral("fail ") + e.text());
        return 1;
    }
    say(QStringLiteral("stored %1").arg(familyops::CommandsStored()));
    say(QStringLiteral("retries %1").arg(familyops::CommandsRetried()));
    return 0;
}
