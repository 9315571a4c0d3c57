#include "gedcom/FamilyFileWriter.h"

#include "db/Database.h"
#include "db/DateTest.h"
#include "db/DbError.h"
#include "db/RecordStore.h"
#include "gedcom/BulkInsertThread.h"
#include "gedcom/GedcomError.h"
#include "gedcom/Utf8.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace gedcom {
namespace {

// The family is loaded into a file made afresh beside the target under a name nobody can
// guess, so nothing planted there in advance (a link to another file) is written through;
// the temporary files of imports that were killed are removed on the way.
QString newTemporaryFile(const QString& target)
{
    wholefile::Temporary t;
    QString why;
    if (!wholefile::createTemporary(target, t, why))
        throw GedcomError(QStringLiteral("The family file '%1' could not be written: %2.")
                              .arg(QDir::toNativeSeparators(target), why));
    ::close(t.fd);
    return t.path;
}

void syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void removeTemp(const QString& tmp)
{
    if (recordstore::isShared(tmp))
        return; // the server's family goes with the transaction that was loading it
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
}

void moveIntoPlace(const QString& tmp, const QString& target, bool replace)
{
    const QByteArray from = QFile::encodeName(tmp);
    const QByteArray to = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    int rc = 0;
    if (replace) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        // Refuse a file that appeared meanwhile instead of overwriting it.
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            rc = ::link(from.constData(), to.constData());
            if (rc == 0)
                ::unlink(from.constData());
        }
    }
    if (rc != 0) {
        const int err = errno;
        if (err == EEXIST)
            throw GedcomError(QStringLiteral("The file '%1' already exists.").arg(QDir::toNativeSeparators(target)));
        throw GedcomError(QStringLiteral("The family file '%1' could not be put in place: %2.")
                              .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(strerror(err))));
    }
}

// One record's values straight into the store's row buffer as UTF-8: no string per column.
class RowBinder {
public:
    explicit RowBinder(NewRow& row) : row_(row) {}

    void text(int column, const QString& s)
    {
        if (s.isNull())
            return;
        const qsizetype from = row_.buffer().size();
        appendUtf8(row_.buffer(), s);
        row_.endCell(column, from);
    }

    void date(int column, const DateCell& d)
    {
        if (d.date.isValid()) {
            int y = 0, m = 0, dd = 0;
            d.date.getDate(&y, &m, &dd);
            if (y < 1 || y > 9999) {
                text(column, datetest::storage(d.date));
                return;
            }
            // datetest::storage's "yyyy-mm-dd".
            const qsizetype from = row_.buffer().size();
            char iso[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10), '-',
                            char('0' + m / 10), char('0' + m % 10), '-', char('0' + dd / 10), char('0' + dd % 10)};
            row_.buffer().append(iso, sizeof iso);
            row_.endCell(column, from);
        } else {
            text(column, d.text);
        }
    }

private:
    NewRow& row_;
};

// Which record, among thousands, the user can look at in the GEDCOM file.
GedcomError recordNotStored(const QString& shownTarget, const QString& name, const DbError& e)
{
    const QString who = name.size() > 60 ? name.left(60) + QStringLiteral("...") : name;
    return GedcomError(QStringLiteral("The family file '%1' could not be written: %2")
                           .arg(shownTarget, QStringLiteral("the record of '%1': %2").arg(who, e.text())));
}

} // namespace

FileLock checkTarget(const QString& target, bool replaceExisting)
{
    // A family on a server is made inside the transaction that loads it: no file, no lock.
    if (recordstore::isShared(target))
        return {};
    const QFileInfo fi(target);
    const QString shown = QDir::toNativeSeparators(target);
    if (target.isEmpty())
        throw GedcomError(QStringLiteral("No family file name was given."));
    if (!QFileInfo(fi.absolutePath()).isDir())
        throw GedcomError(QStringLiteral("The folder of '%1' does not exist.").arg(shown));
    if (!fi.exists() && !fi.isSymLink())
        return {};
    if (!replaceExisting)
        throw GedcomError(QStringLiteral("The file '%1' already exists.").arg(shown));
    if (fi.isDir())
        throw GedcomError(QStringLiteral("'%1' is a folder.").arg(shown));
    // A family open in a program holds its lock; replacing the file under it would lose
    // everything that program writes afterwards.
    FileLock lock;
    if (lock.take(fi.absoluteFilePath()) == FileLock::Result::Held)
        throw GedcomError(QStringLiteral("The family file '%1' is open in a program and cannot be replaced.").arg(shown));
    return lock;
}

