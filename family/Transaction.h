#pragma once
// All the writes of one command, stored together or not at all.
//
// The first Transaction opened on a family begins the store's transaction and owns it;
// one opened while it runs joins it, so that a command made of several operations (a
// dialog's write, then the command's own) is still one commit. An owning Transaction
// that is left without commit() rolls back: every record is as before the command and
// the record current at its start is current again.
#include "db/Database.h"
#include "db/DbError.h"
#include "family/Store.h"

#include <QVariant>

namespace familyops {

class Transaction {
public:
    explicit Transaction(Store store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits when this Transaction owns the store's transaction; a joined one leaves that
    // to the owner. A failed commit throws, and the destructor then rolls back.
    void commit();

private:
    Store store_;
    bool owner_;
    bool done_ = false;
    QVariant start_;
};

// Commands this process has stored (commits of an owning Transaction, and the edits of
// one field that are a commit of their own), and runs of a command started again after
// a conflict: how often two programs on one shared family met, for the tests and the
// curious.
long CommandsStored();
long CommandsRetried();
void noteCommandStored();
void noteRetry();

// The wait after run `attempt` of a command was refused for a conflict: a few ms,
// doubling per run and jittered, so that programs that met once do not meet again at once.
void pauseBeforeRetry(int attempt);

// How often a command runs before a conflict with another program's command is the
// user's to see.
inline constexpr int kCommandAttempts = 5;

// Runs `command` (which opens its own Transaction) again when a shared family's server
// refused it for a conflict with another program's command that ran at the same time: the
// rollback left every record and the current one as before, so the command starts afresh
// and reads what the other program stored, after a short pause. A command joined to an
// outer one leaves the retry to the outer; after the last attempt the server's text goes
// to the caller. A family file never reports a conflict, so it never waits.
template <typename Command>
auto RetryOnConflict(Store s, Command&& command)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return command();
        } catch (const DbError& e) {
            if (e.number() != DbError::Conflict || attempt >= kCommandAttempts || s.db.inTransaction())
                throw;
            noteRetry();
            pauseBeforeRetry(attempt);
        }
    }
}

} // namespace familyops
