/*
 * Loads an avatar model along one of two paths, picked by the descriptor's source. A built-in one
 * waits for its asset handle and instantiates the template; a file is measured, read and parsed in
 * the background, checked for its skeleton and resource counts, and then built into objects. Both
 * paths suspend between frames, so they hold the parent through a Ref and look at it again before
 * use. Each hands back an instance whose release closure owns the clean-up for what that path
 * made.
 */
#include "online/avatars/AvatarLoader.h"

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Template.h"
#include "online/avatars/GltfAvatar.h"

namespace qz::avatar {

using namespace engine;
using engine::Log::Warning;
namespace fs = std::filesystem;

namespace {

// Both names serve log messages alone; no lookup goes by them.
constexpr const char* AssetSystemName = "Assets";
constexpr const char* RuntimeModelName = "GltfAvatarFile";

// Outcome of the background read: a null file means failure, and error then says why.
struct ReadResult {
    std::shared_ptr<GltfAvatarFile> file;
    std::string error;
};

// Runs in the background, so it works on its own data and returns errors as text for the caller to
// log. The caller has already bounded length, which keeps the buffer at MaxFileSizeBytes or less.
// A file that has shrunk since it was measured gives a short gcount and is refused before parsing.
ReadResult ReadModFile(const std::string& path, int64_t length) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot open the file"};
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (in.gcount() != length) return {nullptr, "the file changed while it was read"};
    auto file = std::make_shared<GltfAvatarFile>();
    std::string error;
    if (!file->Read(bytes, error)) return {nullptr, error};
    return {file, ""};
}

}  // namespace

// A null descriptor or a source outside the two cases ends as no instance, without a warning.
Task<AvatarInstancePtr> AvatarLoader::LoadAsync(AvatarDescriptorPtr descriptor, Transform* parent,
                                                CancellationToken token) {
    if (!descriptor) co_return nullptr;
    switch (descriptor->Source()) {
        case AvatarSource::BuiltIn: co_return co_await LoadBuiltInAsync(descriptor, parent, token);
        case AvatarSource::Mod: co_return co_await LoadModAsync(descriptor, parent, token);
    }
    co_return nullptr;
}

Task<AvatarInstancePtr> AvatarLoader::LoadBuiltInAsync(AvatarDescriptorPtr descriptor, Transform* parentRaw,
                                                       CancellationToken token) {
    if (descriptor->AddressKey().empty()) {
        Warning("[AvatarLoader] addressKeyが空です: {}", descriptor->AvatarId());
        co_return nullptr;
    }
    // The parent may be destroyed while the load is awaited. The Ref notices that where the raw
    // pointer would dangle, and the model is then made without a parent.
    const Ref<Transform> parent(parentRaw);
    const auto failure = [&](std::string_view detail) {
        Warning("[AvatarLoader] {}ロードに失敗しました: {} (key={}{})", AssetSystemName,
                descriptor->AvatarId(), descriptor->AddressKey(), detail);
    };
    AssetHandle handle = Assets::Load(descriptor->AddressKey());
    try {
        co_await WaitUntil([handle] { return handle.IsDone(); }, token);
    } catch (const OperationCancelled&) {
        // The load goes on; whatever it makes is given back as soon as it is done.
        handle.OnCompleted([](const AssetHandle& done) { done.Release(); });
        throw;
    }
    try {
        auto made = handle.Result<Template>();
        Object* root = made ? &made->Instantiate(parent ? &parent->GetObject() : nullptr) : nullptr;
        if (!root) {
            failure("");
            handle.Release();
            co_return nullptr;
        }
        // The closure keeps a copy of the handle, so the template stays loaded as long as the
        // instance needs it. On release the object goes first and the handle after it, because the
        // object was made from that template. The Ref covers an object that was already destroyed
        // some other way.
        co_return std::make_shared<AvatarInstance>(root, [handle, object = Ref<Object>(root)] {
            if (Object* o = object.Get()) o->Destroy();
            handle.Release();
        });
    } catch (const std::exception& e) {
        failure(std::string(", ") + e.what());
        handle.Release();
        co_return nullptr;
    }
}

Task<AvatarInstancePtr> AvatarLoader::LoadModAsync(AvatarDescriptorPtr descriptor, Transform* parentRaw,
                                                   CancellationToken token) {
    const std::string path = descriptor->FilePath();
    const Ref<Transform> parent(parentRaw);
    try {
        // With the error_code overload a failed file query counts as "not a regular file" and ends
        // in the same warning as an empty path, not in an exception.
        std::error_code error;
        if (path.empty() || !fs::is_regular_file(path, error)) {
            Warning("[AvatarLoader] MODファイルが見つかりません: {}", path);
            co_return nullptr;
        }
        const auto length = static_cast<int64_t>(fs::file_size(path));
        // The upper limit is inclusive: 41,943,040 bytes pass and 41,943,041 do not. An empty file
        // is refused here too, under the same warning.
        if (length < 1 || length > MaxFileSizeBytes) {
            Warning("[AvatarLoader] MODファイルサイズが上限超過です: {} ({} bytes)", path, length);
            co_return nullptr;
        }

        // Reading and checking run off the main thread, against the clock.
        auto reading = RunInBackground([path, length] { return ReadModFile(path, length); });
        // The wait ends at whichever comes first, the result or the deadline: a read begun at 100
        // s with the default limit is given up at 120 s. The timeout does not stop the background
        // work, which is why its lambda holds copies of path and length and nothing of this
        // coroutine.
        const double deadline = Time::RealSinceStart() + loadTimeoutSeconds;
        co_await WaitUntil(
            [reading, deadline] { return reading.IsDone() || Time::RealSinceStart() >= deadline; }, token);
        if (!reading.IsDone()) {
            Warning("[AvatarLoader] MODロードがタイムアウトしました: {}", path);
            co_return nullptr;
        }
        const ReadResult result = reading.Result();
        if (!result.file) {
            Warning("[AvatarLoader] {}が見つからないため破棄します: {} ({})", RuntimeModelName, path,
                    result.error);
            co_return nullptr;
        }
        // Skeleton and counts are checked on the parsed file, before Build, so a refused avatar
        // leaves no objects behind to clean up.
        if (!result.file->IsHumanoid()) {
            Warning("[AvatarLoader] Humanoidではないため破棄します: {}", path);
            co_return nullptr;
        }
        if (!IsWithinResourceLimits(result.file->Counts())) {
            Warning("[AvatarLoader] リソース上限超過のため破棄します: {}", path);
            co_return nullptr;
        }
        Object& root = result.file->Build(parent ? &parent->GetObject() : nullptr);
        for (Renderer* r : root.GetComponentsInChildren<Renderer>(true)) r->SetEnabled(true);
        // No asset handle stands behind a file avatar, so destroying the object is the whole
        // release.
        co_return std::make_shared<AvatarInstance>(&root, [object = Ref<Object>(&root)] {
            if (Object* o = object.Get()) o->Destroy();
        });
    } catch (const std::exception& e) {
        Warning("[AvatarLoader] MODロードに失敗しました: {} ({})", path, e.what());
        co_return nullptr;
    }
}

// Limits are inclusive: 60,000 vertices pass, 60,001 fail. Bones are judged by the largest single
// skin and not by the sum, so two skins of 150 bones each stay within the limit of 200.
bool AvatarLoader::IsWithinResourceLimits(const AvatarResourceCounts& counts) {
    if (counts.vertices > MaxVertexCount) return false;
    if (counts.materials > MaxMaterialCount) return false;
    return counts.maxBonesPerSkin <= MaxBoneCount;
}

}  // namespace qz::avatar
