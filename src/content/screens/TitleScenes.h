// The scenes that open the game: the splash ("Logo") and the flat title ("Title").
#pragma once

namespace qz::engine {
class Scene;
}

namespace qz::content::screens {

void BuildLogo(engine::Scene& scene);
void BuildTitle(engine::Scene& scene);

// Text ids of the captions these screens add.
namespace TextId {
inline constexpr int Lottery = 600, Collection = 601, SignWall = 602, Chopsticks = 603, Quit = 604,
                     QuitQuestion = 605, MeatPoints = 606, Draw = 607, Rates = 608, Unlock = 609, Close = 309,
                     Back = 155, Ranking = 160;
}

}  // namespace qz::content::screens
