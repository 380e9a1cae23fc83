// How much work this process has done so far: pages made in reports and
// pages put out (drawn into a PDF or a PNG file), counted where it happens.
// A progress display reads the counts from another thread while a long job
// runs (quillmark-batch on a terminal); nothing else depends on them.
#pragma once

#include <atomic>
#include <cstddef>

namespace qm {

struct TWorkCount {
    std::atomic<std::size_t> PagesMade{0};
    std::atomic<std::size_t> PagesOut{0};
};

inline TWorkCount& WorkCount() {
    static TWorkCount count;
    return count;
}

// One more, with no ordering against other memory: the counts are only shown.
inline void CountOne(std::atomic<std::size_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

} // namespace qm
