/*
 * Decodes each address as UTF-8 by explicit length, since a string_view need not be
 * null-terminated, and passes the URL to QDesktopServices.
 */
#include "base/links/URL.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace URL {

void OpenWebPage(std::string_view address) {
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address.data(), qsizetype(address.size()))));
}

void SendMail(std::string_view address) {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:") + QString::fromUtf8(address.data(), qsizetype(address.size()))));
}

}  // namespace URL
