/*
 * Builds the animated result of a lottery draw: a tree of pictures and labels, and an animator
 * controller whose clips move them. One layer runs from Start through Drop and Open into a looping
 * Shine, with one chain of clips per rarity picked by iRare; a second layer waits and then shows
 * either the seal or the jump of the count, picked by bNewFlag. Clips reach their objects by path,
 * such as "Capsule/Tops", so a name or parent changed in the tree must be changed in the clips
 * too. The caller gets the animator, icon and labels back, and has to fill them and set the two
 * parameters.
 */
#include "content/screens/LotteryReveal.h"

#include <array>
#include <cmath>
#include <string>

#include "content/screens/ScreenKit.h"

namespace qz::content::screens {

using namespace engine;

namespace {

// What each rarity shows: the colour of its light, the size of its rays and of its glow (of their
// pictures' full size), how far the capsule rocks before it opens (degrees), and how many twinkles fly.
struct Look {
    uint32_t light;
    // Used as scales: rays of 1.12 draw the 1100 wide burst at 1232, and a glow of 1.3 draws the
    // 820 wide one at 1066.
    float rays, glow, rock;
    // At most Twinkles, since no more objects than that exist.
    int twinkles;
};
// Ordered by rarity from 1 to 3 and read at rarity minus one.
constexpr std::array<Look, 3> Looks{{
    {0x9FD6FF, 0.55f, 0.8f, 5, 0},
    {0xFF9466, 0.82f, 1.0f, 9, 4},
    {0xFFD040, 1.12f, 1.3f, 15, 8},
}};

// The shine must hold whole periods of every wave in it, or the loop would jump: 12 seconds are 6
// periods of 2, 4 of 3 and 8 of 1.5.
constexpr float DropSeconds = 1.2f, OpenSeconds = 1.0f, ShineSeconds = 12;
constexpr float SealWait = 1.8f;       // the seal or the count comes once the stars are in
constexpr Vec2 Centre{0, 70};          // of the capsule and the prize
// Less than half a picture's height, 79.7, so the halves overlap by 18.8 at the seam and the
// closed capsule is 2 x (70.3 + 79.7) = 300 high, as much as it is wide.
constexpr float HalfOffset = 70.3f;    // from the capsule's centre to each half's
constexpr Vec2 HalfSize{300, 159.4f};  // a half's picture, 320 x 170 drawn at 300 wide
constexpr float PlateY = -265, StarsY = 385, StarStep = 130;
constexpr int Twinkles = 8;

// The length is given by hand, not taken from the curves, and it decides when a state that plays
// its whole clip moves on. Keys later than it would not be reached.
std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop = false) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    return clip;
}

AnimationCurve Hold(float value) {
    return AnimationCurve::Constant(value);
}

// A sine about `base`, `periods` whole periods long so that it loops: keys eight a period, with their
// true slopes.
AnimationCurve Wave(float base, float amplitude, float period, float phase, float length) {
    std::vector<Keyframe> keys;
    const float w = 2 * Math::Pi / period;
    // The small tolerance keeps the closing key when the added steps land just past the length.
    // For a period of 1.2 and a length of 2.4 the step is 0.15, which a float cannot hold exactly,
    // and 17 keys are wanted.
    for (float t = 0; t <= length + 1e-4f; t += period / 8) {
        // The phase is counted in periods: 0 starts at the base going up, 0.25 at the crest and
        // -0.25 at the trough.
        const float a = w * t + 2 * Math::Pi * phase;
        const float slope = amplitude * w * std::cos(a);
        keys.push_back({t, base + amplitude * std::sin(a), slope, slope});
    }
    return AnimationCurve(std::move(keys));
}

void Scale(AnimationClip& clip, const std::string& path, const AnimationCurve& curve) {
    clip.Add(path, "localScale.x", curve);
    clip.Add(path, "localScale.y", curve);
}

// Leaves alpha alone, because the clips fade it with curves of their own.
void Tint(AnimationClip& clip, const std::string& path, uint32_t rgb) {
    const Color c = Colors::Hex(rgb);
    clip.Add(path, "color.r", Hold(c.r));
    clip.Add(path, "color.g", Hold(c.g));
    clip.Add(path, "color.b", Hold(c.b));
}

