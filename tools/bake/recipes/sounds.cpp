// The game's sound effects, made from noise, filters and tones. Every effect is seeded, so a bake gives
// the same files each time; each is brought to one loudness and checked before it is written.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "tools/bake/kit/audio/Filters.h"
#include "tools/bake/kit/audio/Grains.h"
#include "tools/bake/kit/audio/Levels.h"

namespace qz::bake::audio {
namespace {

// Noise through a band, shaped by an envelope: hisses, breaths and rushes.
Signal Hiss(Random& random, double seconds, double low, double high,
            const std::function<double(double)>& envelope) {
    Signal signal = Noise(seconds, random);
    Filter(signal, HighPass(low));
    Filter(signal, LowPass(high));
    Shape(signal, envelope);
    return signal;
}

// Fat spitting on hot metal: small bright crackles `rate(t)` times a second and a few larger, lower pops.
void AddCrackles(Signal& target, Random& random, double seconds, double maxRate,
                 const std::function<double(double)>& rate, bool around) {
    auto add = [&](const Signal& grain, double t, float gain) {
        if (around)
            MixAround(target, grain, t, gain);
        else
            Mix(target, grain, t, gain);
    };
    Scatter(random, 0, seconds, maxRate, rate, [&](double t) {
        add(Crackle(random, random.Range(2500.0f, 9000.0f), 1.2, 0.0003), t,
            0.05f + 0.4f * HeavyTail(random));
    });
    Scatter(
        random, 0, seconds, maxRate / 40, [&](double t) { return rate(t) / 40; },
        [&](double t) {
            add(Crackle(random, random.Range(900.0f, 2500.0f), 3.0, 0.001), t, 0.4f + 0.3f * random.Value());
        });
}

// The bed of sizzle under meat on the grill, four seconds that loop.
Signal Sizzling() {
    Random random(6);
    constexpr double Length = 4.0;
    Signal loop = Noise(Length, random);
    FilterAround(loop, HighPass(2800));
    FilterAround(loop, LowPass(9000));
    // The hiss breathes a little, three times round the loop.
    Shape(loop, [](double t) { return 0.05 * (1 + 0.2 * std::sin(2 * std::numbers::pi * 3 * t / Length)); });
    AddCrackles(loop, random, Length, 700, [](double) { return 700; }, true);
    return loop;
}

// Meat landing on the grate: a burst of hiss and crackle that settles quickly.
Signal StartSizzling() {
    Random random(7);
    Signal signal = Hiss(random, 1.1, 1800, 10000, [](double t) { return 0.35 * Swell(t, 0.006, 0.3); });
    AddCrackles(signal, random, 1.0, 1600, [](double t) { return 150 + 1400 * std::exp(-t / 0.22); }, false);
    Signal contact = Hiss(random, 0.08, 60, 400, [](double t) { return 0.6 * Swell(t, 0.002, 0.02); });
    Mix(signal, contact, 0);
    return signal;
}

// The menus' decide sound: a short, bright sizzle.
Signal ButtonSizzling() {
    Random random(14);
    Signal signal = Hiss(random, 0.45, 2500, 11000, [](double t) { return 0.3 * Swell(t, 0.003, 0.1); });
    AddCrackles(signal, random, 0.35, 1500, [](double t) { return 1400 * std::exp(-t / 0.08); }, false);
    Signal tick = Crackle(random, 3200, 5.0, 0.0004);
    Mix(signal, tick, 0, 1.5f);
    return signal;
}

// A detent of the heat dial: a tick and a softer clack.
Signal Click() {
    Random random(8);
    Signal signal = Crackle(random, 3400, 6.0, 0.0004);
    Signal ring = Tone(0.03, [](double) { return 2200.0; });
    Shape(ring, [](double t) { return 0.25 * Swell(t, 0.0003, 0.004); });
    Mix(signal, ring, 0);
    Mix(signal, Crackle(random, 1700, 6.0, 0.0006), 0.016, 0.5f);
    return signal;
}

// One movement of the jaw: a short, wet rustle shaped by the mouth's resonances.
Signal Chew(Random& random, double seconds, double mouthHertz, float wetness) {
    Signal chew = Noise(seconds, random);
    Signal upper = chew;
    Filter(chew, BandPass(mouthHertz, 1.5));
    Filter(upper, BandPass(mouthHertz * 3, 2.0));
    for (size_t i = 0; i < chew.size(); ++i) chew[i] += 0.4f * upper[i];
    Filter(chew, LowPass(4500));  // a closed mouth keeps the highs in
    Shape(chew, [&](double t) { return Swell(t, 0.008, seconds / 4); });
    Scatter(
        random, 0, seconds * 0.7, 200, [&](double) { return 200 * wetness; },
        [&](double t) {
            Mix(chew, Crackle(random, random.Range(1200.0f, 3000.0f), 3.0, 0.001), t, 0.5f * random.Value());
        });
    return chew;
}

// Teeth going through meat: a torn, slightly brighter burst.
Signal Bite(Random& random, double seconds, double hertz) {
    Signal bite =
        Hiss(random, seconds, hertz, hertz * 4, [&](double t) { return Swell(t, 0.004, seconds / 5); });
    Scatter(
        random, 0, seconds / 2, 600, [](double) { return 600; },
        [&](double t) {
            Mix(bite, Crackle(random, random.Range(1500.0f, 4000.0f), 3.0), t, 0.5f * HeavyTail(random, 2));
        });
    return bite;
}

// A soft smack of the lips.
Signal Smack(Random& random) {
    Signal smack = Crackle(random, 1400, 2.0, 0.002);
    Mix(smack, Hiss(random, 0.04, 600, 2500, [](double t) { return 0.4 * Swell(t, 0.001, 0.008); }), 0);
    return smack;
}

// Four ways of eating a piece: the bites differ in rhythm, mouth and wetness.
Signal Eat1() {
    Random random(1);
    Signal signal = Bite(random, 0.12, 700);
    Mix(signal, Chew(random, 0.16, 520, 0.5f), 0.24, 0.9f);
    Mix(signal, Chew(random, 0.14, 460, 0.5f), 0.48, 0.7f);
    return signal;
}

Signal Eat2() {
    Random random(2);
    Signal signal;
    const double at[] = {0, 0.2, 0.38, 0.55};
    for (int i = 0; i < 4; ++i) Mix(signal, Chew(random, 0.13, 330 + 30 * i, 1.4f), at[i], 1.0f - 0.15f * i);
    return signal;
}

Signal Eat3() {
    Random random(3);
    Signal signal = Bite(random, 0.08, 1100);
    for (int i = 0; i < 3; ++i) Mix(signal, Chew(random, 0.09, 640, 0.3f), 0.14 + 0.13 * i, 0.8f);
    return signal;
}

Signal Eat4() {
    Random random(4);
    Signal signal = Bite(random, 0.1, 600);
    Mix(signal, Chew(random, 0.18, 420, 0.8f), 0.22, 0.9f);
    Mix(signal, Smack(random), 0.5, 0.8f);
    Signal swallow = Tone(0.12, [](double t) { return 240 - 500 * t; }, {1, 0.3f});
    Shape(swallow, [](double t) { return 0.2 * Swell(t, 0.01, 0.03); });
    Mix(signal, swallow, 0.62);
    return signal;
}

// Biting a crisp vegetable: a few quick fractures, then crunchy chewing.
Signal Veggy() {
    Random random(10);
    Signal signal;
    for (int i = 0; i < 5; ++i) {
        Signal crack = Hiss(random, 0.03, 1500, 7000, [](double t) { return 0.5 * Swell(t, 0.001, 0.006); });
        AddCrackles(crack, random, 0.02, 3000, [](double) { return 3000; }, false);
        Mix(signal, crack, 0.012 * i + 0.004 * random.Value(), 1.0f - 0.12f * i);
    }
    for (int i = 0; i < 2; ++i) {
        Signal crunch = Chew(random, 0.12, 900, 0.2f);
        AddCrackles(crunch, random, 0.08, 1200, [](double) { return 1200; }, false);
        Mix(signal, crunch, 0.2 + 0.17 * i, 0.7f);
    }
    return signal;
}

// A flare of burning fat: a rush that opens up and dies away over a low roar.
Signal Fireup() {
    Random random(5);
    constexpr double Length = 1.4;
    Signal rush = Noise(Length, random);
    Biquad sweep = LowPass(300, 1.2);
    for (size_t i = 0; i < rush.size(); ++i) {
        if (i % 16 == 0) sweep.Tune(300 + 3800 * Swell(TimeAt(i), 0.12, 0.35), 1.2);
        rush[i] = sweep(rush[i]);
    }
    Shape(rush, [](double t) { return Swell(t, 0.07, 0.4); });
    Mix(rush, Hiss(random, Length, 30, 160, [](double t) { return 1.5 * Swell(t, 0.05, 0.45); }), 0);
    AddCrackles(rush, random, 0.9, 60, [](double t) { return t < 0.08 ? 0 : 60; }, false);
    return rush;
}

// Beer going down, gulp after gulp, as a loop of four.
Signal Drinking() {
    Random random(13);
    constexpr double Length = 2.6;
    Signal loop(Frames(Length), 0.0f);
    for (int i = 0; i < 4; ++i) {
        double start = Length / 4 * i + random.Range(-0.03f, 0.03f) + 0.05;
        double high = random.Range(380.0f, 450.0f);
        Signal glug = Tone(0.16, [&](double t) { return high - 1400 * t; }, {1, 0.35f, 0.1f});
        Shape(glug, [](double t) { return Swell(t, 0.005, 0.04); });
        Signal throat = Crackle(random, 1100, 2.0, 0.002);
        Signal bubbles = Hiss(random, 0.12, 400, 1200, [](double t) { return 0.3 * Swell(t, 0.01, 0.05); });
        MixAround(loop, throat, start, 0.4f);
        MixAround(loop, glug, start + 0.01);
        MixAround(loop, bubbles, start + 0.02);
    }
    // Liquid moving in the mug underneath.
    Signal slosh = Noise(Length, random);
    FilterAround(slosh, BandPass(700, 2.0));
    Shape(slosh, [](double t) { return 0.04 * (1 + std::sin(2 * std::numbers::pi * 4 * t / Length)); });
    for (size_t i = 0; i < loop.size(); ++i) loop[i] += slosh[i];
    FilterAround(loop, LowPass(3500));
    return loop;
}

// A contented "ahh" after the last of the beer: a falling voice through the vowel's formants.
Signal BeerAhhhh() {
    Random random(12);
    constexpr double Length = 1.5;
    auto pitch = [](double t) {
        return (150 - 35 * std::min(t / 1.2, 1.0)) * (1 + 0.012 * std::sin(2 * std::numbers::pi * 5 * t));
    };
    std::vector<float> harmonics;
    for (int n = 1; n <= 40; ++n) harmonics.push_back(1.0f / n);
    Signal voice = Tone(Length, pitch, harmonics);
    Shape(voice,
          [](double t) { return std::min(1.0, t / 0.15) * (t < 0.55 ? 1 : std::exp(-(t - 0.55) / 0.28)); });
    // The breath: an "h" before the voice, and air that outlasts it.
    Signal breath = Noise(Length, random);
    Shape(breath,
          [](double t) { return 0.25 * std::exp(-t / 0.1) + 0.08 * std::exp(-std::abs(t - 0.9) / 0.3); });
    for (size_t i = 0; i < voice.size(); ++i) voice[i] += breath[i];

    struct Formant {
        double hertz, q;
        float gain;
    } formants[] = {{780, 8, 1.0f}, {1180, 10, 0.6f}, {2550, 16, 0.25f}, {3400, 18, 0.12f}};
    Signal out(voice.size(), 0.0f);
    for (const Formant& f : formants) {
        Biquad band = BandPass(f.hertz, f.q);
        for (size_t i = 0; i < voice.size(); ++i) {
            if (i % 64 == 0)
                band.Tune(f.hertz * (1 - 0.08 * std::min(TimeAt(i) / Length, 1.0)), f.q);  // relaxing
            out[i] += f.gain * band(voice[i]);
        }
    }
    return out;
}

// Thrown meat hitting the wall: a soft thump, a wet slap and drops that scatter.
Signal MeatWallSplat() {
    Random random(17);
    Signal signal = Tone(0.15, [](double t) { return 110 - 300 * t; });
    Shape(signal, [](double t) { return 0.8 * Swell(t, 0.002, 0.035); });
    Mix(signal, Hiss(random, 0.1, 150, 1800, [](double t) { return Swell(t, 0.001, 0.025); }), 0);
    Mix(signal, Hiss(random, 0.05, 2000, 6000, [](double t) { return 0.6 * Swell(t, 0.0005, 0.01); }), 0);
    Signal squelch = Chew(random, 0.2, 480, 2.0f);
    Mix(signal, squelch, 0.015, 0.6f);
    for (int i = 0; i < 40; ++i) {
        double t = 0.01 - 0.12 * std::log(1.0 - 0.99 * random.Value());
        double hertz = random.Range(1200.0f, 3500.0f);
        Signal drop = Tone(0.02, [&](double s) { return hertz * (1 + 20 * s); });
        Shape(drop, [](double s) { return Swell(s, 0.001, 0.005); });
        Mix(signal, drop, t, 0.4f * std::exp(-static_cast<float>(t) / 0.2f) * random.Value());
    }
    return signal;
}

// A struck note with a bell-like colour, `decay` seconds long in its ring.
Signal Chime(double hertz, double decay, std::vector<float> harmonics = {1, 0, 0.25f, 0.08f}) {
    Signal note = Tone(decay * 5, [&](double) { return hertz; }, std::move(harmonics));
    Shape(note, [&](double t) { return Swell(t, 0.003, decay); });
    return note;
}

// The combo grows: a quick rising arpeggio.
Signal AddCombo() {
    Signal signal;
    const double steps[] = {15, 19, 22, 27};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        Mix(signal, Chime(Note(steps[i]), i == 3 ? 0.14 : 0.06), 0.055 * i, 0.8f + 0.07f * i);
    return signal;
}

// The combo breaks: three falling notes in a soft, hollow colour, the last sagging.
Signal BreakCombo() {
    std::vector<float> hollow = {1, 0, 0.11f, 0, 0.04f};
    Signal signal;
    Mix(signal, Chime(Note(10), 0.08, hollow), 0);    // G5
    Mix(signal, Chime(Note(6), 0.08, hollow), 0.13);  // D#5
    Signal last =
        Tone(0.7, [](double t) { return Note(3 - 2 * std::min(t / 0.5, 1.0)); }, hollow);  // C5 sags
    Shape(last,
          [](double t) { return (1 + 0.3 * std::sin(2 * std::numbers::pi * 6 * t)) * Swell(t, 0.01, 0.2); });
    Mix(signal, last, 0.26, 0.8f);
    return signal;
}

// Tipsy: a loop of twinkles over a faint shimmering chord.
Signal Magic() {
    Random random(11);
    constexpr double Length = 3.0;
    Signal loop(Frames(Length), 0.0f);
    const double pentatonic[] = {27, 29, 31, 34, 36, 39};  // C7 D7 E7 G7 A7 C8
    Scatter(
        random, 0, Length, 14, [](double) { return 14; },
        [&](double t) {
            double hertz = Note(pentatonic[random.Range(0, 6)]);
            MixAround(loop, Chime(hertz, random.Range(0.05f, 0.14f), {1, 0, 0.15f}), t,
                      0.25f + 0.5f * random.Value());
        });
    for (double step : {15.0, 19.0, 22.0}) {  // C6 E6 G6, whole cycles so that the loop joins
        double hertz = LoopHertz(Note(step), Length);
        Signal pad = Tone(Length, [&](double) { return hertz; });
        Shape(pad, [&](double t) {
            return 0.05 * (1 + 0.5 * std::sin(2 * std::numbers::pi * (2 * t / Length + step / 7)));
        });
        for (size_t i = 0; i < loop.size(); ++i) loop[i] += pad[i];
    }
    return loop;
}

// A brass note: a buzzy tone whose brightness opens with its attack.
Signal Brass(double hertz, double seconds) {
    std::vector<float> harmonics;
    for (int n = 1; n <= 14; ++n) harmonics.push_back(1.0f / n);
    Signal note = Tone(
        seconds + 0.3,
        [&](double t) {
            return hertz * (1 + 0.006 * std::sin(2 * std::numbers::pi * 5.5 * t) * std::min(t / 0.3, 1.0));
        },
        harmonics);
    auto level = [&](double t) {
        return std::min(1.0, t / 0.02) * (t < seconds ? 1 : std::exp(-(t - seconds) / 0.06));
    };
    Biquad tone = LowPass(hertz * 2);
    for (size_t i = 0; i < note.size(); ++i) {
        double t = TimeAt(i);
        if (i % 32 == 0) tone.Tune(hertz * (1.5 + 5 * level(t) * std::exp(-t / 0.4)), 0.9);
        note[i] = static_cast<float>(level(t)) * tone(note[i]);
    }
    return note;
}

// The lottery: a short fanfare, three pick-ups and a held chord, with a sparkle on top.
Signal Gacha() {
    Random random(15);
    Signal signal;
    for (int i = 0; i < 3; ++i) Mix(signal, Brass(Note(-2), 0.08), 0.11 * i, 0.6f);  // G4
    for (double step : {3.0, 7.0, 10.0, 15.0})
        Mix(signal, Brass(Note(step), 0.9), 0.33, 0.4f);  // C5 E5 G5 C6
    for (int i = 0; i < 8; ++i)
        Mix(signal, Chime(Note(27 + 2.0 * i), 0.1, {1, 0, 0.15f}), 0.36 + 0.04 * i, 0.25f);
    return signal;
}

struct Effect {
    const char* file;
    Signal (*make)();
    bool loop;
};

// In the order of the game's effect numbers; number 16 has no sound.
constexpr Effect Effects[] = {
    {"se_veggy.wav", Veggy, false},
    {"se_eat1.wav", Eat1, false},
    {"se_eat2.wav", Eat2, false},
    {"se_eat3.wav", Eat3, false},
    {"se_eat4.wav", Eat4, false},
    {"se_fireup.wav", Fireup, false},
    {"se_sizzling.wav", Sizzling, true},
    {"se_start_sizzling.wav", StartSizzling, false},
    {"se_click.wav", Click, false},
    {"se_add_combo.wav", AddCombo, false},
    {"se_break_combo.wav", BreakCombo, false},
    {"se_magic.wav", Magic, true},
    {"se_beer_ahhhh.wav", BeerAhhhh, false},
    {"se_drinking.wav", Drinking, true},
    {"se_button_sizzling.wav", ButtonSizzling, false},
    {"se_gacha.wav", Gacha, false},
    {"se_meat_wall_splat.wav", MeatWallSplat, false},
};

}  // namespace
}  // namespace qz::bake::audio

int main(int argc, char** argv) {
    using namespace qz::bake::audio;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = std::filesystem::path(argv[1]) / "sounds";
    std::filesystem::create_directories(folder);

    bool ok = true;
    for (const Effect& effect : Effects) {
        Signal signal = effect.make();
        // No rumble below hearing, and no offset.
        if (effect.loop)
            FilterAround(signal, HighPass(25));
        else
            Filter(signal, HighPass(25)), TrimTail(signal);
        Report report = Level(signal, effect.loop);
        std::printf("%-24s %5.2f s  loudness %6.1f dB  peak %5.1f dB%s\n", effect.file, report.seconds,
                    report.loudness, report.peak,
                    effect.loop ? fmt::format("  seam {:.2f}", report.seam).c_str() : "");
        if (!report.ok) {
            std::fprintf(stderr, "%s: %s\n", effect.file, report.trouble.c_str());
            ok = false;
        }
        qz::engine::AudioClip::FromFloats(effect.file, SampleRate, 1, signal)->Save(folder / effect.file);
    }
    return ok ? 0 : 1;
}
