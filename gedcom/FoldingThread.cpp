/*
 * Names pass from the caller's thread to the folding thread in batches: send() queues a filled
 * batch under mutex_, and run() takes batches off in order and folds them. take() closes the queue
 * and joins before it touches names_ and folds_, which no lock guards.
 */
#include "gedcom/FoldingThread.h"

namespace gedcom {

FoldingThread::FoldingThread() : thread_([this] { run(); }) {}

FoldingThread::~FoldingThread()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    given_.notify_one();
    thread_.join();
}

void FoldingThread::send()
{
    {
        std::unique_lock lock(mutex_);
        folded_.wait(lock, [this] { return waiting_.size() < MostWaiting; });
        waiting_.push_back(std::move(batch_));
    }
    batch_ = TextBlock();
    given_.notify_one();
}

std::unique_ptr<FoldingThread::Folded> FoldingThread::take()
{
    if (batch_.size() > 0)
        send();
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    given_.notify_one();
    thread_.join();
    auto folded = std::make_unique<Folded>(Folded{std::move(names_), std::move(folds_)});
    // The folds still asked the names of this object, just moved from; the block they ask now sits
    // beside them on the heap and keeps its address when the pointer is returned.
    folded->folds.nameBy([names = &folded->names](size_t i) { return names->text(static_cast<int>(i)); });
    return folded;
}

void FoldingThread::run()
{
    for (;;) {
        TextBlock names;
        {
            std::unique_lock lock(mutex_);
            given_.wait(lock, [this] { return stopped_ || closed_ || !waiting_.empty(); });
            // Once closed, the loop still empties the queue before it ends; stopped_ drops what is
            // waiting.
            if (stopped_ || waiting_.empty())
                return;
            names = std::move(waiting_.front());
            waiting_.pop_front();
        }
        folded_.notify_one();
        for (size_t i = 0; i < names.size(); ++i)
            folds_.add(names_.view(names_.add(names.view(static_cast<int>(i)))));
    }
}

} // namespace gedcom
