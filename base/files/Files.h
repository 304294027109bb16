// Files a user owns, and the program's own templates: whether two paths name
// the same file, which template of the data folder a path names, and a copy
// that replaces its target only once it is whole.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace zefo::files {

// The templates of the data folder: Zefo's output workbook and Quarlo2's
// empty network workbook. Every later run or conversion starts from them, so
// neither program may write over either.
inline constexpr std::string_view kOutputTemplate = "OutputBase.xls";
inline constexpr std::string_view kNetworkTemplate = "networkinput.xls";
inline constexpr std::array<std::string_view, 2> kTemplates{kOutputTemplate, kNetworkTemplate};

// Whether a and b name the same file once resolved: symbolic links, "." and
// ".." followed, a relative path taken from the current folder; two names of
// one file on disk (a hard link) count as the same. Either may not exist yet.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Why `target` may not be written, when it names one of the templates of
// `dataFolder`; empty when it names none. Both programs refuse such a target
// with this text.
std::string TemplateRefusal(const std::filesystem::path& dataFolder,
                            const std::filesystem::path& target);

// Copies source to target through a temporary file in target's folder that is
// renamed over target only when the copy is whole and on disk: a copy that
// fails (disk full, folder not writable, source missing) leaves a file that
// was at target byte for byte as it was, and no temporary file behind. A
// target that is a symbolic link is written where the link points. The new
// file keeps the permissions of the file it replaces, or the source's with
// write permission for its owner. Throws std::runtime_error naming both files
// and the reason.
void CopyWhole(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace zefo::files
