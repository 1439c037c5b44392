#include "foundation/core/TimeUtil.h"

#include <chrono>
#include <ctime>

namespace qz::TimeUtil {
namespace {

constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;
constexpr uint64_t TicksMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t LocalKind = uint64_t{2} << 62;

}  // namespace

float CalculateTime(float time, float deltaTime, const std::function<void()>& onFinish) {
    if (!(time > 0)) return time;
    float left = time - deltaTime;
    if (left > 0) return left;
    if (onFinish) onFinish();
    return 0;
}

int64_t UtcTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return UnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

int64_t LocalTicks() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return UtcTicks() + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

int64_t ToLocalDateBinary(int64_t utcTicks) {
    return static_cast<int64_t>((static_cast<uint64_t>(utcTicks) & TicksMask) | LocalKind);
}

int64_t TicksOfDateBinary(int64_t binary) {
    return static_cast<int64_t>(static_cast<uint64_t>(binary) & TicksMask);
}

}  // namespace qz::TimeUtil
