#include "shell/app/DeviceIdentity.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <system_error>

#include "foundation/save/SaveFile.h"

namespace qz {
namespace {

bool IsId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewId() {
    std::random_device device;  // the kernel's random source
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", device());  // 128 bits
    return id;
}

}  // namespace

std::string DeviceIdentity::LoadOrCreate(const std::filesystem::path& folder) {
    std::filesystem::path file = folder / FileName;
    std::string text;
    if (std::ifstream in(file); in && std::getline(in, text) && IsId(text)) return text;

    std::string id = NewId();
    std::string line = id + "\n";
    try {
        // A file that holds no id is kept beside rather than written over: it may be the only copy.
        save::MoveFileAside(file, "unreadable");
        save::ReplaceFileContent(file, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
                                 0600);
    } catch (const std::system_error& error) {
        throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), error.code().message()));
    }
    return id;
}

}  // namespace qz
