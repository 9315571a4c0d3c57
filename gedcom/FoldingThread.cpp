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

FoldedNames FoldingThread::take()
{
    if (batch_.size() > 0)
        send();
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    given_.notify_one();
    thread_.join();
    return std::move(folds_);
}

void FoldingThread::run()
{
    for (;;) {
        TextBlock names;
        {
            std::unique_lock lock(mutex_);
            given_.wait(lock, [this] { return stopped_ || closed_ || !waiting_.empty(); });
            if (stopped_ || waiting_.empty())
                return;
            names = std::move(waiting_.front());
            waiting_.pop_front();
        }
        folded_.notify_one();
        for (size_t i = 0; i < names.size(); ++i)
            folds_.add(names.view(static_cast<int>(i)));
    }
}

} // namespace gedcom
