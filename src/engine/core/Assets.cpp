/*
 * Turns an address into an asset through one registry of makers and loaders. Load asks the makers
 * first, then resolves the address to a file, reads it in the background and decodes the bytes
 * once the read is done; LoadNow takes the same order on the calling thread. Both end in Finish,
 * which records the outcome in the state shared by the handle's copies and then runs the waiting
 * callbacks. Loaders must be registered before the load, since a file without one becomes a
 * BinaryAsset.
 */
#include "engine/core/Assets.h"

#include <fstream>
#include <map>

#include "engine/core/Log.h"

namespace qz::engine {
namespace {

struct Registry {
    std::filesystem::path root;
    struct LoaderEntry {
        std::type_index type;
        Assets::Loader load;
    };
    std::map<std::string, LoaderEntry, std::less<>> byExtension;
    std::map<std::string, Assets::Maker, std::less<>> makers;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::filesystem::path DefaultRoot() {
    // Programs live in build/PRESET/bin; the baked assets beside that folder.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "assets";
    // For /x/build/dev/bin/game this tries /x/build/dev/assets, then /x/build/dev/bin/assets; when
    // neither is a folder, the first is returned anyway.
    for (auto folder : {self.parent_path().parent_path() / "assets", self.parent_path() / "assets"})
        if (std::filesystem::is_directory(folder, error)) return folder;
    return self.parent_path().parent_path() / "assets";
}

// An empty file also gives no bytes, so callers tell failure by the error, which is left untouched
// on success.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return {};
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) error = "cannot read " + path.string();
    return bytes;
}

// The extension runs from the last dot and includes it: "a/b.tar.gz" looks up ".gz". The pointer
// refers into the registry, so it holds only until that entry is erased.
const Assets::Loader* LoaderFor(const std::string& address) {
    auto& byExtension = TheRegistry().byExtension;
    size_t dot = address.rfind('.');
    if (dot == std::string::npos) return nullptr;
    auto it = byExtension.find(std::string_view(address).substr(dot));
    return it == byExtension.end() ? nullptr : &it->second.load;
}

}  // namespace

void AssetHandle::OnCompleted(std::function<void(const AssetHandle&)> callback) const {
    if (IsDone())
        callback(*this);
    else
        state->completed.push_back(std::move(callback));
}

Task<> AssetHandle::Wait() const {
    if (IsDone()) return CompletedTask();
    CompletionSource<> done;
    OnCompleted([done](const AssetHandle&) mutable { done.TrySetResult(); });
    return done.GetTask();
}

// Acts on the shared state, so every copy of the handle turns invalid; a shared_ptr already taken
// from Result keeps its asset alive.
void AssetHandle::Release() const {
    if (!state) return;
    state->released = true;
    state->asset.reset();
}

void Assets::SetRoot(std::filesystem::path root) {
    TheRegistry().root = std::move(root);
}

const std::filesystem::path& Assets::Root() {
    Registry& registry = TheRegistry();
    // Found on first use and then kept; setting an empty root makes the next call look again.
    if (registry.root.empty()) registry.root = DefaultRoot();
    return registry.root;
}

std::filesystem::path Assets::Resolve(std::string_view address) {
    std::filesystem::path relative(address);
    if (address.empty() || relative.is_absolute()) return {};
    // Compares whole path parts: "a/../b" is refused although it ends inside, while "a..b" passes.
    for (const auto& part : relative)
        if (part == "..") return {};
    return Root() / relative;
}

void Assets::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    for (auto& extension : extensions)
        TheRegistry().byExtension.insert_or_assign(extension, Registry::LoaderEntry{type, loader});
}

void Assets::RegisterMaker(std::string address, Maker maker) {
    TheRegistry().makers.insert_or_assign(std::move(address), std::move(maker));
}

bool Assets::IsRegistered(std::string_view address) {
    auto& makers = TheRegistry().makers;
    return makers.find(address) != makers.end();
}

void Assets::Unregister(std::string_view address) {
    auto& makers = TheRegistry().makers;
    if (auto it = makers.find(address); it != makers.end()) makers.erase(it);
}

