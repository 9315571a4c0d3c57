#include "gedcom/BulkInsertThread.h"

namespace gedcom {
namespace {

// Rows go over in batches, so that the two threads meet once in a few hundred rows, not
// at every row; a few batches in flight bound the memory to a few megabytes.
constexpr size_t kBatchRows = 256;
constexpr int kBatches = 4;

} // namespace

BulkInsertThread::BulkInsertThread(RecordStore& store, FailureText failed) : store_(store),
                                                                             failed_(std::move(failed))
{
    for (int b = 0; b < kBatches; ++b) {
        Batch batch;
        batch.rows.resize(kBatchRows);
        batch.who.resize(kBatchRows);
        (b == 0 ? filling_ : free_.emplace_back()) = std::move(batch);
    }
    thread_ = std::thread([this] { run(); });
}

BulkInsertThread::~BulkInsertThread() { stop(); }

NewRow& BulkInsertThread::row()
{
    NewRow& r = filling_.rows[filling_.used];
    r.clear();
    return r;
}

void BulkInsertThread::push(const QString& who)
{
    filling_.who[filling_.used] = who;
    if (++filling_.used == kBatchRows)
        handOver();
}

void BulkInsertThread::handOver()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || !free_.empty(); });
    if (failure_) {
        filling_.used = 0;
        std::rethrow_exception(failure_);
    }
    full_.push_back(std::move(filling_));
    filling_ = std::move(free_.front());
    free_.pop_front();
    filling_.used = 0;
    changed_.notify_all();
}

void BulkInsertThread::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !full_.empty(); });
        if (full_.empty())
            return; // stopping, and everything given is stored
        Batch batch = std::move(full_.front());
        full_.pop_front();
        busy_ = true;
        lock.unlock();
        std::exception_ptr failure;
        size_t r = 0;
        try {
            store_.bulkInsert(batch.rows.data(), batch.used, r);
        } catch (...) {
            failure = failed_(batch.who[r], std::current_exception());
        }
        lock.lock();
        busy_ = false;
        if (failure && !failure_)
            failure_ = failure;
        if (failure_)
            full_.clear(); // nothing after a failed row is stored
        free_.push_back(std::move(batch));
        changed_.notify_all();
        if (failure_)
            return;
    }
}

void BulkInsertThread::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        if (!failure_)
            full_.clear(); // dropped: whoever stops the thread this way throws the rows away
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

void BulkInsertThread::drain()
{
    {
        std::unique_lock lock(mutex_);
        if (!failure_ && filling_.used > 0) {
            full_.push_back(std::move(filling_));
            filling_ = Batch{};
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return failure_ || (full_.empty() && !busy_); });
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    rethrowFailure();
}

void BulkInsertThread::rethrowFailure()
{
    std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace gedcom
