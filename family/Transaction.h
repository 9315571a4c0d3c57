#pragma once
// All the writes of one command, stored together or not at all.
//
// The first Transaction opened on a family begins the store's transaction and owns it;
// one opened while it runs joins it, so that a command made of several operations (a
// dialog's write, then the command's own) is still one commit. An owning Transaction
// that is left without commit() rolls back: every record is as before the command and
// the record current at its start is current again.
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

} // namespace familyops
