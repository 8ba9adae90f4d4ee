#pragma once
// A fixed pool of threads for the batch calculators: tasks run in the order given, on whichever
// thread is free. Pure: no input, no output.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvale {

// The processors this program may run on (its affinity mask), at least 1.
unsigned availableCores();

class WorkPool {
public:
    // Up to `threads` threads: as many as the system gives, at least one (else std::system_error).
    explicit WorkPool(unsigned threads);
    // Runs the tasks already given, then ends the threads.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void submit(std::function<void()> task);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// fn(begin, end) over [0, n) cut into at most `jobs` ranges of about equal size, the first on
// the calling thread, and every range the system gives no thread for; returns when every range
// is done, throwing then the first exception a range threw.
void parallelRanges(std::size_t n, unsigned jobs,
                    const std::function<void(std::size_t, std::size_t)>& fn);

}  // namespace quorvale
