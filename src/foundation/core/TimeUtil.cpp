/*
 * Steps countdowns held by the caller and converts between clock ticks and stored dates; it keeps
 * no state, so calls may come in any order.
 */
#include "foundation/core/TimeUtil.h"

#include <ctime>

#include "engine/core/Time.h"

namespace qz::TimeUtil {
namespace {

constexpr uint64_t TicksMask = (uint64_t{1} << 62) - 1;
constexpr uint64_t LocalKind = uint64_t{2} << 62;

}  // namespace

float CalculateTime(float time, float deltaTime, const std::function<void()>& onFinish) {
    // Written as a negated test so that NaN also returns unchanged, and a finished countdown does
    // not run onFinish again.
    if (!(time > 0)) return time;
    float left = time - deltaTime;
    if (left > 0) return left;
    if (onFinish) onFinish();
    return 0;
}

int64_t UtcTicks() {
    return engine::Time::UtcTicks();
}

int64_t LocalTicks() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of universal time: an hour ahead gives 3600 * 10,000,000 =
    // 36,000,000,000 ticks.
    return UtcTicks() + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

int64_t ToLocalDateBinary(int64_t utcTicks) {
    // The mask clears the top two bits first, so the OR leaves exactly the local kind there.
    return static_cast<int64_t>((static_cast<uint64_t>(utcTicks) & TicksMask) | LocalKind);
}

int64_t TicksOfDateBinary(int64_t binary) {
    return static_cast<int64_t>(static_cast<uint64_t>(binary) & TicksMask);
}

}  // namespace qz::TimeUtil
