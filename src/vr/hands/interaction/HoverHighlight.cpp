/*
 * Draws pulsing, slightly enlarged copies of whatever the provider reports as hovered. Each late
 * step asks the provider for its target, and the renderers are gathered into pooled ghost objects
 * only when that target changes or a ghost has been lost. Between those moments the ghosts just
 * follow their source transforms and take a new opacity. The ghosts are objects of their own, so
 * they are hidden on disable and destroyed with the highlighter.
 */
#include "vr/hands/interaction/HoverHighlight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "match/vr/VRTabletop.h"

namespace qz::vr {

using namespace engine;

VRHoverHighlightSource& VRHoverHighlightSource::Attach(Object& host, bool priority,
                                                       std::vector<MeshRenderer*> list) {
    auto& source = host.GetOrAddComponent<VRHoverHighlightSource>();
    source.renderers.clear();
    for (MeshRenderer* renderer : list) source.renderers.emplace_back(renderer);
    source.priority = priority;
    return source;
}

void VRGrabHighlighter::OnCreated() {
    // The first provider found on the same object is taken; SetProvider can replace it later.
    for (const auto& component : GetObject().Components())
        if (auto* found = dynamic_cast<IHoverTargetProvider*>(component.get())) {
            SetProvider(found);
            break;
        }
}

void VRGrabHighlighter::SetProvider(IHoverTargetProvider* next) {
    provider = next;
    // The raw interface pointer cannot tell when its object dies, so this reference is tested
    // before each use. A provider must therefore also be a Component, or it counts as absent.
    providerLife = Ref<Component>(dynamic_cast<Component*>(next));
    HideAll();
    lastTarget = {};
}

Object* VRGrabHighlighter::Ghost(int i) const {
    return i >= 0 && i < static_cast<int>(pool.size()) ? pool[static_cast<size_t>(i)].go.Get() : nullptr;
}

void VRGrabHighlighter::HideAll() {
    for (GhostSlot& slot : pool)
        if (Object* go = slot.go.Get()) go->SetActive(false);
    activeCount = 0;
}

void VRGrabHighlighter::OnDisabled() {
    HideAll();
    lastTarget = {};
}

void VRGrabHighlighter::OnDestroyed() {
    for (GhostSlot& slot : pool)
        if (Object* go = slot.go.Get()) go->Destroy();
    pool.clear();
    activeCount = 0;
}

void VRGrabHighlighter::Assign(Component& target) {
    std::vector<MeshRenderer*> renderers;
    if (auto* source = target.GetComponent<VRHoverHighlightSource>()) {
        for (auto& renderer : source->renderers) renderers.push_back(renderer.Get());
    } else {
        renderers = target.GetObject().GetComponentsInChildren<MeshRenderer>();
    }
    int assigned = 0;
    for (MeshRenderer* renderer : renderers) {
        if (assigned >= MaxGhosts) break;
        // A skipped renderer uses up no slot: of three renderers whose middle one has no mesh, the
        // ghosts are 0 and 1.
        if (!renderer || !renderer->mesh) continue;
        const size_t i = static_cast<size_t>(assigned);
        if (pool.size() <= i) pool.emplace_back();
        GhostSlot& slot = pool[i];
        // Also rebuilds a slot whose ghost was destroyed from elsewhere.
        if (!slot.go || !slot.meshRenderer) {
            Object& go = Object::Create("VRGrabHighlightGhost_" + std::to_string(i));
            auto& ghost = go.AddComponent<MeshRenderer>();
            ghost.castShadows = ghost.receiveShadows = false;
            slot.go = Ref<Object>(go);
            slot.meshRenderer = Ref<MeshRenderer>(ghost);
        }
        // Where the tabletop is drawn lower, the ghost sits on what the player sees.
        Renderer* shown = VRTabletopProp::Visible(renderer);
        slot.source = Ref<Transform>((shown ? shown : renderer)->GetTransform());
        MeshRenderer& ghost = *slot.meshRenderer;
        ghost.mesh = renderer->mesh;
        // One highlight material per material of the source, and at least one, so that a renderer
        // without materials still gets a ghost material.
        const size_t materials = std::max<size_t>(renderer->materials.size(), 1);
        if (ghost.materials.size() != materials) ghost.materials.assign(materials, highlightMaterial);
        slot.go->SetActive(true);
        ++assigned;
    }
    // Going from a target with five ghosts to one with two hides slots 2 to 4 and keeps them for
    // reuse.
    for (size_t i = static_cast<size_t>(assigned); i < pool.size(); ++i)
        if (Object* go = pool[i].go.Get()) go->SetActive(false);
    activeCount = assigned;
}

void VRGrabHighlighter::OnLateStep() {
    Component* target = provider && providerLife ? provider->CurrentHoverTarget() : nullptr;
    if (!target) {
        HideAll();
        lastTarget = {};
        return;
    }
    bool lost = false;
    for (int i = 0; i < activeCount; ++i)
        if (!pool[static_cast<size_t>(i)].go || !pool[static_cast<size_t>(i)].meshRenderer) lost = true;
    if (target != lastTarget.Get() || lost) {
        Assign(*target);
        lastTarget = Ref<Component>(target);
    }
    // Maps the sine from -1..1 to 0..1. At speed 4 a pulse lasts about 1.57 seconds, and the
    // midpoint 0.5 gives an opacity of 0.15 + 0.30 * 0.5 = 0.30.
    const float a =
        std::clamp((std::sin(static_cast<float>(Time::SinceStart()) * pulseSpeed) + 1) * 0.5f, 0.0f, 1.0f);
    Vec4 color = highlightMaterial ? highlightMaterial->GetVector("_BaseColor", Vec4(1.0f)) : Vec4(1.0f);
    color.a = alphaMin + (alphaMax - alphaMin) * a;
    for (int i = 0; i < activeCount; ++i) {
        GhostSlot& slot = pool[static_cast<size_t>(i)];
        Transform* source = slot.source.Get();
        if (!source) continue;
        Transform& ghost = slot.go->GetTransform();
        ghost.SetPositionAndRotation(source->Position(), source->Rotation());
        // World scale goes into the local scale, which holds only while the ghost has no scaled
        // parent.
        ghost.SetLocalScale(source->LossyScale() * scaleMultiplier);
        slot.meshRenderer->Overrides().Set("_BaseColor", color);
        slot.meshRenderer->Overrides().Set(MaterialProperty::Color, color);  // what our lit shader reads
    }
}

}  // namespace qz::vr