namespace {

// A non-null asset decides success, and the error text is then ignored. The status is set before
// the callbacks run, so they see a finished handle, and an OnCompleted made from inside one runs
// at once.
void Finish(const std::shared_ptr<AssetHandle::State>& state, std::shared_ptr<Asset> asset, std::string error,
            const AssetHandle& handle) {
    if (asset) {
        state->asset = std::move(asset);
        state->status = AssetHandle::Status::Succeeded;
    } else {
        state->status = AssetHandle::Status::Failed;
        state->error = std::move(error);
        Log::Error("cannot load '{}': {}", state->address, state->error);
    }
    auto callbacks = std::move(state->completed);
    state->completed.clear();
    for (auto& callback : callbacks) callback(handle);
}

std::shared_ptr<Asset> Decode(const std::string& address, std::vector<uint8_t> bytes, std::string& error) {
    try {
        if (const Assets::Loader* loader = LoaderFor(address)) {
            auto asset = (*loader)(address, std::move(bytes));
            if (!asset) error = "the loader made nothing of it";
            return asset;
        }
        auto binary = std::make_shared<BinaryAsset>();
        binary->bytes = std::move(bytes);
        return binary;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace

AssetHandle Assets::Load(std::string address) {
    AssetHandle handle;
    handle.state = std::make_shared<AssetHandle::State>();
    handle.state->address = address;
    auto& makers = TheRegistry().makers;
    // Makers run right here, so the returned handle is already done.
    if (auto it = makers.find(address); it != makers.end()) {
        std::string error;
        std::shared_ptr<Asset> asset;
        try {
            asset = it->second(address);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (asset) asset->address = address;
        Finish(handle.state, std::move(asset), error.empty() ? "it made nothing" : error, handle);
        return handle;
    }
    std::filesystem::path path = Resolve(address);
    if (path.empty()) {
        Finish(handle.state, nullptr, "not an address inside the asset folder", handle);
        return handle;
    }
    struct Read {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // The path is resolved beforehand and captured by value; the background part only reads the
    // file and touches neither the registry nor the handle.
    Task<Read> read = RunInBackground([path] {
        Read r;
        r.bytes = ReadFile(path, r.error);
        return r;
    });
    // The captured handle keeps the state alive even if the caller drops its own.
    read.OnDone([handle, address](const Task<Read>& read) {
        Read r;
        try {
            r = std::move(read.Result());
        } catch (const std::exception& e) {
            r.error = e.what();
        }
        // A release during the read skips decoding, but Finish still runs, as a failure, so that
        // waiters wake; a read error takes precedence in the message.
        if (!handle.state->released && r.error.empty()) {
            std::string error;
            auto asset = Decode(address, std::move(r.bytes), error);
            if (asset) asset->address = address;
            Finish(handle.state, std::move(asset), error, handle);
        } else {
            Finish(handle.state, nullptr, r.error.empty() ? "released before it was loaded" : r.error,
                   handle);
        }
    });
    return handle;
}

AssetHandle Assets::LoadNow(std::string address) {
    AssetHandle handle;
    handle.state = std::make_shared<AssetHandle::State>();
    handle.state->address = address;
    auto& makers = TheRegistry().makers;
    std::string error;
    std::shared_ptr<Asset> asset;
    if (auto it = makers.find(address); it != makers.end()) {
        asset = it->second(address);
    } else if (std::filesystem::path path = Resolve(address); path.empty()) {
        error = "not an address inside the asset folder";
    } else {
        std::vector<uint8_t> bytes = ReadFile(path, error);
        // Judged by the error rather than by the bytes, so an empty file still reaches its loader.
        if (error.empty()) asset = Decode(address, std::move(bytes), error);
    }
    if (asset) asset->address = address;
    Finish(handle.state, std::move(asset), error, handle);
    return handle;
}

// The root stays as it was, and handles already given out keep their assets.
void Assets::Reset() {
    TheRegistry().byExtension.clear();
    TheRegistry().makers.clear();
}

}  // namespace qz::engine