// Makes both the object names and the clip paths, which keeps the two alike: "Top_" and 2 give
// "Top_2".
std::string Indexed(const char* path, int i) {
    return std::string(path) + std::to_string(i);
}

// Angles run clockwise from the top in steps of 45 degrees, even ones on the wider ring and odd
// ones on the narrower. Number 0 lands near (130, 217) and number 1 near (249, 77), measured from
// the centre of the Twinkles object.
Vec2 TwinkleAt(int j) {
    const float a = Math::Deg2Rad * (22.5f + 45.0f * static_cast<float>(j));
    // On a ring wider than high, clear of the stars above.
    const Vec2 r = j % 2 == 0 ? Vec2(340, 235) : Vec2(270, 200);
    return {r.x * std::sin(a), r.y * std::cos(a)};
}

// Where the twinkle's looping shimmer begins, so that its pop-out ends there.
float TwinkleRest(int j) {
    // Equals the value at time 0 of the twinkle's wave in Shine, 0.75 for number 0 and 1 for
    // number 2. The base, amplitude and phase there must change together with these, or the size
    // jumps when the loop begins.
    return 0.75f + 0.25f * std::sin(2 * Math::Pi * static_cast<float>(j) / Twinkles);
}

// The capsule falls in, bounces, squashes and rocks; everything the opening moves is put back first.
std::shared_ptr<AnimationClip> Drop(int rare, const Look& look) {
    auto c = Clip(Indexed("Drop_", rare), DropSeconds);
    // Keys are time, value, slope in and slope out. A fall of 760 from rest in 0.38 seconds ends
    // at 2 x 760 / 0.38 = 4000 a second, the slope into the landing key; the sudden turn to 900
    // upward makes the hit sharp.
    const float y = Centre.y;
    // A free fall (the curve is a parabola) and two smaller bounces.
    c->Add("Capsule", "localPosition.y",
           AnimationCurve({{0, y + 760, 0, 0},
                           {0.38f, y, -4000, 900},
                           {0.52f, y + 55, 0, 0},
                           {0.66f, y, -700, 300},
                           {0.76f, y + 12, 0, 0},
                           {0.86f, y, -200, 0}}));
    // Height and width move against each other: just after the landing the capsule is 0.82 high
    // and 1.14 wide, which reads as a squash and not as a change of size.
    c->Add("Capsule", "localScale.y",
           AnimationCurve::Smooth(
               {{0, 1}, {0.34f, 1.07f}, {0.4f, 0.82f}, {0.5f, 1.06f}, {0.6f, 0.96f}, {0.7f, 1}}));
    c->Add("Capsule", "localScale.x",
           AnimationCurve::Smooth(
               {{0, 1}, {0.34f, 0.95f}, {0.4f, 1.14f}, {0.5f, 0.96f}, {0.6f, 1.03f}, {0.7f, 1}}));
    // The rocking begins at 0.86, when the last bounce has come to rest, and dies down. At 15
    // degrees it swings 15, -15, 10.5, -6.75, 3 and back to 0.
    const float a = look.rock;
    c->Add("Capsule", "localEulerAngles.z",
           AnimationCurve::Smooth({{0, 0},
                                   {0.86f, 0},
                                   {0.92f, a},
                                   {0.98f, -a},
                                   {1.04f, 0.7f * a},
                                   {1.1f, -0.45f * a},
                                   {1.16f, 0.2f * a},
                                   {1.2f, 0}}));
    for (int i = 1; i <= 3; ++i) c->Add(Indexed("Capsule/Tops/Top_", i), "active", Hold(i == rare ? 1 : 0));
    // Open leaves the halves apart, turned and transparent, so without these held values a second
    // draw would drop an invisible capsule.
    c->Add("Capsule/Tops", "localPosition.y", Hold(HalfOffset));
    c->Add("Capsule/Tops", "localEulerAngles.z", Hold(0));
    c->Add("Capsule/Tops", "alpha", Hold(1));
    c->Add("Capsule/Bottom", "localPosition.y", Hold(-HalfOffset));
    c->Add("Capsule/Bottom", "localEulerAngles.z", Hold(0));
    c->Add("Capsule/Bottom", "color.a", Hold(1));
    c->Add("Flash", "color.a", Hold(0));
    Scale(*c, "Burst", Hold(0));
    c->Add("Burst", "localEulerAngles.z", Hold(0));
    c->Add("Burst", "color.a", Hold(0));
    // The light gets its colour here, for Open does not tint the burst or the glow again.
    Tint(*c, "Burst", look.light);
    Tint(*c, "Glow", look.light);
    if (rare >= 3) {
        // The best prizes leak light while the capsule rocks.
        c->Add("Glow", "color.a", AnimationCurve::Smooth({{0, 0}, {0.86f, 0}, {1.2f, 0.5f}}));
        Scale(*c, "Glow", AnimationCurve::Smooth({{0, 0.3f}, {0.86f, 0.3f}, {1.2f, 0.6f}}));
    } else {
        c->Add("Glow", "color.a", Hold(0));
        Scale(*c, "Glow", Hold(0.3f));
    }
    // At scale 0 the prize is hidden although its object stays active.
    Scale(*c, "Item", Hold(0));
    c->Add("Item", "localPosition.y", Hold(Centre.y));
    for (int i = 0; i < 3; ++i) c->Add(Indexed("Stars/Star_", i), "active", Hold(0));
    for (int j = 0; j < Twinkles; ++j) c->Add(Indexed("Twinkles/Twinkle_", j), "active", Hold(0));
    c->Add("Plate", "alpha", Hold(0));
    return c;
}

