// Module URL: hands a web address or a new mail to the desktop's default
// programs. Each program passes its own addresses (see its Links.h).
#pragma once

#include <string_view>

namespace URL {

// Opens the web page with the desktop's default browser; nothing is
// reported when no browser is registered.
void OpenWebPage(std::string_view address);
// Opens a new mail to the address ("mailto:" followed by it) in the default
// mail program; nothing is reported when none is registered.
void SendMail(std::string_view address);

}  // namespace URL
