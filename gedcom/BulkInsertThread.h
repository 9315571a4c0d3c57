#pragma once
// Stores the rows of a bulk load on a thread of its own, so that whoever makes the rows
// (the import's mapping) goes on with the next ones while SQLite stores the last: the
// load costs about the longer of the two instead of their sum. Rows are stored in the
// order given. The store is the thread's alone from construction to drain() or the
// destructor; nothing else may touch it meanwhile.
#include "db/RecordStore.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gedcom {

class BulkInsertThread {
public:
    // `failed` turns a store's failure on a row into what the caller throws; it gets the
    // row's `who` (given with the row) and the store's error. It runs on the thread.
    using FailureText = std::function<std::exception_ptr(const QString& who, const std::exception_ptr& error)>;
    BulkInsertThread(RecordStore& store, FailureText failed);
    ~BulkInsertThread(); // rows not yet stored are dropped
    BulkInsertThread(const BulkInsertThread&) = delete;
    BulkInsertThread& operator=(const BulkInsertThread&) = delete;

    // The row to fill next (cleared); push() hands it over. Throws the failure of a row
    // given earlier, once the thread has met one.
    NewRow& row();
    void push(const QString& who);

    // Waits until every row given is stored, then stops the thread; throws the failure of
    // the first row that could not be stored. The store is the caller's again afterwards.
    void drain();

private:
    struct Batch {
        std::vector<NewRow> rows;
        std::vector<QString> who;
        size_t used = 0;
    };
    void handOver();
    void run();
    void stop();
    void rethrowFailure();

    RecordStore& store_;
    FailureText failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> full_, free_; // guarded by mutex_
    Batch filling_;                 // the caller's alone
    bool busy_ = false, stopping_ = false;
    std::exception_ptr failure_; // guarded by mutex_
    std::thread thread_;
};

} // namespace gedcom
