#pragma once
// QuendleStoreTable's window: the whole store table of one image, 65 stores by 7
// slots, edited in place, found, undone and saved together.
//
// The data lives in StoreTableModel (the table as read, as shown, and as a clean
// image holds it), which the view shows through a filter that can hide the stores
// without a match of the find. Every change is an undo command on undo_; the
// stack's clean state is the window's modified marker, and Save makes it clean.
// Files are read and written by tablefiles (no Qt) through the store::FileOps seam;
// message boxes and file dialogs go through the Modals seam. A handler reads all it
// needs first and changes the window only once that has succeeded.

#include "FileDrops.h"
#include "ImageReader.h"

#include <QAbstractItemModel>
#include <QMainWindow>
#include <QUndoStack>
#include <optional>

class Modals;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class StoreTableModel;
namespace store {
class FileOps;
}

class TableWindow : public QMainWindow {
    Q_OBJECT

public:
    TableWindow(Modals& modals, store::FileOps& files, QWidget* parent = nullptr);
    ~TableWindow() override;

    // Opens the image at path (after asking about unsaved changes); false when it
    // was not opened.
    bool openFile(const QString& path);
    // Writes every changed store; false when nothing could be saved.
    bool save();

    // For tests and the accessibility of the window.
    QTableView* view() const { return view_; }
    StoreTableModel& model() const { return *model_; }
    QUndoStack& undoStack() { return undo_; }
    QLineEdit* findField() const { return findField_; }
    QCheckBox* onlyMatchesBox() const { return onlyMatches_; }
    QString fileName() const { return path_; }
    QString statusText() const;

    void copy();
    void paste();
    void deleteCells();
    void revertStore();
    void revertAll();
    void reload();
    void compareWith(const QString& path);
    void applyFile(const QString& path);
    void exportText(const QString& path);
    void exportPatch(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void createActions();
    void createFindBar();
    void connectHandlers();
    void chooseAndOpen();
    void chooseAndCompare();
    void chooseAndApply();
    void chooseAndExportText();
    void chooseAndExportPatch();
    // Asks Save, Discard or Cancel when there are unsaved changes; true to go on.
    bool maybeSave();
    void showImage(const QString& path, const store::ImageTable& image);
    void updateTitle();
    void updateStatus();
    void updateActions();
    void rememberRecent(const QString& path);
    void fillRecentMenu();
    // The source model's cells of the view's selection.
    QModelIndexList selectedCells() const;
    void showError(const std::exception& error);

    Modals& modals_;
    store::FileOps& files_;
    QUndoStack undo_;
    StoreTableModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
    QTableView* view_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QCheckBox* onlyMatches_ = nullptr;
    QLabel* layoutLabel_ = nullptr;
    QLabel* changesLabel_ = nullptr;
    QLabel* findLabel_ = nullptr;

    QMenu* recentMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* reloadAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* exportPatchAction_ = nullptr;
    QAction* exportTextAction_ = nullptr;
    QAction* applyAction_ = nullptr;
    QAction* revertStoreAction_ = nullptr;
    QAction* revertAllAction_ = nullptr;

    QString path_;                          // the image shown, empty before one is open
    std::optional<store::ImageTable> read_; // what was read of it (or last saved)
    QString cleanPath_;                     // the clean image compared with
    FileDrops drops_;
};
