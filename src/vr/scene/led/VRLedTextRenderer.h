// Draws the faces of the dot-matrix LED boards. An owner builds, off screen, flat compositions
// (surfaces) of text labels and coloured blocks measured in lamp dots, and the renderer draws each dirty
// surface on demand with a private orthographic camera into a texture of 2 x 2 pixels a dot, which the
// board's LED material shows. A plain object, not a component: the owner creates it, calls it from its
// own late step and disposes of it when it goes.
//
// Surface coordinates are dots from the top-left corner, x to the right and y downward.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Object.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace qz::engine {
class Camera;
namespace text {
class Font;
}
}  // namespace qz::engine

namespace qz::vr {

class VRLedTextRenderer {
public:
    static constexpr int SuperSample = 2;           // texture pixels a dot, along each axis
    static constexpr float DotUnit = 0.01f;         // world size of one dot in the workspace
    static constexpr float SurfaceSpacing = 10.0f;  // world distance between consecutive surfaces
    // The engine layer of every workspace: only its camera looks at it.
    static constexpr int WorkspaceLayer = 12;

    struct Surface {
        std::string Name;
        engine::Ref<engine::Object> Group;
        bool Dirty = true;  // set by owners after changing a text or a colour on it

        engine::IVec2 Dots() const { return dots; }
        const std::shared_ptr<engine::RenderTexture>& Texture() const { return texture; }

    private:
        friend class VRLedTextRenderer;
        engine::IVec2 dots{0, 0};
        std::shared_ptr<engine::RenderTexture> texture;
    };

    // `owner` may be null; the workspace then belongs to the active scene.
    VRLedTextRenderer(engine::Object* owner, std::string name);
    ~VRLedTextRenderer();
    VRLedTextRenderer(const VRLedTextRenderer&) = delete;
    VRLedTextRenderer& operator=(const VRLedTextRenderer&) = delete;

    Surface& AddSurface(std::string name, engine::IVec2 dots);
    // A text on the surface, `size` and `center` in dots; in the body font of the player's language.
    engine::WorldLabel& Label(Surface& surface, std::string name, engine::Vec2 size, engine::Vec2 center,
                              engine::Color color, engine::text::HorizontalAlign horizontal,
                              engine::text::VerticalAlign vertical, std::string_view content, bool autoSize,
                              float fontSize, bool richText, engine::text::TextOverflow overflow);
    // Fixes the label's font size to the largest at which `sample` fits its rectangle, so that it keeps
    // one size whatever it shows; measured again whenever the font changes.
    void FixFontSize(engine::WorldLabel& label, std::string sample);
    // A coloured rectangle behind the texts; `rect` in dots (x, y its top-left corner).
    engine::SpriteRenderer& Block(Surface& surface, std::string name, engine::Rect rect, engine::Color color);
    // Puts the workspace to sleep once the owner has built it.
    void FinishBuild();
    // A new size in dots marks the surface dirty; the same size does nothing.
    void Resize(Surface& surface, engine::IVec2 dots);
    // The width in dots that the label's current text needs.
    float PreferredWidth(engine::WorldLabel& label);

    // Whether anything must be drawn: a surface marked dirty, resized or new, a texture whose contents
    // the GPU lost, or a change of the labels' font (the language changed).
    bool CheckDirty();
    // Draws every dirty surface; true when at least one was drawn.
    bool RenderDirty();
    // Destroys the workspace and the textures; safe to call again.
    void Dispose();

    const std::vector<std::unique_ptr<Surface>>& Surfaces() const { return surfaces; }
    engine::Object* Workspace() const { return workspace.Get(); }
    // Renderers made so far in this process; workspaces are spread apart by it.
    static int WorkspaceCount() { return workspaceCount; }

private:
    struct FixedLabel {
        engine::Ref<engine::WorldLabel> label;
        std::string sample;
    };

    std::shared_ptr<engine::text::Font> FirstLabelFont() const;
    void ReapplyFontOnLanguageChange();
    void MeasureFixedSize(engine::WorldLabel& label, const std::string& sample);
    void RenderSurface(Surface& surface);
    void EnsureTexture(Surface& surface);

    engine::Ref<engine::Object> workspace;
    engine::Ref<engine::Camera> textCamera;
    std::vector<std::unique_ptr<Surface>> surfaces;
    std::vector<engine::Ref<engine::WorldLabel>> labels;
    std::vector<FixedLabel> fixedLabels;
    std::string textureName;
    std::shared_ptr<engine::text::Font> renderedFont;
    std::string appliedFontName;  // the body font the labels were last given

    static inline int workspaceCount = 0;
};

}  // namespace qz::vr