// The halves fly apart in a flash, the rays and the glow grow to the rarity's size, the prize springs
// up, its stars pop in one by one and twinkles fly out.
std::shared_ptr<AnimationClip> Open(int rare, const Look& look) {
    auto c = Clip(Indexed("Open_", rare), OpenSeconds);
    // Both halves start from the pose that Drop holds and leave at full speed, with a slope of 0
    // at the end to slow them down.
    c->Add("Capsule/Tops", "localPosition.y",
           AnimationCurve({{0, HalfOffset, 0, 1400}, {0.45f, HalfOffset + 290, 0, 0}}));
    c->Add("Capsule/Tops", "localEulerAngles.z", AnimationCurve({{0, 0, 0, -120}, {0.45f, -32, 0, 0}}));
    // The top fades through its group, which covers whichever of the three pictures is active; the
    // bottom is a single picture and fades by its own colour.
    c->Add("Capsule/Tops", "alpha", AnimationCurve::Smooth({{0, 1}, {0.15f, 1}, {0.45f, 0}}));
    c->Add("Capsule/Bottom", "localPosition.y",
           AnimationCurve({{0, -HalfOffset, 0, -900}, {0.5f, -HalfOffset - 260, 0, 0}}));
    c->Add("Capsule/Bottom", "localEulerAngles.z", AnimationCurve({{0, 0, 0, 60}, {0.5f, 18, 0, 0}}));
    c->Add("Capsule/Bottom", "color.a", AnimationCurve::Smooth({{0, 1}, {0.15f, 1}, {0.5f, 0}}));
    // Brightest at 0.05, while the halves part and before the prize starts to grow at 0.12.
    c->Add("Flash", "color.a", AnimationCurve::Smooth({{0, 0}, {0.05f, 0.95f}, {0.45f, 0}}));
    Scale(*c, "Flash", AnimationCurve::Smooth({{0, 0.5f}, {0.45f, 1.9f}}));
    // Overshoots by 12 percent before it settles: the highest rarity reaches about 1.25 and comes
    // back to 1.12.
    Scale(*c, "Burst", AnimationCurve::Smooth({{0, 0}, {0.35f, look.rays * 1.12f}, {0.6f, look.rays}}));
    c->Add("Burst", "color.a", AnimationCurve::Smooth({{0, 0}, {0.2f, 0.9f}}));
    // These are the glow's last size and alpha in Drop, 0.6 and 0.5 for the highest rarity, 0.3
    // and 0 for the others. Both clips must agree or the light jumps at the opening.
    const float glowFrom = rare >= 3 ? 0.6f : 0.3f, glowAlpha = rare >= 3 ? 0.5f : 0;
    Scale(*c, "Glow", AnimationCurve::Smooth({{0, glowFrom}, {0.4f, look.glow}}));
    // Ends at 0.8, where the glow's wave in Shine begins: 0.7 + 0.1 at its crest.
    c->Add("Glow", "color.a", AnimationCurve::Smooth({{0, glowAlpha}, {0.3f, 0.8f}}));
    Scale(*c, "Item", AnimationCurve::Smooth({{0, 0}, {0.12f, 0}, {0.35f, 1.2f}, {0.48f, 0.94f}, {0.6f, 1}}));
    c->Add("Item", "localPosition.y",
           AnimationCurve::Smooth(
               {{0, Centre.y - 30}, {0.12f, Centre.y - 30}, {0.35f, Centre.y + 14}, {0.6f, Centre.y}}));
    for (int i = 0; i < 3; ++i) {
        const std::string star = Indexed("Stars/Star_", i);
        c->Add(star, "active", Hold(i < rare ? 1 : 0));
        // Centres the row for the number shown: two stars stand at -65 and 65, three at -130, 0
        // and 130.
        c->Add(star, "localPosition.x",
               Hold((static_cast<float>(i) - 0.5f * static_cast<float>(rare - 1)) * StarStep));
        // The stars start at 0.45, 0.58 and 0.71 and each needs 0.2 to settle, so the last is done
        // at 0.91, inside the clip's one second.
        const float at = 0.45f + 0.13f * static_cast<float>(i);
        Scale(*c, star, AnimationCurve::Smooth({{0, 0}, {at, 0}, {at + 0.1f, 1.4f}, {at + 0.2f, 1}}));
    }
    for (int j = 0; j < Twinkles; ++j) {
        const std::string twinkle = Indexed("Twinkles/Twinkle_", j);
        const bool shown = j < look.twinkles;
        c->Add(twinkle, "active", Hold(shown ? 1 : 0));
        // A twinkle that is switched off needs no path, size or colour.
        if (!shown) continue;
        // Out from the prize, fast at first.
        const Vec2 to = TwinkleAt(j), from = to * 0.3f, slope = (to - from) * (2.5f / 0.45f);
        // Flies from 30 percent of the way out to its place between 0.2 and 0.65, starting at 2.5
        // times the average speed. For number 0 that is x from about 39 to 130, with a first slope
        // near 506.
        c->Add(twinkle, "localPosition.x", AnimationCurve({{0.2f, from.x, 0, slope.x}, {0.65f, to.x, 0, 0}}));
        c->Add(twinkle, "localPosition.y", AnimationCurve({{0.2f, from.y, 0, slope.y}, {0.65f, to.y, 0, 0}}));
        Scale(*c, twinkle,
              AnimationCurve::Smooth({{0, 0}, {0.2f, 0}, {0.45f, 1.15f}, {0.65f, TwinkleRest(j)}}));
        Tint(*c, twinkle, look.light);
    }
    c->Add("Plate", "alpha", AnimationCurve::Smooth({{0, 0}, {0.45f, 0}, {0.7f, 1}}));
    c->Add("Plate", "localPosition.y",
           AnimationCurve::Smooth({{0, PlateY - 30}, {0.45f, PlateY - 30}, {0.75f, PlateY}}));
    return c;
}

