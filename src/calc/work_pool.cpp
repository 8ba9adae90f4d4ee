#include "calc/work_pool.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>

namespace quorvale {

unsigned availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkPool::WorkPool(unsigned threads) {
    // When the system gives fewer threads than asked (a process limit, a busy machine), the
    // pool works with those it got; with none at all it cannot work and says so.
    std::optional<std::system_error> refused;
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            refused = e;
        }
    }
    if (threads_.empty()) throw *refused;
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void WorkPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void parallelRanges(std::size_t n, unsigned jobs,
                    const std::function<void(std::size_t, std::size_t)>& fn) {
    const std::size_t parts = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(n, 1));
    std::mutex mutex;
    std::exception_ptr failure;
    // A range that throws ends none of the others: the first failure is thrown on the calling
    // thread once every range is done.
    const auto range = [&](std::size_t i) noexcept {
        try {
            fn(n * i / parts, n * (i + 1) / parts);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    std::size_t started = 1;
    for (; started < parts; ++started) {
        try {
            threads.emplace_back(range, started);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the ranges left run on this one
        }
    }
    range(0);
    for (std::size_t i = started; i < parts; ++i) range(i);
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvale
