/*
 * Keeps the process-wide list of known avatars and turns an avatar id into a descriptor. Built-ins
 * come from the catalog, received files are admitted one at a time after checks on id, location,
 * extension and size, and both end up as the same kind of shared, immutable-looking descriptor.
 * Lookups go through the sources in a fixed order, and an unknown id can be mapped to a built-in
 * by hash. Initialize has to run before that fallback has anything to offer.
 */
#include "online/avatars/AvatarRegistry.h"

#include <openssl/sha.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "online/avatars/AvatarShareCache.h"
#include "shell/text/TextUtils.h"

namespace qz::avatar {

namespace fs = std::filesystem;
using engine::Log::Warning;

namespace {

// Built-ins stay in a vector because catalog order matters to the fallback index. The maps use
// std::less<> so that a string_view can be looked up without building a string.
struct State {
    std::vector<AvatarDescriptorPtr> builtIns;
    std::map<std::string, AvatarDescriptorPtr, std::less<>> mods;
    std::map<std::string, AvatarDescriptorPtr, std::less<>> received;
};

// A function-local static is constructed on first use, so the registry does not depend on the
// initialization order of other globals.
State& Registry() {
    static State state;
    return state;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Changes ASCII letters alone, whatever the locale; the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Lets the caller append exactly one "/" of its own: "/cache/avatars/" becomes "/cache/avatars". A
// lone "/" is kept.
std::string TrimSeparators(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

AvatarDescriptor::AvatarDescriptor(std::string avatarId, std::string displayName, AvatarSource source,
                                   std::string addressKey, std::string filePath,
                                   std::optional<engine::Sprite> thumbnail, int32_t textId)
    : avatarId(std::move(avatarId)),
      displayName(std::move(displayName)),
      source(source),
      addressKey(std::move(addressKey)),
      filePath(std::move(filePath)),
      thumbnail(std::move(thumbnail)),
      textId(textId) {}

// A textId of 0 means there is no table entry; an empty table text also falls back to displayName.
std::string AvatarDescriptor::LocalizedName() const {
    if (textId != 0) {
        std::string text = TextUtils::GetText(textId);
        if (!text.empty()) return text;
    }
    return displayName;
}

// Drops control characters (below 0x20 and 0x7F to 0x9F) and then cuts to maxUnits UTF-16 units.
// Cutting last means dropped characters do not use up the limit: "A", a newline and "B" with a
// limit of 2 give "AB".
std::string SanitizeForNetwork(std::optional<std::string_view> value, size_t maxUnits) {
    if (!value || value->empty()) return {};
    std::string kept;
    size_t offset = 0;
    while (offset < value->size()) {
        const char32_t c = engine::Utf8::Next(*value, offset);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        engine::Utf8::Append(kept, c);
    }
    return std::string(engine::Utf8::CutToUtf16(kept, maxUnits));
}

// Replaces the whole list, so it can be called again. A null catalog leaves the list empty, and
// ResolveOrFallback then returns null for unknown ids.
void AvatarRegistry::Initialize(const AvatarCatalog* catalog) {
    auto& list = Registry().builtIns;
    list.clear();
    if (!catalog) return;
    for (const auto& e : catalog->BuiltIns())
        list.push_back(std::make_shared<AvatarDescriptor>(e.avatarId, e.displayName, AvatarSource::BuiltIn,
                                                          e.addressKey, "", e.thumbnail, e.textId));
}

void AvatarRegistry::RescanMods() {
    // Local avatar folders are not offered, so there is nothing to find.
    Registry().mods.clear();
}

// On equal ids a built-in wins over a mod, and a mod over a received file, so a received avatar
// cannot take the place of a built-in one.
AvatarDescriptorPtr AvatarRegistry::Resolve(std::string_view avatarId) {
    if (avatarId.empty()) return nullptr;
    State& state = Registry();
    for (const auto& d : state.builtIns)
        if (d->AvatarId() == avatarId) return d;
    if (auto it = state.mods.find(avatarId); it != state.mods.end()) return it->second;
    // A received file can vanish from disk after it was registered. Its entry is then erased
    // during the lookup, and the id counts as unknown until it is registered again.
    if (auto it = state.received.find(avatarId); it != state.received.end()) {
        std::error_code error;
        if (fs::exists(it->second->FilePath(), error)) return it->second;
        state.received.erase(it);
    }
    return nullptr;
}

AvatarDescriptorPtr AvatarRegistry::ResolveOrFallback(std::string_view avatarId) {
    if (auto found = Resolve(avatarId)) return found;
    const auto& list = Registry().builtIns;
    if (list.empty()) return nullptr;
    // The same id gives the same built-in wherever the list has the same order and size. The
    // unsigned cast keeps the index from going negative: "a" hashes to 810, which picks index 2 of
    // 4. An empty id takes the first entry.
    const uint32_t hash = avatarId.empty() ? 0u : static_cast<uint32_t>(StableHash(avatarId));
    return list[hash % static_cast<uint32_t>(list.size())];
}

bool AvatarRegistry::RegisterReceived(std::string_view rawId, const fs::path& cachePath) {
    try {
        // The cleaned id, at most 64 UTF-16 units, is also the map key, so Resolve finds the
        // avatar under that form.
        const std::string id = SanitizeForNetwork(rawId, 64);
        std::error_code error;
        if (id.empty() || !StartsWith(id, ModPrefix) || cachePath.empty() ||
            !fs::is_regular_file(cachePath, error))
            return false;
        // Both paths are made absolute and normalized before they are compared, so ".." parts are
        // folded away first. The added "/" makes the match end at a folder boundary:
        // "/cache/avatars2/x.vrm" does not count as inside "/cache/avatars".
        const fs::path full = fs::absolute(cachePath).lexically_normal();
        const std::string directory =
            TrimSeparators(fs::absolute(network::avatarshare::AvatarShareCache::CacheDirectory())
                               .lexically_normal()
                               .string());
        if (!StartsWith(full.string(), directory + "/")) return false;
        if (Lower(full.extension().string()) != ".vrm") return false;
        const auto length = static_cast<int64_t>(fs::file_size(full));
        if (length < 1 || length > MaxModFileSizeBytes) return false;

        // The display name is the id without prefix, hash and extension. Searching for "#" from
        // the end leaves one in the file name alone: "cat#1.vrm#0a1b2c3d" becomes "cat#1.vrm" and
        // then "cat#1".
        std::string rest = id.substr(std::string_view(ModPrefix).size());
        if (const size_t hash = rest.rfind('#'); hash != std::string::npos) rest.resize(hash);
        const std::string displayName = fs::path(rest).stem().string();
        // Registering an id again replaces its entry; holders of the earlier descriptor keep it
        // through their shared pointer.
        Registry().received[id] = std::make_shared<AvatarDescriptor>(id, displayName, AvatarSource::Mod, "",
                                                                     full.string(), std::nullopt, 0);
        return true;
    } catch (const std::exception& e) {
        Warning("[AvatarRegistry] 受信MODの登録に失敗しました: {}", e.what());
        return false;
    }
}

// Joins prefix, file name, "#" and eight hex digits, the layout RegisterReceived takes apart.
// Throws if the file cannot be opened.
std::string AvatarRegistry::BuildModAvatarId(const fs::path& file) {
    return std::string(ModPrefix) + file.filename().string() + "#" + ComputeQuickHash(file);
}

// Hashes just the first HashSampleBytes of the file, so files that differ only after that point
// get the same value. A shorter file sets eof but not bad, and gcount limits the digest to the
// bytes really read. Four digest bytes make eight digits, high nibble first: 0xA7 becomes "a7".
std::string AvatarRegistry::ComputeQuickHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::vector<char> bytes(static_cast<size_t>(HashSampleBytes));
    in.read(bytes.data(), HashSampleBytes);
    if (in.bad()) throw std::runtime_error("cannot read " + file.string());
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<size_t>(in.gcount()), digest);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        out += Hex[digest[i] >> 4];
        out += Hex[digest[i] & 15];
    }
    return out;
}

// Works on UTF-16 units with unsigned arithmetic, where overflow wraps by definition. "a" gives 23
// * 31 + 97 = 810, and "ab" gives 810 * 31 + 98 = 25208. Changing the seed or the factor would
// change which fallback avatar an id maps to.
int32_t AvatarRegistry::StableHash(std::string_view text) {
    uint32_t hash = 23;
    for (const char16_t unit : engine::Utf8::ToUtf16(text)) hash = hash * 31u + unit;
    return static_cast<int32_t>(hash);
}

// Returns the registry's own list, which Initialize clears and refills, so do not hold iterators
// across that call. The list functions below return copies.
const std::vector<AvatarDescriptorPtr>& AvatarRegistry::BuiltIns() {
    return Registry().builtIns;
}

std::vector<AvatarDescriptorPtr> AvatarRegistry::Mods() {
    std::vector<AvatarDescriptorPtr> out;
    for (const auto& [id, d] : Registry().mods) out.push_back(d);
    return out;
}

std::vector<AvatarDescriptorPtr> AvatarRegistry::Received() {
    std::vector<AvatarDescriptorPtr> out;
    for (const auto& [id, d] : Registry().received) out.push_back(d);
    return out;
}

// Built-ins come first in catalog order, then mods sorted by id. Received avatars are left out;
// they are listed by Received alone.
std::vector<AvatarDescriptorPtr> AvatarRegistry::All() {
    std::vector<AvatarDescriptorPtr> out = Registry().builtIns;
    for (const auto& [id, d] : Registry().mods) out.push_back(d);
    return out;
}

}  // namespace qz::avatar
