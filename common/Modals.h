#pragma once
// The one seam for everything modal: message boxes and the file-open dialog.
// The program uses DesktopModals; tests plug in a scripted fake that records each
// question and answers it without blocking.

#include <QString>
#include <optional>
#include <utility>

class QWidget;

namespace common {

class Modals {
public:
    virtual ~Modals() = default;

    // A message with one OK button and no icon, captioned with the program's title.
    virtual void message(QWidget* parent, const QString& text) = 0;

    // A failure: one OK button and a warning icon, captioned with the program's title.
    virtual void error(QWidget* parent, const QString& text) = 0;

    // A failure with a way on: a warning icon, a button named action and Close
    // (the default); true when action is chosen.
    virtual bool offer(QWidget* parent, const QString& text, const QString& action) = 0;

    // The file-open dialog. nameFilter is in Qt's form; current is the name chosen
    // last time (empty at first). Gives the chosen path, or nothing when cancelled.
    virtual std::optional<QString> chooseOpenFile(QWidget* parent, const QString& nameFilter,
                                                  const QString& current) = 0;

    // The question before unsaved changes would be lost: Save (the default),
    // Discard or Cancel.
    enum class SaveChoice { Save, Discard, Cancel };
    virtual SaveChoice askToSave(QWidget* parent, const QString& text) = 0;

    // The file-save dialog, which asks before it replaces a file. Gives the chosen
    // path and the name filter chosen with it (one of nameFilter's, as given), or
    // nothing when cancelled.
    struct SavePlace {
        QString path;
        QString filter;
    };
    virtual std::optional<SavePlace> chooseSaveFile(QWidget* parent, const QString& nameFilter,
                                                    const QString& current) = 0;
};

// The real dialogs, shown modally, captioned with caption (the editor's title by
// default).
class DesktopModals : public Modals {
public:
    DesktopModals();
    explicit DesktopModals(QString caption) : caption_(std::move(caption)) {}

    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    bool offer(QWidget* parent, const QString& text, const QString& action) override;
    std::optional<QString> chooseOpenFile(QWidget* parent, const QString& nameFilter,
                                          const QString& current) override;
    SaveChoice askToSave(QWidget* parent, const QString& text) override;
    std::optional<SavePlace> chooseSaveFile(QWidget* parent, const QString& nameFilter,
                                            const QString& current) override;

private:
    QString caption_;
};

} // namespace common