FamilyFileBuilder::FamilyFileBuilder(const QString& target, const WriteOptions& options) : target_(target),
                                                                                           options_(options)
{
    if (!options.targetLocked)
        targetLock_ = checkTarget(target, options.replaceExisting);
    // A server's family is loaded in one transaction in place: nothing exists until it commits.
    tmp_ = recordstore::isShared(target) ? target : newTemporaryFile(target);
    try {
        db_ = Database::CreateDatabase(tmp_, false);
        db_->store().beginBulkLoad();
        values_ = std::make_unique<NewRow>();
        // A server's store is left on the caller's thread: its connection is not ours to share.
        if (!recordstore::isShared(target)) {
            const QString shownTarget = recordstore::shown(target);
            inserts_ = std::make_unique<BulkInsertThread>(
                db_->store(), [shownTarget](const QString& who, const std::exception_ptr& error) {
                    try {
                        std::rethrow_exception(error);
                    } catch (const DbError& e) {
                        return std::make_exception_ptr(recordNotStored(shownTarget, who, e));
                    } catch (...) {
                        return std::current_exception();
                    }
                });
        }
    } catch (const DbError& e) {
        db_.reset();
        removeTemp(tmp_);
        throw GedcomError(QStringLiteral("The family file '%1' could not be written: %2")
                              .arg(recordstore::shown(target), e.text()));
    } catch (...) {
        db_.reset();
        removeTemp(tmp_);
        throw;
    }
}

FamilyFileBuilder::~FamilyFileBuilder()
{
    if (done_)
        return;
    inserts_.reset();
    db_.reset();
    removeTemp(tmp_);
}

void FamilyFileBuilder::add(const PersonRow& p)
{
    NewRow& values = inserts_ ? inserts_->row() : *values_;
    RowBinder row(values);
    row.text(schema::Name, p.name);
    row.text(schema::Sex, p.sex);
    row.date(schema::BirthDay, p.birthDay);
    row.text(schema::BornPlace, p.bornPlace);
    row.date(schema::DeathDay, p.deathDay);
    row.text(schema::DeadPlace, p.deadPlace);
    row.text(schema::Remark, p.remark);
    row.text(schema::Father, p.father);
    row.text(schema::Mother, p.mother);
    for (int k = 1; k <= schema::MaxSpouses; ++k) {
        row.text(schema::spouseColumn(k), p.spouses[static_cast<size_t>(k - 1)]);
        row.date(schema::marriageStartColumn(k), p.marriageStart[static_cast<size_t>(k - 1)]);
        row.date(schema::marriageEndColumn(k), p.marriageEnd[static_cast<size_t>(k - 1)]);
    }
    for (size_t k = 0; k < p.children.size() && k < schema::MaxChildren; ++k)
        row.text(schema::childColumn(static_cast<int>(k) + 1), p.children[k]);
    for (size_t k = 0; k < p.siblings.size() && k < schema::MaxSiblings; ++k)
        row.text(schema::siblingColumn(static_cast<int>(k) + 1), p.siblings[k]);
    if (inserts_) {
        inserts_->push(p.name);
        return;
    }
    try {
        db_->store().bulkInsert(values);
    } catch (const DbError& e) {
        values.clear();
        throw recordNotStored(recordstore::shown(target_), p.name, e);
    }
    values.clear();
}

void FamilyFileBuilder::throwStoreFailure()
{
    if (!inserts_)
        return;
    inserts_->drain();
    inserts_.reset(); // every record is stored: any later ones go in at once
}

void FamilyFileBuilder::finish(const GedcomProgress& progress)
{
    auto tick = [&](int percent) {
        if (progress && !progress(percent, QStringLiteral("Writing the family file")))
            throw GedcomError::cancel();
    };
    try {
        throwStoreFailure();
        tick(70);
        IndexProgress built;
        if (progress) {
            // The engine calls in every few thousand steps: the window hears of it when a
            // build is done, and a few dozen times a second meanwhile.
            QElapsedTimer sinceShown;
            sinceShown.start();
            int shown = 70;
            built = [&, sinceShown, shown](int done, int total) mutable {
                const int percent = 70 + 28 * done / std::max(1, total);
                if (percent == shown && sinceShown.elapsed() < 30)
                    return true;
                shown = percent;
                sinceShown.restart();
                return progress(percent, QStringLiteral("Writing the family file"));
            };
        }
        db_->store().finishBulkLoad(built);
        tick(98);
        db_->Close();
        db_.reset();
        if (recordstore::isShared(target_)) {
            done_ = true;
            if (progress)
                progress(100, QStringLiteral("Done"));
            return;
        }
        syncPath(tmp_, O_RDONLY);
        moveIntoPlace(tmp_, target_, options_.replaceExisting);
        done_ = true;
        syncPath(QFileInfo(target_).absolutePath(), O_RDONLY | O_DIRECTORY);
        if (progress)
            progress(100, QStringLiteral("Done")); // too late to cancel: the file is in place
    } catch (const DbError& e) {
        if (e.number() == DbError::Cancelled)
            throw GedcomError::cancel();
        throw GedcomError(QStringLiteral("The family file '%1' could not be written: %2")
                              .arg(recordstore::shown(target_), e.text()));
    }
}

void writeFamilyFile(const std::vector<PersonRow>& rows, const QString& target, const WriteOptions& options,
                     const GedcomProgress& progress)
{
    FamilyFileBuilder out(target, options);
    const size_t step = std::max<size_t>(1, rows.size() / 50);
    try {
        for (size_t r = 0; r < rows.size(); ++r) {
            out.add(rows[r]);
            if (r % step == 0 && progress && !progress(static_cast<int>(r * 70 / std::max<size_t>(1, rows.size())), QStringLiteral("Writing the family file")))
                throw GedcomError::cancel();
        }
    } catch (...) {
        out.throwStoreFailure();
        throw;
    }
    out.finish(progress);
}

} // namespace gedcom
