#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace registry {

namespace {

// Section of the file that holds a root's keys; empty for an unknown root.
QString rootSection(std::int32_t root) {
    if (root == HKEY_LOCAL_MACHINE) return QStringLiteral("HKEY_LOCAL_MACHINE");
    if (root == HKEY_CURRENT_USER) return QStringLiteral("HKEY_CURRENT_USER");
    return {};
}

// Types a stored text the way registry exports write their values.
Value typed(const QString& text) {
    if (text.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        const uint number = text.mid(6).toUInt(&ok, 16);
        if (ok && text.size() == 14) return std::int32_t(number);
    }
    if (text.startsWith(QLatin1String("hex:"))) {
        QByteArray bytes;
        for (const QString& part : text.mid(4).split(u',', Qt::SkipEmptyParts))
            bytes.append(char(part.trimmed().toUInt(nullptr, 16)));
        return Binary{bytes.toStdString()};
    }
    return text.toStdString();
}

}  // namespace

std::string filePath() {
    const char* over = std::getenv(kFileVariable);
    if (over && *over) return over;
    return kSystemFile;
}

std::optional<Value> Read(std::int32_t root, const std::string& key, const std::string& name) {
    const QString section = rootSection(root);
    if (section.isEmpty()) return std::nullopt;
    const QSettings file(QString::fromStdString(filePath()), QSettings::IniFormat);
    // The parts of a registry path become the parts of a settings key ("/");
    // the INI file writes them back with "\", as the registry does.
    QString path = QString::fromStdString(key);
    path.replace(u'\\', u'/');
    const QString entry = section + u'/' + path + u'/' + QString::fromStdString(name);
    const QVariant stored = file.value(entry);
    if (!stored.isValid()) return std::nullopt;
    // An entry with commas reads back as a list; the registry knows no lists.
    if (stored.typeId() == QMetaType::QStringList) return typed(stored.toStringList().join(u','));
    return typed(stored.toString());
}

}  // namespace registry