// While the result stays: the rays turn, the glow breathes, the prize bobs and the twinkles shimmer.
std::shared_ptr<AnimationClip> Shine(int rare) {
    auto c = Clip(Indexed("Shine_", rare), ShineSeconds, true);
    // Exactly one whole turn in the clip, so the rays do not jump when it loops.
    c->Add("Burst", "localEulerAngles.z", AnimationCurve::Linear(0, 0, ShineSeconds, -360));
    c->Add("Glow", "color.a", Wave(0.7f, 0.1f, 2, 0.25f, ShineSeconds));
    c->Add("Item", "localPosition.y", Wave(Centre.y, 6, 3, 0, ShineSeconds));
    // Each twinkle is an eighth of a period behind its neighbour, so they do not pulse together.
    // Those that Open switched off are scaled too, without showing.
    for (int j = 0; j < Twinkles; ++j)
        Scale(*c, Indexed("Twinkles/Twinkle_", j),
              Wave(0.75f, 0.25f, 1.5f, static_cast<float>(j) / Twinkles, ShineSeconds));
    return c;
}

// The second layer: after the stars, a first copy is stamped with the seal, and a copy already owned
// makes its count jump.
void AddSealLayer(AnimatorController& controller) {
    // The waiting clip also undoes the last draw, hiding the seal and setting the count tag back
    // to its normal size.
    auto wait = Clip("Wait", SealWait);
    wait->Add("Seal", "active", Hold(0));
    Scale(*wait, "Plate/CountTag", Hold(1));
    auto stamp = Clip("New", 0.45f);
    stamp->Add("Seal", "active", Hold(1));
    Scale(*stamp, "Seal", AnimationCurve::Smooth({{0, 2.6f}, {0.2f, 0.9f}, {0.3f, 1.06f}, {0.42f, 1}}));
    stamp->Add("Seal", "localEulerAngles.z", AnimationCurve::Smooth({{0, -40}, {0.2f, -12}}));
    stamp->Add("Seal", "alpha", AnimationCurve::Smooth({{0, 0}, {0.12f, 1}}));
    auto idle = Clip("NewIdle", 2.4f, true);
    // Starts at the wave's trough, 1.03 - 0.03 = 1, the size at which the stamp ends.
    Scale(*idle, "Seal", Wave(1.03f, 0.03f, 1.2f, -0.25f, 2.4f));
    auto again = Clip("Again", 0.5f);
    again->Add("Seal", "active", Hold(0));
    Scale(*again, "Plate/CountTag", AnimationCurve::Smooth({{0, 1}, {0.15f, 1.5f}, {0.35f, 1}}));

    // The states below name layer 1, so this must be the second layer of the controller.
    controller.layers.push_back({"Seal"});
    AnimatorState& waiting = controller.AddState("Wait", wait, 1);
    // The two conditions are opposites, so exactly one branch is taken, and only after the waiting
    // clip has played to its end.
    waiting.transitions.push_back({"New", {{"bNewFlag", AnimatorCondition::Mode::If}}, 1.0f});
    waiting.transitions.push_back({"Again", {{"bNewFlag", AnimatorCondition::Mode::IfNot}}, 1.0f});
    controller.AddState("New", stamp, 1).transitions.push_back({"NewIdle", {}, 1.0f});
    controller.AddState("NewIdle", idle, 1);
    controller.AddState("Again", again, 1);
}

