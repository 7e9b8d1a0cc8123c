/*
 * Converts file names between the raw bytes the file layer opens and the QStrings windows show. A
 * name is shown decoded only if decoding round-trips to the same bytes, else escaped. Relative
 * names get the working folder prefixed. A local URL yields its percent-decoded path bytes.
 */
#include "common/FileNames.h"

#include "quoting/Quoting.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>
#include <climits>
#include <unistd.h>

namespace filenames {

QString shown(const std::string& name) {
    const QByteArray bytes = QByteArray::fromStdString(name);
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    return QString::fromStdString(quoting::escaped(name));
}

QString shownBase(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return shown(slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string bytesOf(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

std::string absolute(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return name;
    // If getcwd fails, the name is returned still relative.
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return name;
    const std::string base(folder);
    return base + (base.ends_with('/') ? "" : "/") + name;
}

std::optional<std::string> localFile(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

} // namespace filenames
