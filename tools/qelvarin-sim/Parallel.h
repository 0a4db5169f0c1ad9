#pragma once
// The runs of a series on several threads (--jobs). Each run owns its whole
// state and seed, so runs share nothing; the results are kept by run index
// and read in that order, so the output is the same whatever the number of
// threads.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace qel::sim {

// Every core of the machine (at least one): the default of --jobs.
inline int defaultJobs() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs job(i) for i = 0 .. n-1 on up to `jobs` threads and returns the
// results by index. The indices are taken in increasing order; after a job
// throws, no new index is started, and once every thread has ended the
// exception of the lowest index is rethrown: every lower index has run by
// then, so it is the exception a run one after the other would have met.
template <class R>
std::vector<R> runIndexed(int n, int jobs, const std::function<R(int)>& job) {
    std::vector<R> results(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<std::exception_ptr> errors(results.size());
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (int i; !stop && (i = next++) < n;) {
            try {
                results[static_cast<std::size_t>(i)] = job(i);
            } catch (...) {
                errors[static_cast<std::size_t>(i)] = std::current_exception();
                stop = true;
            }
        }
    };
    const int threads = std::clamp(jobs, 1, std::max(n, 1));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
    }
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return results;
}

}  // namespace qel::sim
