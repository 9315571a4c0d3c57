#pragma once
// A file written without syncing keeps its pages in memory until the one sync at the end,
// which then writes them all while the program waits. Starting their write-out each time a
// long step is done lets the disk work while the program goes on; the sync at the end
// still makes the file durable, and has little left to write.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class Writeback {
public:
    explicit Writeback(const QString& path);
    ~Writeback();
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;

    // Starts writing what has changed so far, without waiting for it; a hint only: nothing
    // is told when the system cannot.
    void start();

private:
    void run();

    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
