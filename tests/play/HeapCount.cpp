// Counts every allocation through operator new, and on request keeps the call stacks of the first few
// thousand, with no allocation of its own while it keeps them.
#include "tests/play/HeapCount.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// Constant-initialised, so it is ready even for allocations made while other globals are being
// constructed. Relaxed order is enough because no other data is read on the strength of this
// number.
std::atomic<uint64_t> count{0};
std::atomic<bool> recording{false};

constexpr int Depth = 16;
constexpr size_t Kept = 16384;
struct Stack {
    std::array<void*, Depth> frames{};
    int depth = 0;
};
// Static storage, so that keeping a stack needs no heap: with 8-byte pointers a Stack takes 136
// bytes, about 2.2 MB in all.
std::array<Stack, Kept> stacks;
// Goes on rising once the array is full, so a reader must cap it at Kept.
std::atomic<size_t> kept{0};
// Set while this thread takes a stack. Should backtrace itself allocate, that nested allocation is
// counted but not recorded, which stops an endless recursion. Being per thread, it does not hide
// what other threads allocate meanwhile.
thread_local bool inside = false;

// Inlined into each operator new, so that a call stack's first frame is that operator and its second the
// code that allocated.
[[gnu::always_inline]] inline void* Allocate(std::size_t size, std::align_val_t align = std::align_val_t{0}) {
    count.fetch_add(1, std::memory_order_relaxed);
    if (recording.load(std::memory_order_relaxed) && !inside) {
        inside = true;
        // The atomic add gives each allocating thread a slot of its own without a lock. Slots from
        // 16384 on are simply dropped, so the earliest stacks are the ones kept.
        const size_t slot = kept.fetch_add(1);
        if (slot < Kept) stacks[slot].depth = backtrace(stacks[slot].frames.data(), Depth);
        inside = false;
    }
    // malloc(0) may return null, which the throwing operators would take for a lack of memory.
    if (size == 0) size = 1;
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100
    // + 63) / 64 * 64 = 128. The default alignment of 0 goes to malloc.
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = Allocate(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = Allocate(size, align)) return p;
    throw std::bad_alloc();
}
// Memory from malloc and from aligned_alloc both goes back through free, so all the deletes are
// alike and need neither size nor alignment. Deleting null does nothing.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace qz::play {

uint64_t Allocations() {
    return count.load(std::memory_order_relaxed);
}

// Call this before turning recording on, for the warm-up as much as for the reset.
void ClearAllocationSites() {
    // The first call loads the unwinder, which allocates: before recording starts.
    void* warm[2];
    (void)backtrace(warm, 2);
    // Only the number is reset. Old stacks stay in their slots until overwritten, and
    // AllocationSites does not read past the number.
    kept = 0;
}

void RecordAllocationSites(bool on) {
    recording = on;
}

// Groups equal stacks and counts them. Turn recording off first: the slots are read without a
// lock, and the containers built here would otherwise be recorded too.
std::vector<std::string> AllocationSites(size_t most) {
    std::map<std::vector<void*>, int> seen;
    const size_t n = std::min(kept.load(), Kept);
    for (size_t i = 0; i < n; ++i) {
        // The first frame is this file's operator new.
        const Stack& s = stacks[i];
        // The min keeps the range valid for a slot of depth 0, which gives an empty key. A full
        // stack of 16 leaves 15 frames.
        std::vector<void*> key(s.frames.begin() + std::min(1, s.depth), s.frames.begin() + s.depth);
        ++seen[key];
    }
    std::vector<std::pair<int, std::vector<void*>>> sorted;
    for (auto& [key, times] : seen) sorted.emplace_back(times, key);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < std::min(most, sorted.size()); ++i) {
        std::string line = std::to_string(sorted[i].first) + "x:";
        for (void* frame : sorted[i].second) {
            Dl_info info{};
            // A frame that belongs to no loaded binary is left out of the line.
            if (dladdr(frame, &info) && info.dli_fname) {
                const char* name = info.dli_fname;
                if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
                char offset[48];
                // The offset is taken from where the binary was loaded, so it stays the same
                // between runs although load addresses change: a frame at base + 0x1234 prints as
                // (+0x1234).
                std::snprintf(offset, sizeof offset, "(+0x%lx)",
                              static_cast<unsigned long>(static_cast<char*>(frame) -
                                                         static_cast<char*>(info.dli_fbase)));
                line += std::string(" ") + name + offset;
            }
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace qz::play
