#pragma once
// Pieces of work done by a few threads at once, their results taken in the order the
// pieces were given: what depends on the order stays with the one thread that takes them.
// Whoever gives the pieces bounds how many are in flight (pending()), so that the memory
// of a large file's reading stays that of a few pieces.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace gedcom {

template <typename Piece, typename Result>
class OrderedWork {
public:
    using Work = std::function<void(const Piece&, Result&)>;

    OrderedWork(unsigned threads, Work work) : work_(std::move(work))
    {
        for (unsigned k = 0; k < threads; ++k)
            threads_.emplace_back([this] { serve(); });
    }
    // Pieces not begun are dropped; those begun are let finish.
    ~OrderedWork()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            waiting_.clear();
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    void push(Piece piece)
    {
        auto job = std::make_unique<Job>();
        job->piece = std::move(piece);
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(job.get());
            order_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // Given and not yet taken.
    size_t pending() const { return order_.size(); }
    // The result of the oldest piece not taken, once it is done; what its work threw is
    // thrown here.
    Result take()
    {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return order_.front()->done; });
            job = std::move(order_.front());
            order_.pop_front();
        }
        if (job->failure)
            std::rethrow_exception(job->failure);
        return std::move(job->result);
    }

    // A result taken and done with, let go of by a thread of the work: freeing what the
    // threads made costs the taker time that it is short of.
    void giveBack(Result&& spent)
    {
        {
            std::lock_guard lock(mutex_);
            spent_.push_back(std::move(spent));
        }
        wake_.notify_one();
    }

private:
    struct Job {
        Piece piece;
        Result result;
        std::exception_ptr failure;
        bool done = false;
    };

    void serve()
    {
        for (;;) {
            Job* job = nullptr;
            std::optional<Result> spent;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !waiting_.empty() || !spent_.empty(); });
                if (!spent_.empty()) {
                    spent.emplace(std::move(spent_.front()));
                    spent_.pop_front();
                } else if (waiting_.empty()) {
                    return;
                } else {
                    job = waiting_.front();
                    waiting_.pop_front();
                }
            }
            if (spent)
                continue; // let go of here, outside the lock
            try {
                work_(job->piece, job->result);
            } catch (...) {
                job->failure = std::current_exception();
            }
            job->piece = Piece(); // its bytes are not needed by the result
            {
                std::lock_guard lock(mutex_);
                job->done = true;
            }
            done_.notify_all();
        }
    }

    Work work_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::unique_ptr<Job>> order_; // every job not taken, in order
    std::deque<Job*> waiting_;               // the jobs not begun
    std::deque<Result> spent_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace gedcom