// The rarity is looked at only in Start; a later change of iRare does not move a chain that is
// already running.
std::shared_ptr<AnimatorController> RevealController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->AddParameter("iRare", AnimatorParameter::Type::Int, 1);
    controller->AddParameter("bNewFlag", AnimatorParameter::Type::Bool);
    controller->layers[0].name = "Reveal";
    // The capsule's colour tells the rarity from the start: 3 and above, 2, and anything else as 1.
    AnimatorState& start = controller->AddState("Start", nullptr);
    // The order matters, since a rarity of 3 also passes the test against 1.5. A 2 fails the first
    // and passes the second, and 1, 0 or less falls through to the last, which has no condition.
    start.transitions.push_back({"Drop_3", {{"iRare", AnimatorCondition::Mode::Greater, 2.5f}}});
    start.transitions.push_back({"Drop_2", {{"iRare", AnimatorCondition::Mode::Greater, 1.5f}}});
    start.transitions.push_back({"Drop_1", {}});
    // Transitions name their targets by text, so Drop may point to Open before that state is
    // added.
    for (int rare = 1; rare <= 3; ++rare) {
        const Look& look = Looks[static_cast<size_t>(rare - 1)];
        controller->AddState(Indexed("Drop_", rare), Drop(rare, look))
            .transitions.push_back({Indexed("Open_", rare), {}, 1.0f});
        controller->AddState(Indexed("Open_", rare), Open(rare, look))
            .transitions.push_back({Indexed("Shine_", rare), {}, 1.0f});
        controller->AddState(Indexed("Shine_", rare), Shine(rare));
    }
    AddSealLayer(*controller);
    return controller;
}

// With a null file the image is left without a sprite, as for the prize, whose picture is set
// later through the reference.
Image& Picture(Object& parent, const char* name, const char* file, Vec2 size, Vec2 position = {0, 0}) {
    Object& object = AddRoot(parent, name, size, position);
    auto& image = object.AddComponent<Image>();
    if (file) image.sprite = UiSprite(file);
    image.raycastTarget = false;
    return image;
}

}  // namespace

