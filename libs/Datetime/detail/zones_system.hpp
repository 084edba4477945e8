// Time zones, the system: where the zone files are (TZDIR, else
// /usr/share/zoneinfo), which names may be looked up there, reading a file
// whole, and where the machine says its own zone is. A change to how a zone
// name becomes a path goes here.
#ifndef DATETIME_DETAIL_ZONES_SYSTEM_HPP
#define DATETIME_DETAIL_ZONES_SYSTEM_HPP

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace datetime_detail {

// The directory of the zone files.
inline std::string zone_directory() {
    const char* const tzdir = std::getenv("TZDIR");
    return tzdir != nullptr && *tzdir != '\0' ? std::string(tzdir) : std::string("/usr/share/zoneinfo");
}

// Why a name is not one to look up under the directory, or nullptr. A name
// is a relative path of components of letters, digits, '_', '-', '+' and
// '.', none empty or starting with '.', so no name leaves the directory
// or reaches a hidden file, whatever the caller was handed.
inline const char* zone_name_fault(const std::string& name) {
    if (name.empty()) {
        return "the name is empty";
    }
    if (name.size() > 255) {
        return "the name is longer than 255 characters";
    }
    if (name[0] == '/') {
        return "an absolute path is not a zone name";
    }
    if (name.find("..") != std::string::npos) {
        return "the name holds \"..\"";
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '+' || c == '.' || c == '/';
        if (!plain) {
            return "the name holds a character other than letters, digits, '_', '-', '+', '.' and '/'";
        }
        const bool starts_component = i == 0 || name[i - 1] == '/';
        if (starts_component && (c == '/' || c == '.')) {
            return "a part of the name is empty or starts with '.'";
        }
    }
    if (name[name.size() - 1] == '/') {
        return "a part of the name is empty or starts with '.'";
    }
    return nullptr;
}

// The name quoted for a message, its first 64 bytes, each byte outside
// printable ASCII as '?'.
inline std::string quoted_zone_name(const std::string& name) {
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size() && i < 64; ++i) {
        const char c = name[i];
        out += c >= ' ' && c <= '~' ? c : '?';
    }
    out += name.size() > 64 ? "...\"" : "\"";
    return out;
}

enum class file_status { read, missing, unreadable, too_large };

struct zone_file_closer {
    explicit zone_file_closer(std::FILE* opened) : file(opened) {}
    zone_file_closer(const zone_file_closer&) = delete;
    zone_file_closer& operator=(const zone_file_closer&) = delete;
    ~zone_file_closer() { (void)std::fclose(file); }
    std::FILE* file;
};

// The whole file at path, of at most 1 MiB (the largest zone file is a
// hundredth of that). C's streams, as <fstream> costs every includer.
inline file_status read_whole_file(const std::string& path, std::string& bytes) {
    errno = 0;
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? file_status::missing : file_status::unreadable;
    }
    const zone_file_closer closer(file);
    const std::size_t most = 1u << 20;
    char chunk[4096];
    bytes.clear();
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, closer.file);
        bytes.append(chunk, got);
        if (bytes.size() > most) {
            return file_status::too_large;
        }
        if (got < sizeof chunk) {
            return std::ferror(closer.file) != 0 ? file_status::unreadable : file_status::read;
        }
    }
}

// The first line of a text file, without its newline and the spaces
// around it; empty where there is none.
inline std::string first_line(const std::string& path) {
    std::string bytes;
    if (read_whole_file(path, bytes) != file_status::read) {
        return std::string();
    }
    const std::size_t end = bytes.find('\n');
    std::string line = bytes.substr(0, end);
    const std::size_t first = line.find_first_not_of(" \t\r");
    const std::size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// The zone name a link such as /etc/localtime points to: what follows the
// last "zoneinfo/" of its target; empty where it is no such link.
inline std::string linked_zone_name(const char* link) {
#if defined(__unix__) || defined(__APPLE__)
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) {
        return std::string();
    }
    const std::string path(target, static_cast<std::size_t>(n));
    const std::size_t at = path.rfind("zoneinfo/");
    return at == std::string::npos ? std::string() : path.substr(at + 9);
#else
    (void)link;
    return std::string();
#endif
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_ZONES_SYSTEM_HPP
