#include "shell/app/DeviceIdentity.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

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

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string id = NewId();
    std::filesystem::path temporary = file;
    temporary += ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    std::string line = id + "\n";
    bool written =
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0)
        throw std::runtime_error(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    return id;
}

}  // namespace qz
