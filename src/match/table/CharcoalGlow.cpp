/*
 * Sets the glow colour of the material on each step from the heat level and a slowly moving noise.
 */
#include "match/table/CharcoalGlow.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "match/table/HeatController.h"

namespace qz {

using namespace engine;

Vec4 CharcoalGlow::GlowFor(int heatLevel, float seconds, const Vec4& hottest) {
    // Levels outside 1 to 5 are clamped first; level 3 then gives a strength of 0.625.
    float level = std::clamp(static_cast<float>(heatLevel), 1.0f, 5.0f);
    // From a dull red at the lowest setting to a bright orange at the highest.
    float strength = 0.25f + 0.75f * (level - 1.0f) / 4.0f;
    float breathing = 0.88f + 0.12f * Math::PerlinNoise(seconds * 0.7f, level);
    Vec3 color = Vec3(hottest) * strength * breathing;
    return {color, 1.0f};
}

void CharcoalGlow::OnStep() {
    if (!material) return;
    // The dial may appear later, so the search repeats until it succeeds; meanwhile the default
    // level is used.
    if (!heat) heat = Ref<HeatController>(World::FindFirst<HeatController>());
    int level = heat ? heat->HeatLevel() : HeatController::LEVEL_DEFAULT;
    material->SetColor(GlowFor(level, static_cast<float>(Time::SinceStart()), hottest));
}

}  // namespace qz
