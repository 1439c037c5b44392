#include "apps/game/MatchBridge.h"

#include "match/MatchServices.h"
#include "shell/app/SystemManager.h"
#include "shell/sound/SoundManager.h"

namespace qz::apps {
namespace {

// A looping effect on one of the sound manager's pooled sources.
class PooledLoop final : public LoopingSound {
public:
    explicit PooledLoop(engine::AudioSource& source) : source(&source) {}
    void Stop() override {
        if (engine::AudioSource* s = source.Get()) s->Stop();
    }
    void Pause() override {
        if (engine::AudioSource* s = source.Get()) s->Pause();
    }
    void Resume() override {
        if (engine::AudioSource* s = source.Get()) s->UnPause();
    }
    bool IsPlaying() const override {
        engine::AudioSource* s = source.Get();
        return s && s->IsPlaying();
    }

private:
    engine::Ref<engine::AudioSource> source;
};

SoundManager* Sound() {
    return SoundManager::IsEmpty() && !SystemManager::Current() ? nullptr : SoundManager::Instance();
}

}  // namespace

void InstallMatchServices() {
    MatchServices::Providers& providers = MatchServices::Install();
    providers.playSE = [](MatchSound sound, float pitch, float pan, bool eat) {
        SoundManager* manager = Sound();
        if (!manager) return;
        auto id = static_cast<SE_ID>(static_cast<int>(sound));
        if (eat)
            manager->PlayEatSE(id, pitch, pan, false);
        else
            manager->PlaySE(id, pitch, pan, false);
    };
    providers.playLoop = [](MatchSound sound, float pitch, float pan) -> std::shared_ptr<LoopingSound> {
        SoundManager* manager = Sound();
        engine::AudioSource* source =
            manager ? manager->PlaySE(static_cast<SE_ID>(static_cast<int>(sound)), pitch, pan, true)
                    : nullptr;
        if (!source) return nullptr;
        return std::make_shared<PooledLoop>(*source);
    };
    providers.commonData = [](int id) -> std::optional<float> {
        SystemManager* system = SystemManager::Current();
        if (!system || !system->CommonData) return std::nullopt;
        const SD_CommonData::Data* row = system->CommonData->GetData(id);
        if (!row) return std::nullopt;
        return row->COMMON_DATA_VALUE;
    };
    providers.freeModeNoBurn = [] {
        SystemManager* system = SystemManager::Current();
        return system && system->GetEffectiveFreeModeNotBurn();
    };
}

}  // namespace qz::apps
