#include "base/files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace zefo::files {

namespace fs = std::filesystem;

namespace {

// The path with every symbolic link, "." and ".." resolved as far as it
// exists; the rest is kept as written, made lexically normal. A link at the
// end that points nowhere yet is followed too: writing through it would
// create the file it names.
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path path = fs::absolute(p, ec);
    if (ec) return p.lexically_normal();
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    ec.clear();
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

// Removes the temporary file unless the copy was put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path p) : path_(std::move(p)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

[[noreturn]] void fail(const fs::path& source, const fs::path& target, const std::string& why) {
    throw std::runtime_error("cannot copy " + source.string() + " to " + target.string() + ": " + why);
}

// Forces the copied bytes to the disk, so that a write the system had only
// buffered (and may still find no room for) fails here, before the rename.
void flushToDisk(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw std::system_error(err, std::generic_category());
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return resolved(a) == resolved(b);
}

std::string TemplateRefusal(const fs::path& dataFolder, const fs::path& target) {
    for (std::string_view name : kTemplates) {
        const fs::path tpl = dataFolder / name;
        if (SameFile(tpl, target))
            return "it is the template " + std::string(name) +
                   " of the program's data folder, from which every output workbook and every "
                   "converted network workbook is made, and it is never written over; choose another name";
    }
    return {};
}

void CopyWhole(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) fail(source, target, "the file to copy is missing");

    // Through a link, the file it points to is replaced and the link kept.
    const fs::path place = fs::is_symlink(target, ec) ? resolved(target) : target;
    const fs::path folder = place.has_parent_path() ? place.parent_path() : fs::path(".");
    // A file we may not write is not replaced behind its owner's back: the
    // rename would succeed where writing the file itself is refused.
    const fs::file_status st = fs::status(place, ec);
    ec.clear();
    if (st.type() != fs::file_type::not_found && ::access(place.c_str(), W_OK) != 0)
        fail(source, target, std::error_code(errno, std::generic_category()).message());

    // A name of our own beside the target: copy_file without overwriting
    // fails when it is taken, and the next number is tried.
    const std::string stem = "." + place.filename().string() + ".part" + std::to_string(::getpid());
    std::unique_ptr<TemporaryFile> temp;
    for (int attempt = 0; !temp; ++attempt) {
        const fs::path candidate = folder / (stem + "-" + std::to_string(attempt));
        ec.clear();
        if (fs::copy_file(source, candidate, fs::copy_options::none, ec)) {
            temp = std::make_unique<TemporaryFile>(candidate);
        } else {
            // A failed copy may have left part of the file.
            if (ec != std::errc::file_exists) {
                std::error_code ignored;
                fs::remove(candidate, ignored);
                fail(source, target, ec.message());
            }
            if (attempt >= 100) fail(source, target, "no free temporary name in " + folder.string());
        }
    }

    try {
        flushToDisk(temp->path());
    } catch (const std::system_error& e) {
        fail(source, target, e.code().message());
    }
    if (st.type() == fs::file_type::not_found)
        fs::permissions(temp->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    else
        fs::permissions(temp->path(), st.permissions(), ec);
    if (ec) fail(source, target, "cannot set the permissions of the copy: " + ec.message());

    fs::rename(temp->path(), place, ec);
    if (ec) fail(source, target, ec.message());
    temp->release();
}

}  // namespace zefo::files
