// generate: writes a synthetic family file for the benchmarks.
//   generate [--check] FILE COUNT [SEED]
//   generate --check FILE
// --check reads the file back (afterwards, or an existing file) and verifies that every
// relation is stored on both sides; the exit code is 1 when it is not.
#include "bench/family/FamilyCheck.h"
#include "bench/family/FamilyGenerator.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    const bool generate = !(check && args.size() == 1);
    bool countOk = !generate, seedOk = true;
    const int count = args.size() >= 2 ? args[1].toInt(&countOk) : 0;
    const quint32 seed = args.size() >= 3 ? args[2].toUInt(&seedOk) : 1;
    if ((generate && (args.size() < 2 || args.size() > 3)) || !countOk || count < 0 || !seedOk) {
        std::fprintf(stderr, "Usage: generate [--check] FILE COUNT [SEED]\n"
                             "       generate --check FILE\n"
                             "Writes a new family file FILE (it must not exist) of COUNT people.\n");
        return 2;
    }
    try {
        if (generate) {
            const GenerationStats s = GenerateFamily(args[0], count, seed);
            std::printf("%lld people, %lld couples, %lld generations, born %d to %d\n", static_cast<long long>(s.people),
                        static_cast<long long>(s.couples), static_cast<long long>(s.generations), s.firstBirthYear, s.lastBirthYear);
            std::printf("%.2f s: family %.2f s, records %.2f s, indexes %.2f s\n", s.buildSeconds + s.insertSeconds + s.indexSeconds,
                        s.buildSeconds, s.insertSeconds, s.indexSeconds);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    if (check) {
        const QStringList problems = CheckFamily(args[0]);
        for (const QString& p : problems)
            std::fprintf(stderr, "%s\n", qPrintable(p));
        if (!problems.isEmpty())
            return 1;
        std::printf("checked: every relation is stored on both sides\n");
    }
    return 0;
}
