#pragma once
// The names of a family held and folded on a thread of their own while the file is read:
// the thread that takes the records in the file's order is the reading's slowest, and the
// folds are ready when the reading ends instead of being made after it, while nothing is
// stored. The names are held once, by this thread until the end, where the folds compare.
#include "gedcom/FoldedNames.h"
#include "gedcom/TextBlock.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace gedcom {

class FoldingThread {
public:
    FoldingThread();
    // The thread stops, whatever it still had to fold.
    ~FoldingThread();
    FoldingThread(const FoldingThread&) = delete;
    FoldingThread& operator=(const FoldingThread&) = delete;

    // The next person's name, in the order of the people.
    void add(QStringView name)
    {
        batch_.add(name);
        if (batch_.size() >= BatchNames)
            send();
    }
    // Every name added, person by person, and their folds, which ask the names from this
    // block until told otherwise (FoldedNames::nameBy); the thread ends.
    struct Folded {
        TextBlock names;
        FoldedNames folds;
    };
    std::unique_ptr<Folded> take();

private:
    // Names go over in batches, a block of characters each: one lock and one allocation for
    // thousands of names, not for each.
    static constexpr size_t BatchNames = 4096;
    // Batches given and not yet folded, at most: a thread short of a core must not let the
    // names of the whole family pile up.
    static constexpr size_t MostWaiting = 64;
    void send();
    void run();

    TextBlock batch_;
    std::mutex mutex_;
    std::condition_variable given_, folded_;
    std::deque<TextBlock> waiting_;
    bool closed_ = false, stopped_ = false;
    // The thread's alone until it has ended.
    TextBlock names_;
    FoldedNames folds_{[this](size_t i) { return names_.text(static_cast<int>(i)); }};
    std::thread thread_;
};

} // namespace gedcom
