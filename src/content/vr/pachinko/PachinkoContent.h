// Meat pachinko's scene data: the board model (frame, back, pocket walls, the peg, windmill and bar
// templates, the bulb material), made in code, and the challenge scene "GameMeatPachinko", in which the
// board stands against the wall the near seat faces.
#pragma once

namespace qz::content {

inline constexpr const char* PachinkoBoardTemplateAddress = "VR/PachinkoBoard";

void RegisterPachinkoTemplates();
void RegisterPachinkoScene();

}  // namespace qz::content
