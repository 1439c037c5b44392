// Assets by address. An address names a baked file under the asset folder ("sounds/se_click.wav") or
// something registered in code under a name (templates). Loads are asynchronous: the bytes are read off
// the main thread and turned into the asset on it, by the loader registered for the asset's type. A
// handle tells whether its load is done and how it went, and holds the asset until it is released.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"

namespace qz::engine {

// The base of everything loaded by address.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Address() const { return address; }

private:
    friend class Assets;
    std::string address;
};

// Raw bytes, for tables and other data files.
class BinaryAsset : public Asset {
public:
    std::vector<uint8_t> bytes;
    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

class AssetHandle {
public:
    enum class Status { Loading, Succeeded, Failed };

    AssetHandle() = default;
    bool IsValid() const { return state && !state->released; }
    bool IsDone() const { return state && state->status != Status::Loading; }
    Status GetStatus() const { return state ? state->status : Status::Failed; }
    const std::string& Error() const { return state->error; }
    const std::string& Address() const { return state->address; }
    // The asset as a T, or null when it failed, is still loading, was released or is not a T.
    template <typename T>
    std::shared_ptr<T> Result() const {
        return IsValid() ? std::dynamic_pointer_cast<T>(state->asset) : nullptr;
    }
    // Raised once the load is done, or at once when it already is.
    void OnCompleted(std::function<void(const AssetHandle&)> callback) const;
    // Completes when the load is done, whatever its outcome.
    Task<> Wait() const;
    // Gives back what the load took; the handle becomes invalid.
    void Release() const;

    bool operator==(const AssetHandle& other) const { return state == other.state; }

    // Internal to the loader.
    struct State {
        std::string address;
        Status status = Status::Loading;
        std::string error;
        std::shared_ptr<Asset> asset;
        bool released = false;
        std::vector<std::function<void(const AssetHandle&)>> completed;
    };

private:
    friend class Assets;
    std::shared_ptr<State> state;
};

class Assets {
public:
    // Turns the bytes of a file into an asset, on the main thread. Throws (with a message that says what
    // is wrong) for a damaged file.
    using Loader =
        std::function<std::shared_ptr<Asset>(const std::string& address, std::vector<uint8_t> bytes)>;
    // Makes an asset from nothing but its address (templates and other assets defined in code).
    using Maker = std::function<std::shared_ptr<Asset>(const std::string& address)>;

    // The folder of baked assets. The programs find it next to themselves by default.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // The file an address names, or empty for an address that would leave the asset folder.
    static std::filesystem::path Resolve(std::string_view address);

    // A loader for the type T, used for addresses that end in one of the extensions (".png").
    template <typename T>
    static void RegisterLoader(std::vector<std::string> extensions, Loader loader) {
        RegisterLoader(typeid(T), std::move(extensions), std::move(loader));
    }
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    // An asset made in code under an address; it wins over files.
    static void RegisterMaker(std::string address, Maker maker);
    static bool IsRegistered(std::string_view address);
    // Forgets the maker of one address; loads of it look for a file again.
    static void Unregister(std::string_view address);

    // Starts a load. A file whose extension has no loader loads as a BinaryAsset.
    static AssetHandle Load(std::string address);
    // Loads and waits: null on failure (logged).
    template <typename T>
    static Task<std::shared_ptr<T>> LoadAsync(std::string address) {
        AssetHandle handle = Load(std::move(address));
        co_await handle.Wait();
        co_return handle.Result<T>();
    }
    // Reads and loads at once on the calling thread, for start-up checks and tools.
    static AssetHandle LoadNow(std::string address);

    // Forgets the loaders and makers (tests).
    static void Reset();
};

}  // namespace qz::engine
