// Zefo's own addresses, in this one place: the web page of the About box's
// "KORV Home Page" link and the mail address of its author link.
#pragma once

namespace zefo::links {

inline constexpr const char* kWebPage = "https://zefo.example.org/";
inline constexpr const char* kMailAddress = "zefo@example.org";

}  // namespace zefo::links
