// What the backend calls need of the application that owns the player: the saved login id, the name,
// the eaten-meat counts, the saving icon, saving, and the check-in that brings the cached server data
// back in step. The application manager implements it and installs itself as the current account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Cancellation.h"
#include "engine/core/Task.h"

namespace qz {

class IPlayerAccount {
public:
    virtual ~IPlayerAccount() = default;

    // The one installed now, or null before the application has made one.
    static IPlayerAccount* Current() { return current; }
    static void SetCurrent(IPlayerAccount* account) { current = account; }

    // True once the application's start-up has completed.
    virtual bool IsStartupDone() const = 0;
    // This installation's own identifier, used when the save data holds no login id yet.
    virtual std::string DeviceUniqueIdentifier() = 0;
    // The login id kept in the save data; empty when none was stored yet.
    virtual std::string SavedLoginId() const = 0;
    virtual void StoreLoginId(const std::string& id) = 0;
    virtual std::string GetNickName() const = 0;
    // The common table's text of `id` in the player's language, else the literal of that language.
    virtual std::string GetTextOrFallback(int id, std::string_view jpn, std::string_view eng,
                                          std::string_view chs, std::string_view cht) const = 0;
    // "ja", "en", "zh-Hans" or "zh-Hant".
    virtual std::string LanguageCode() const = 0;

    // The eaten-meat counts of the loaded records; none before the save data exists.
    struct MeatCounts {
        int32_t& worldMeatPending;
        int64_t& meatTotal;
    };
    virtual std::optional<MeatCounts> MeatRecord() = 0;

    virtual void SetEnableLoadingIcon(bool show) = 0;
    // Starts a save of the whole save data without waiting for it.
    virtual void StartSave() = 0;

    // The cached server data may differ from the server's.
    virtual bool NeedsResync() const = 0;
    // Marks the cache out of step and runs one check-in; only a cancellation escapes.
    virtual engine::Task<> ResyncAfterFailureAsync(engine::CancellationToken token) = 0;

private:
    static inline IPlayerAccount* current = nullptr;
};

}  // namespace qz
