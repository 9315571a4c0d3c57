#pragma once
// One family file: the table Individual, reached through a record store (db/RecordStore.h).
//
// A family file is open in one program at a time: the open family holds the file's
// lock (db/FileLock.h), which a second program's OpenDatabase meets.
#include "db/FileLock.h"
#include "db/RecordStore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class RecordStore;
class Recordset;

class Database {
public:
    struct OpenOptions {
        // For commands that only read: the file is opened read-only and never changed (no
        // journal mode set, no index built), may lie on a read-only medium, and may be open
        // in other such readers at the same time, though not in the program.
        bool readOnly = false;
        // Told how far the build of missing indexes at open got; answering false cancels
        // the open (DbError Cancelled) and leaves the file as it was.
        IndexProgress indexProgress;
    };

    // Opens an existing family file, for reading and writing unless `options` say
    // read-only. Throws DbError when the file is missing, unreadable or (for writing)
    // read-only, no family file, truncated, lacks the table Individual or its columns,
    // carries anything that would run (a trigger, a view, a virtual table, a computing
    // index or column), or is open in another program. Nothing is written to a file that
    // is refused.
    static std::unique_ptr<Database> OpenDatabase(const QString& path, const OpenOptions& options);
    static std::unique_ptr<Database> OpenDatabase(const QString& path);
    // For the commands that only read (OpenOptions::readOnly).
    static std::unique_ptr<Database> OpenReadOnly(const QString& path);
    // Creates a new, empty family file (the file must not exist, or be an empty file the caller
    // has just made for it; never a link). With withIndexes false the caller bulk-loads
    // first (store().beginBulkLoad ...), which is many times faster.
    static std::unique_ptr<Database> CreateDatabase(const QString& path, bool withIndexes = true);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "Individual", type 2 (dynaset): the only recordset the program uses.
    std::unique_ptr<Recordset> OpenRecordset(const QString& table, int type = 2);
    void Close();
    bool isOpen() const { return store_ != nullptr; }

    // Changes between BeginTrans and CommitTrans are stored together or, after Rollback,
    // not at all (DAO's workspace transactions; not nested). Rollback also brings the open
    // recordsets back in line with the file: the record current before is current again.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool inTransaction() const;

    const QString& path() const { return path_; }
    void BuildIndexes();
    // The columns of this file's Individual table, by name; positions missing here read as Null.
    const QStringList& presentColumns() const { return present_; }

    // The store under this family, for the bulk paths (GEDCOM, reports) and the back end's
    // own tests. Throws DbError when the family is closed.
    RecordStore& store() const;

    // Workspaces(0).Databases.Count: the number of family databases open in this process.
    static int openCount();

    // The SQLite VFS that OpenDatabase and CreateDatabase use; empty for the default.
    // Only tests set it, to put a file layer that fails on purpose under the store.
    static void setVfsName(const QByteArray& name);

private:
    Database() = default;
    void attach(std::unique_ptr<RecordStore> store);
    void detach(Recordset* rs);
    friend class Recordset;

    std::unique_ptr<RecordStore> store_;
    FileLock lock_;
    QString path_;
    QStringList present_;
    std::vector<Recordset*> recordsets_;
};

inline int Workspace0DatabasesCount() { return Database::openCount(); }