LotteryReveal AddLotteryReveal(Object& page) {
    LotteryReveal reveal;
    Object& root = AddRoot(page, "Reveal", {1920, 1080});
    RectOf(root)->Stretch();
    // Back to front: light, the capsule, the flash of its opening, the prize, its stars and plate, the seal.
    Picture(root, "Glow", "lottery/glow.png", {820, 820}, Centre);
    Picture(root, "Burst", "lottery/burst.png", {1100, 1100}, Centre);
    Object& twinkles = AddRoot(root, "Twinkles", {10, 10}, Centre);
    for (int j = 0; j < Twinkles; ++j)
        Picture(twinkles, Indexed("Twinkle_", j).c_str(), "lottery/sparkle.png", {96, 96}, TwinkleAt(j));
    // The halves are children of one object, so the fall, squash and rocking move them together
    // while Open can still part them.
    Object& capsule = AddRoot(root, "Capsule", {300, 320}, Centre);
    Picture(capsule, "Bottom", "lottery/capsule_bottom.png", HalfSize, {0, -HalfOffset});
    Object& tops = AddRoot(capsule, "Tops", HalfSize, {0, HalfOffset});
    // The group gives the object the "alpha" that the clips animate; the plate and the seal carry
    // one for the same reason.
    tops.AddComponent<CanvasGroup>();
    // All three tops lie in one place, and Drop switches on the one for its rarity.
    for (int i = 1; i <= 3; ++i) {
        const std::string file = Indexed("lottery/capsule_top_", i) + ".png";
        Picture(tops, Indexed("Top_", i).c_str(), file.c_str(), HalfSize);
    }
    // Uses the glow's picture again in a warm white, with alpha 0 so that it is unseen until the
    // opening.
    Picture(root, "Flash", "lottery/glow.png", {700, 700}, Centre).color = Colors::Hex(0xFFF8E8, 0);
    reveal.icon = Ref<Image>(Picture(root, "Item", nullptr, {380, 380}, Centre));

    Object& stars = AddRoot(root, "Stars", {420, 130}, {0, StarsY});
    // All are created at the middle of the row; Open spreads them out and decides how many show.
    for (int i = 0; i < 3; ++i) Picture(stars, Indexed("Star_", i).c_str(), "lottery/star.png", {124, 124});

    Object& plate = AddRoot(root, "Plate", {820, 120}, {0, PlateY});
    plate.AddComponent<CanvasGroup>().blocksRaycasts = false;
    Image& paper = AddPaper(plate, "Paper", {820, 116});
    paper.raycastTarget = false;
    reveal.textName =
        Ref<Label>(AddLabel(paper.GetObject(), "Name_Text", {740, 96}, {0, 0}, 58, 0, "", Palette::Ink));
    reveal.textName->effects.outlineWidth = 0;
    // A child of the plate, so it fades in and rises with it, while the second layer scales it
    // alone.
    Image& tag = AddPlate(plate, "CountTag", {156, 80}, {430, 48});
    tag.color = Palette::Gold;
    tag.outlineColor = Palette::Lacquer;
    tag.raycastTarget = false;
    AddLabel(tag.GetObject(), "Times", {44, 60}, {-38, -2}, 40, 0, "×", Palette::Ink).effects.outlineWidth =
        0;
    reveal.textNum =
        Ref<Label>(AddLabel(tag.GetObject(), "Count_Text", {86, 66}, {16, 0}, 52, 0, "", Palette::Ink));
    reveal.textNum->effects.outlineWidth = 0;

    // Stands beside the plate and not in it, so its alpha is its own, and it comes last so that it
    // draws over everything else.
    Object& seal = AddRoot(root, "Seal", {220, 220}, {250, Centre.y + 165});
    seal.AddComponent<CanvasGroup>().blocksRaycasts = false;
    Picture(seal, "Rosette", "lottery/badge_new.png", {220, 220});
    constexpr int TextIdNew = 622;
    AddLabel(seal, "Text", {150, 96}, {0, 0}, 62, TextIdNew, "", Palette::Paper);

    auto& animator = root.AddComponent<Animator>();
    animator.controller = RevealController();
    // Switching the page on again plays the reveal from Start, which is what lets one tree serve
    // every draw.
    animator.restartOnEnable = true;
    // Keeps the reveal running at its own pace when the game's time is slowed or stopped.
    animator.unscaledTime = true;
    reveal.animator = Ref<Animator>(animator);
    return reveal;
}

}  // namespace qz::content::screens
