/*
 * Helpers shared by the title and the game scenes: time texts, cursor sprites, a test whether a
 * button can be reached, and the bonus for watching an ad. The bonus starts in
 * SetupResultRewardButton's listener, which stamps the time and shows the ad; a rewarded ad leads
 * to ReceiveRewardAsync, which stores the server's balance and raises OnServerDataChanged so that
 * screens refresh.
 */
#include "shell/util/GameUtils.h"

#include <fmt/format.h>

#include <cmath>

#include "backend/PlayfabManager.h"
#include "backend/PlayfabManagerEx.h"
#include "engine/core/Log.h"
#include "engine/core/NumberFormat.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/replication/NetworkObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/core/TimeUtil.h"
#include "foundation/platform/PlatformServices.h"
#include "shell/app/SystemManager.h"
#include "shell/collection/AtlasManagerKM.h"

namespace qz {
namespace {

// A tick is 100 nanoseconds.
constexpr int64_t TicksPerMs = 10'000;
constexpr int64_t MsPerMinute = 60'000;

// Days since 0001-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months from March follow a pattern of 153 days per five months. For 1 May this is (153 * 2 +
    // 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 306;  // days since 0000-03-01, shifted
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 306;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The era's last day, 146096, becomes 146096 -
    // 100 + 4 - 1 = 145999 and so year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: 0 is March and 10 is January, whose year the next line
    // raises by one.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

const int64_t DayZero = DaysFromCivil(1, 1, 1);

// Hours wrap at 24 and whole days are dropped, so 25 hours read 01:00:00; a caller with longer
// spans prints the days itself.
std::string Clock(int64_t ticks) {
    int64_t seconds = ticks / TimeUtil::TicksPerSecond;
    return fmt::format("{:02}:{:02}:{:02}", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}

}  // namespace

void GameUtils::MakeStandalone(engine::Object* root) {
    if (!root) return;
    for (engine::net::NetworkObject* object : root->GetComponentsInChildren<engine::net::NetworkObject>(true))
        object->SetOffline(true);
}

std::string GameUtils::TimeToString(float seconds) {
    // Whole milliseconds first, halves away from zero, so that 59.9996 reads as a minute.
    int64_t ms = static_cast<int64_t>(std::round(static_cast<double>(seconds) * 1000.0));
    int64_t h = ms / 3'600'000;
    // Total minutes, not minutes within the hour. 3725.5 seconds give h = 1, m = 62 and s = 5.5,
    // and the last format takes off 60 to print 1:02:05.500.
    int64_t m = ms / MsPerMinute;
    double s = static_cast<double>(ms - m * MsPerMinute) / 1000.0;
    // Negative times also take this plain seconds form.
    if (h <= 0 && m <= 0) return engine::FormatNumber(static_cast<double>(ms) / 1000.0, "F3");
    if (h <= 0) return engine::FormatText("{0}:{1:00.000}", {m, s});
    return engine::FormatText("{0}:{1:00}:{2:00.000}", {h, m - h * 60, s});
}

std::string GameUtils::SpriteNeutralName(int id) {
    switch (id) {
        case 1: return "Cursor_Neutral_1_Bronze";
        case 2: return "Cursor_Neutral_2_Silver";
        case 3: return "Cursor_Neutral_3_Gold";
        case 4: return "Cursor_Neutral_4_Platinum";
        case 5: return "Cursor_Neutral_5_Vip";
        // Ids outside 1 to 5, zero included, get the plain cursor.
        default: return "Cursor_Neutral";
    }
}

std::string GameUtils::SpriteClickName(int id) {
    switch (id) {
        case 1: return "Cursor_Click_1_Bronze";
        case 2: return "Cursor_Click_2_Silver";
        case 3: return "Cursor_Click_3_Gold";
        case 4: return "Cursor_Click_4_Platinum";
        case 5: return "Cursor_Click_5_Vip";
        default: return "Cursor_Click";
    }
}

const engine::Sprite* GameUtils::GetSpriteNeutral(int id) {
    AtlasManagerKM* atlas = AtlasManagerKM::Instance();
    return atlas ? atlas->GetCommonSprite(SpriteNeutralName(id)) : nullptr;
}

const engine::Sprite* GameUtils::GetSpriteClick(int id) {
    AtlasManagerKM* atlas = AtlasManagerKM::Instance();
    return atlas ? atlas->GetCommonSprite(SpriteClickName(id)) : nullptr;
}

// Both countdowns run to midnight UTC, of the next day and of the next month's first day. At 18:00
// on 30 April they read 06:00:00 and 0日06:00:00.
std::pair<std::string, std::string> GameUtils::GetResetRemainTimes() {
    const int64_t now = engine::Time::UtcTicks();
    const int64_t day = now / TimeUtil::TicksPerDay;
    const int64_t daily = (day + 1) * TimeUtil::TicksPerDay - now;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(day + DayZero, y, m, d);
    // December moves on to January of the following year.
    if (++m == 13) {
        m = 1;
        ++y;
    }
    const int64_t monthly = (DaysFromCivil(y, m, 1) - DayZero) * TimeUtil::TicksPerDay - now;
    return {Clock(daily), fmt::format("{}日{}", monthly / TimeUtil::TicksPerDay, Clock(monthly))};
}

void GameUtils::CalcReaminTimes(engine::Label* textDaily, engine::Label* textMonthly) {
    auto [daily, monthly] = GetResetRemainTimes();
    if (textDaily) textDaily->SetText(daily);
    if (textMonthly) textMonthly->SetText(monthly);
}

// Tells whether the button is the front graphic at its own centre. When that cannot be tested, for
// lack of an event system, canvas or camera, the answer is yes.
bool GameUtils::CanPushButton(const engine::Button& button) {
    engine::EventSystem* events = engine::EventSystem::Current();
    engine::Canvas* canvas = engine::Canvas::Of(button.GetObject());
    if (!events || !canvas) return true;
    engine::Vec3 centre = button.GetObject().GetTransform().Position();
    if (engine::RectTransform* rect = engine::RectOf(button.GetObject())) {
        auto corners = rect->WorldCorners();
        // The midpoint of opposite corners is the centre whatever the pivot, while the transform's
        // position is the pivot itself.
        centre = (corners[0] + corners[2]) * 0.5f;
    }
    engine::Vec2 screen(centre);
    // A world canvas has to be projected through the camera; for the other modes the position is
    // used as screen coordinates directly.
    if (canvas->mode == engine::CanvasMode::World) {
        engine::Camera* camera = engine::Camera::Main();
        if (!camera) return true;
        screen = engine::Vec2(camera->WorldToScreenPoint(centre));
    }
    std::vector<engine::UiHit> hits = events->RaycastAll(screen);
    if (hits.empty()) return true;
    // Compares objects exactly, so a child graphic that takes the hit in front of the button also
    // makes this false.
    return &hits.front().graphic->GetObject() == &button.GetObject();
}

bool GameUtils::CanReceiveResultReward() {
    if (!platform::PlatformServices::Ads().IsRewardedAdReady("")) return false;
    SystemManager* system = SystemManager::Current();
    if (!system || !system->SaveData || !system->SaveData->settings) return false;
    int64_t last = system->SaveData->settings->lastReceive_Result;
    // Zero means no reward time is recorded, so there is nothing to wait for.
    if (last == 0) return true;
    int64_t wait = system->CommonData ? system->CommonData->GetInt(1003) : 0;
    // The wait is in minutes: 30 becomes 30 * 60,000 * 10,000 = 18,000,000,000 ticks, too large
    // for 32 bits.
    return TimeUtil::TicksOfDateBinary(last) + wait * MsPerMinute * TicksPerMs <= TimeUtil::UtcTicks();
}

void GameUtils::RefreshResultRewardButton(engine::Button& button) {
    button.GetObject().SetActive(CanReceiveResultReward());
}

void GameUtils::SetupResultRewardButton(engine::Button& button) {
    engine::Ref<engine::Button> ref(&button);
    button.onClick.AddListener([ref] {
        SystemManager* system = SystemManager::Current();
        if (!ref || !system || !system->SaveData || !system->SaveData->settings) return;
        system->PlayDecideSE();
        ref->GetObject().SetActive(false);
        // Taken from the manager and not the button, so the grant does not depend on the button's
        // scene staying loaded.
        engine::CancellationToken token = system->DestroyToken();
        int64_t previous = system->SaveData->settings->lastReceive_Result;
        // Stamped before the ad, so the wait already counts while it plays. The stamp is saved
        // only after a reward; otherwise the callback restores the previous value and the button
        // is evaluated again.
        system->SaveData->settings->lastReceive_Result = TimeUtil::ToLocalDateBinary(TimeUtil::UtcTicks());
        platform::PlatformServices::Ads().ShowRewardedAd("", [ref, previous, token](bool rewarded) {
            SystemManager* owner = SystemManager::Current();
            if (!owner) return;
            if (rewarded) {
                owner->SaveAsync().Forget();
                ReceiveRewardAsync(token).Forget();
                return;
            }
            owner->SaveData->settings->lastReceive_Result = previous;
            if (engine::Button* still = ref.Get()) RefreshResultRewardButton(*still);
        });
    });
    RefreshResultRewardButton(button);
}

engine::Task<> GameUtils::ReceiveRewardAsync(engine::CancellationToken token) {
    SystemManager* system = SystemManager::Current();
    if (!system) co_return;
    int32_t reward = system->CommonData ? system->CommonData->GetInt(1002) : 0;
    try {
        auto [balance, change] =
            co_await PlayfabManagerEx::AddMeatPointAsync(PlayfabManager::Instance(), reward, token);
        (void)change;
        if (SystemManager* owner = SystemManager::Current()) {
            // Takes the server's balance instead of adding the reward locally, so the cache
            // follows the server.
            owner->netDataCache.meatPoint = balance;
            owner->OnServerDataChanged.Raise();
        }
    } catch (const engine::OperationCancelled&) {
        throw;
    } catch (const std::exception& error) {
        engine::Log::Warning("[GameUtils] the bonus was not granted: {}", error.what());
    }
}

}  // namespace qz
