// Holders of the debug tools' data; the tools themselves are not part of this build.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"

namespace qz::core {

// Holds plain records for a log entry and a text filter, and a component that publishes itself as
// the shared instance when it is created.
struct LogData {
    std::string log;
    std::string stackTrace;
    engine::LogLevel type = engine::LogLevel::Info;
    double timeStamp = 0;
};

struct DebugFilter {
    // The callback is moved into the filter. Members are initialised in declaration order, so
    // onFilterChanged comes before filterId in the list too.
    DebugFilter(int id, std::function<void(const std::string&)> changed)
        : onFilterChanged(std::move(changed)), filterId(id) {}
    std::string currentValue;
    std::string pendingValue;
    bool hasPendingUpdate = false;
    float updateTimer = 0;
    std::function<void(const std::string&)> onFilterChanged;
    int filterId = 0;
};

class DebugManagerBase : public engine::Component {
public:
    static DebugManagerBase* Instance() { return instance.Get(); }
    static void ClearInstance() { instance = nullptr; }

protected:
    // A component created later replaces the former one as the instance without destroying it.
    void OnCreated() override { instance = engine::Ref<DebugManagerBase>(this); }

private:
    static inline engine::Ref<DebugManagerBase> instance;
};

}  // namespace qz::core
