#pragma once
// File names as the windows hold them: the bytes that the file layer opens, as they
// came from the command line, a drop or a dialog. A QString is made of them only to
// show them, and a name that is no text in the locale's encoding is shown escaped
// (\xFF), never folded into another name. Nothing here folds "..": a path that
// passes through a symbolic link means what the kernel makes of it.

#include <QString>
#include <optional>
#include <string>

class QUrl;

namespace filenames {

// The name as a window shows it: decoded when it decodes back to the same bytes,
// else escaped as a terminal escapes it.
QString shown(const std::string& name);
// The name's last component, as shown.
QString shownBase(const std::string& name);

// The bytes of a name that a dialog or a setting gives as a QString.
std::string bytesOf(const QString& name);

// A name given on the command line, made absolute against the working folder by
// putting the folder before it (never by folding ".." as text), so that it names
// the same file while the window keeps it; as it is when the folder is unknown.
std::string absolute(const std::string& name);

// The bytes of a local file's path that url names, percent-decoded as it was
// encoded; nothing for a URL that names no local file.
std::optional<std::string> localFile(const QUrl& url);

} // namespace filenames
