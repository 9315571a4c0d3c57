#include "family/Transaction.h"

#include "db/Database.h"
#include "db/Recordset.h"

#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace familyops {

namespace {
std::atomic<long> g_stored{0};
std::atomic<long> g_retried{0};
} // namespace

long CommandsStored() { return g_stored.load(); }
long CommandsRetried() { return g_retried.load(); }
void noteCommandStored() { ++g_stored; }
void noteRetry() { ++g_retried; }

void pauseBeforeRetry(int attempt)
{
    // Between half and all of 2 ms, 4 ms, 8 ms, ...: the runs of two programs that
    // conflicted spread apart, and the four waits of five runs add up to 30 ms at most.
    const int shift = std::clamp(attempt - 1, 0, 4);
    const quint32 ceilingUs = 2000u << shift;
    const quint32 us = ceilingUs / 2 + QRandomGenerator::global()->bounded(ceilingUs / 2 + 1);
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

Transaction::Transaction(Store store) : store_(store),
                                        owner_(!store.db.inTransaction())
{
    if (!owner_)
        return;
    if (store_.rs.hasCurrent())
        start_ = store_.rs.Bookmark();
    store_.db.BeginTrans();
}

Transaction::~Transaction()
{
    if (!owner_ || done_)
        return;
    try {
        store_.rs.CancelUpdate();
        store_.db.Rollback();
        if (start_.isValid())
            store_.rs.setBookmark(start_);
    } catch (...) {
        // The error that stopped the command is the one the user is told about.
    }
}

void Transaction::commit()
{
    if (owner_ && !done_) {
        store_.db.CommitTrans();
        noteCommandStored();
    }
    done_ = true;
}

} // namespace familyops
