// The work pool and the ranges run side by side: every range runs once, and a range that fails
// is reported on the calling thread after the others end, never ending the program.
#include "calc/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quorvale {
namespace {

TEST(ParallelRanges, CoversEveryIndexOnceForAnyCountOfJobs) {
    for (const std::size_t n : {0u, 1u, 7u, 1000u})
        for (const unsigned jobs : {0u, 1u, 3u, 16u}) {
            std::vector<std::atomic<int>> seen(n);
            parallelRanges(n, jobs, [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) ++seen[i];
            });
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(seen[i].load(), 1) << "n " << n << " jobs " << jobs << " index " << i;
        }
}

TEST(ParallelRanges, AFailingRangeIsThrownOnTheCallerAfterTheOthersEnd) {
    for (const std::size_t failing : {0u, 3u}) {  // the calling thread's range, another's
        std::atomic<int> done = 0;
        try {
            parallelRanges(8, 8, [&](std::size_t begin, std::size_t) {
                if (begin == failing) throw std::runtime_error("range failed");
                ++done;
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "range failed");
        }
        EXPECT_EQ(done.load(), 7) << "failing range " << failing;
    }
}

TEST(WorkPool, RunsEveryTaskGivenBeforeItEnds) {
    std::atomic<int> done = 0;
    {
        WorkPool pool(3);
        for (int i = 0; i < 100; ++i) pool.submit([&] { ++done; });
    }
    EXPECT_EQ(done.load(), 100);
}

}  // namespace
}  // namespace quorvale
