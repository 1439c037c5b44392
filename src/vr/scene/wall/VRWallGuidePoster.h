// Paper posters on the wall in front of the seat in a headset grilling scene: the wide controls poster
// (the gesture cards for eating, flipping and throwing, under the controller drawing when there is one)
// and, where the scene has a pachinko board, the rules poster. Each hangs at the first free stretch of
// wall beside what already hangs there; where the darts hanger would hide the controls poster when it
// comes down, the poster rides on a rail and slides aside. Posters keep the language they were made in.
// Print units are millimetres with the origin at the paper's centre, x to the viewer's right, y up.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Task.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "vr/controllers/VRControllerDiagram.h"
#include "vr/scene/wall/VRGuideContent.h"

namespace qz::engine {
class Material;
}

namespace qz::vr {

class VRWallGuidePoster : public engine::Component {
public:
    static constexpr const char* RulesTemplatePath = "VR/GuidePoster";
    static constexpr const char* ControlsTemplatePath = "VR/GuidePosterWide";
    static constexpr const char* IconMaterialPath = VRGuideContent::IconMaterialPath;
    static inline const engine::Vec2 Size{0.95f, 1.1f};
    static inline const engine::Vec2 WideSize{1.65f, 1.1f};
    static inline const engine::Vec2 PaperSize{880, 1030};
    static inline const engine::Vec2 WidePaperSize{1580, 1030};
    static constexpr float PaperDepth = 0.0145f, TextLift = 0.0015f;
    static constexpr float CenterY = 0.85f;
    static constexpr float EmbedDepth = 0.01f;
    static constexpr float Margin = 0.05f;
    static constexpr float DartBoardHalfWidth = 0.345f;
    static constexpr float PachinkoBoardHalfWidth = 0.49f;
    static constexpr float SearchRange = 2.6f, SearchStep = 0.02f;
    static constexpr int SearchSteps = 130;
    static constexpr float WallProximity = 0.8f;
    static constexpr float RailOffset = 0.085f;
    static constexpr float NoticeFontSize = 48;
    static constexpr float GestureDividerY = -255, GestureRowY = -365;
    static constexpr float GestureColumnSpacing = 500, GestureIconSize = 110;

    static inline const engine::Color TitleColor{0.99f, 0.95f, 0.86f, 1};
    static inline const engine::Color NoticeColor{1, 0.86f, 0.35f, 1};
    static inline const engine::Color PosterInkColor{0.12f, 0.05f, 0.02f, 1};
    static inline const engine::Color CalloutColor{0.72f, 0.12f, 0.08f, 1};
    static inline const engine::Color DividerColor{0.55f, 0.4f, 0.2f, 1};

    using Span = std::pair<float, float>;

    // Waits `delay` seconds of game time (one frame for none), then makes both posters.
    static engine::Task<> CreateWhenReady(float delay, engine::CancellationToken token);
    static VRWallGuidePoster* TryCreate();
    static VRWallGuidePoster* TryCreateRules();
    // The nearest offset along the wall at which `halfWidth` either side overlaps no span; to the right
    // first when asked. 0 when nothing within the search range is free.
    static float FindFreeOffset(const std::vector<Span>& spans, float halfWidth, bool preferRight);
    static std::shared_ptr<engine::Mesh> IconMesh(VRGuideContent::Icon icon, float size);

    // Switches off the cord and the nail the poster hangs from on a bare wall.
    void HideWallHanging();

    const std::vector<std::string>& Lines() const { return lines; }
    const std::string& Title() const { return title; }
    float Width() const { return width; }
    void SetWidth(float metres) { width = metres; }
    engine::RectTransform* Print() const { return print.Get(); }
    // The controller drawing shown, or none.
    const engine::Sprite& DiagramArt() const { return diagramArt; }
    // Every poster live in the loaded scenes.
    static const std::vector<VRWallGuidePoster*>& Live();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    using Builder = std::function<void(VRWallGuidePoster&)>;
    static VRWallGuidePoster* Place(const std::string& name, engine::Vec2 size, const Builder& build,
                                    bool slide, bool preferRight);
    engine::RectTransform& BuildShell(const char* templatePath, engine::Vec2 paperSize,
                                      const std::string& posterTitle, const std::string* notice);
    void BuildRules(const std::string& posterTitle, const std::string& notice,
                    const std::vector<VRGuideContent::Line>& rules);
    void BuildControls(const VRControllerArtSet::Entry* entry,
                       const std::vector<VRControllerDiagram::Callout>& callouts,
                       const std::vector<VRGuideContent::Gesture>& gestures);
    void AddIcon(VRGuideContent::Icon icon, engine::Vec2 center, float size,
                 std::shared_ptr<engine::Material> material);

    std::vector<std::string> lines;
    std::string title;
    float width = 0;
    engine::Ref<engine::Object> printHolder;
    engine::Ref<engine::RectTransform> print;
    engine::Sprite diagramArt;
};

}  // namespace qz::vr
