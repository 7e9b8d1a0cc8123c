#pragma once
// The file-open dialog component: a filter, a show-open method and a file-name
// property that keeps its value between uses. Its file name is the current file
// name of the editor, as the bytes the file layer opens (a name chosen in the
// dialog is encoded as file names are); a cancelled dialog leaves it as it was.

#include <QString>
#include <string>

class QWidget;
namespace common {
class Modals;
} // namespace common

namespace editor {

class CommonDialog {
public:
    CommonDialog(common::Modals& modals, QWidget* owner) : modals_(modals), owner_(owner) {}

    // The filter as "description|pattern" pairs joined by '|'.
    void setFilter(const QString& filter) { filter_ = filter; }

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

    // The filter in Qt's form: "description (pattern)" per pair, joined by ";;".
    QString qtNameFilter() const;

    // Shows the dialog and returns when the user closes it.
    void showOpen();

private:
    common::Modals& modals_;
    QWidget* owner_;
    QString filter_;
    std::string fileName_;
};

} // namespace editor
