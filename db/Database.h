#pragma once
// One family file: a SQLite database holding the table Individual.
//
// A family file is open in one program at a time: the open family holds the file's
// lock (db/FileLock.h), which a second program's OpenDatabase meets.
#include "db/FileLock.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <sqlite3.h>
#include <vector>

class Recordset;

class Database {
public:
    // Opens an existing family file for reading and writing. Throws DbError when the
    // file is missing, unreadable or read-only, no SQLite database, truncated, lacks the
    // table Individual or its columns, or is open in another program. Nothing is
    // written to a file that is refused.
    static std::unique_ptr<Database> OpenDatabase(const QString& path);
    // Creates a new, empty family file (the file must not exist). With withIndexes false
    // the caller bulk-loads first and calls BuildIndexes after, which is many times faster.
    static std::unique_ptr<Database> CreateDatabase(const QString& path, bool withIndexes = true);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "Individual", type 2 (dynaset): the only recordset the program uses.
    std::unique_ptr<Recordset> OpenRecordset(const QString& table, int type = 2);
    void Close();
    bool isOpen() const { return db_ != nullptr; }

    // Changes between BeginTrans and CommitTrans are stored together or, after Rollback,
    // not at all (DAO's workspace transactions; not nested). Rollback also brings the open
    // recordsets back in line with the file: the record current before is current again.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool inTransaction() const { return inTrans_; }

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    void BuildIndexes();
    // The columns of this file's Individual table, by name; positions missing here read as Null.
    const QStringList& presentColumns() const { return present_; }

    // Workspaces(0).Databases.Count: the number of family databases open in this process.
    static int openCount();

    // Registers the case-folding SQL function the name index is built on.
    static void registerFunctions(sqlite3* db);

    // The SQLite VFS that OpenDatabase and CreateDatabase use; empty for the default.
    // Only tests set it, to put a file layer that fails on purpose under the store.
    static void setVfsName(const QByteArray& name);

private:
    Database() = default;
    void detach(Recordset* rs);
    friend class Recordset;

    sqlite3* db_ = nullptr;
    FileLock lock_;
    QString path_;
    QStringList present_;
    bool inTrans_ = false;
    std::vector<Recordset*> recordsets_;
};

inline int Workspace0DatabasesCount() { return Database::openCount(); }
