#include "engine/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace qz::engine::text {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Loaded on first use and freed at exit, so that leak checks see nothing left behind.
class Configuration {
public:
    Configuration() : config(FcInitLoadConfigAndFonts()) {}
    ~Configuration() {
        if (config) FcConfigDestroy(config);
    }
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    FcConfig* Get() const { return config; }

private:
    FcConfig* config;
};

FcConfig* Config() {
    static Configuration configuration;
    return configuration.Get();
}

const FcChar8* Chars(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

}  // namespace

std::optional<FontFile> FontLocator::Find(std::string_view family, std::string_view style) {
    FcConfig* config = Config();
    if (!config) return std::nullopt;
    std::string familyName(family), styleName(style);
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, Chars(familyName));
    if (!styleName.empty()) FcPatternAddString(pattern.get(), FC_STYLE, Chars(styleName));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr));
    // Listing, unlike matching, returns only the fonts that really have this family and style.
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
    if (!fonts || fonts->nfont == 0) return std::nullopt;

    // Several files can offer one family (a system copy and a user copy); take a stable choice.
    std::optional<FontFile> best;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        FontFile candidate{reinterpret_cast<const char*>(file), index};
        if (!best || candidate.path < best->path) best = candidate;
    }
    return best;
}

}  // namespace qz::engine::text
