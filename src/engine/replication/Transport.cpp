/*
 * Names the connection states and keeps one pool of byte buffers for the whole process, guarded by
 * a mutex so that threads may share it.
 */
#include "engine/replication/Transport.h"

#include <mutex>

namespace qz::engine::net {

const char* ToString(LocalConnectionState state) {
    switch (state) {
        case LocalConnectionState::Stopped: return "Stopped";
        case LocalConnectionState::Starting: return "Starting";
        case LocalConnectionState::Started: return "Started";
        case LocalConnectionState::Stopping: return "Stopping";
    }
    return "?";
}

namespace {
std::mutex poolMutex;
std::vector<std::vector<uint8_t>> pool;
constexpr size_t MaxPooled = 64;
}  // namespace

std::vector<uint8_t> BufferPool::Rent(size_t minimumSize) {
    std::vector<uint8_t> out;
    {
        std::lock_guard lock(poolMutex);
        if (!pool.empty()) {
            out = std::move(pool.back());
            pool.pop_back();
        }
    }
    // Only bytes gained by growing are zeroed; a reused buffer may still hold old data.
    out.resize(minimumSize);
    return out;
}

void BufferPool::Return(std::vector<uint8_t> buffer) {
    std::lock_guard lock(poolMutex);
    // A buffer that is too large, or finds 64 already pooled, is freed on return.
    if (pool.size() < MaxPooled && buffer.capacity() <= 64 * 1024) pool.push_back(std::move(buffer));
}

}  // namespace qz::engine::net
