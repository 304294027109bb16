// Quarlo2's own addresses for the two links of its About frame, in one
// place. Replace the placeholders with the project's real addresses.
#pragma once

#include <string_view>

namespace quarlo::Links {

inline constexpr std::string_view MailAddress = "quarlo2@example.org";
inline constexpr std::string_view WebPage = "https://quarlo2.example.org/";

}  // namespace quarlo::Links
