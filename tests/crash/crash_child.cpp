// The child of the crash test: makes the change stream on a family file until it is
// killed, writing one line to standard output after every committed transaction.
//
//   crash_child run FILE SEED [W]             "ready" once open, then "c" per commit;
//       with W > 0 it kills itself right before its Wth write to the file itself (not the
//       journal), with W < 0 before its -Wth write that makes the file longer: so as to
//       die while a commit has the file half written. It says "k" before it does.
//   crash_child replay FILE SEED K OUT_K OUT_K1
//       makes the same changes on a copy of the file the run started from, without
//       syncing, and copies the file as it stood after commit K and after commit K+1.
//
// On a family on a server (FILE a postgresql:// address) commits are counted by the family
// layer itself, and:
//   run: a command that fails (the server went away) ends the changes with "e TEXT"; once
//       a line comes on standard input, one more individual is added ("c" again), and the
//       child exits 0, or 1 with "f TEXT" when that fails too.
//   replay: writes the family's dump (DumpSharedFamily, one record a line) to OUT_K and
//       OUT_K1 instead of copying a file.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "db/Recordset.h"
#include "family/Individuals.h"
#include "family/Transaction.h"
#include "tests/crash/ChangeStream.h"
#include "tests/robust/FaultVfs.h"

#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

namespace {

void say(const char* line)
{
    // Unbuffered: whatever the parent reads was said before the kill.
    const size_t n = std::strlen(line);
    if (::write(STDOUT_FILENO, line, n) != static_cast<ssize_t>(n))
        std::_Exit(3);
}

// The file's bytes right after a commit: every page is written then, and the journal is gone.
void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        std::_Exit(4);
}

void writeDump(const QString& uri, const QString& to)
{
    QFile f(to);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(DumpSharedFamily(uri).join(QLatin1Char('\n')).toUtf8()) < 0)
        std::_Exit(4);
}

void sayText(char tag, const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    say((QByteArray(1, tag) + ' ' + line.toUtf8() + '\n').constData());
}

// The family on a server: commits are the family layer's own count.
int onServer(const QString& mode, const QString& uri, std::uint32_t seed, char** argv, int argc)
{
    long reported = 0;
    std::function<bool()> keepGoing;
    if (mode == QLatin1String("run")) {
        keepGoing = [&] {
            for (; reported < familyops::CommandsStored(); ++reported)
                say("c\n");
            return true;
        };
    } else if (mode == QLatin1String("replay") && argc == 7) {
        const long k = std::strtol(argv[4], nullptr, 10);
        const QString outK = QString::fromLocal8Bit(argv[5]);
        const QString outK1 = QString::fromLocal8Bit(argv[6]);
        keepGoing = [=] {
            if (familyops::CommandsStored() == k)
                writeDump(uri, outK);
            if (familyops::CommandsStored() == k + 1) {
                writeDump(uri, outK1);
                std::_Exit(0);
            }
            return true;
        };
    } else {
        return 2;
    }

    std::unique_ptr<Database> db;
    std::unique_ptr<Recordset> rs;
    try {
        db = Database::OpenDatabase(uri);
        rs = db->OpenRecordset(QStringLiteral("Individual"));
    } catch (const DbError& e) {
        sayText('f', e.text());
        return 1;
    }
    if (mode == QLatin1String("run"))
        say("ready\n");
    try {
        RunChangeStream(*db, *rs, seed, keepGoing);
    } catch (const DbError& e) {
        if (mode != QLatin1String("run")) {
            sayText('f', e.text());
            return 1;
        }
        keepGoing();
        sayText('e', e.text());
    }
    // The server is back: the next command must work on the same open family.
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    try {
        familyops::AddIndividual({*db, *rs}, QStringLiteral("After restart %1").arg(seed), [] { return QString(); });
    } catch (const DbError& e) {
        sayText('f', e.text());
        return 1;
    }
    keepGoing();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (recordstore::isShared(path))
        return onServer(mode, path, seed, argv, argc);
    Database::setVfsName(faultvfs::name());

    long commits = 0;
    if (mode == QLatin1String("run")) {
        faultvfs::setOnJournalDeleted([&] {
            ++commits;
            say("c\n");
        });
        if (argc == 5) {
            const int w = std::atoi(argv[4]);
            faultvfs::setOnDatabaseWrite([w](bool extends) {
                static int writes = 0, extending = 0;
                writes += 1;
                extending += extends ? 1 : 0;
                if ((w > 0 && writes == w) || (w < 0 && extends && extending == -w)) {
                    say("k\n");
                    ::raise(SIGKILL);
                }
            });
        }
    } else if (mode == QLatin1String("replay") && argc == 7) {
        const long k = std::strtol(argv[4], nullptr, 10);
        const QString outK = QString::fromLocal8Bit(argv[5]);
        const QString outK1 = QString::fromLocal8Bit(argv[6]);
        faultvfs::setSyncsSkipped(true);
        if (k == 0)
            copyFile(path, outK);
        faultvfs::setOnJournalDeleted([&, k, outK, outK1] {
            ++commits;
            if (commits == k)
                copyFile(path, outK);
            if (commits == k + 1) {
                copyFile(path, outK1);
                std::_Exit(0);
            }
        });
    } else {
        return 2;
    }

    try {
        auto db = Database::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("Individual"));
        if (mode == QLatin1String("run"))
            say("ready\n");
        RunChangeStream(*db, *rs, seed, [] { return true; });
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
