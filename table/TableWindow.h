#pragma once
// QuendleStoreTable's window: the whole store table of one image, 65 stores by 7
// slots, edited in place, found, undone and saved together.
//
// Its rules live in the document (session/TableDocument.h, no Qt): which image it
// shows, the table as read and as shown, the clean image compared with, what a
// paste or an applied text sets. The window shows the document through
// StoreTableModel, behind a filter that can hide the stores without a match of the
// find, and keeps its edits on undo_, each applied through the document's one door;
// the document's changes are the window's modified marker. Files are read and
// written by tablefiles (no Qt) through the store::FileOps seam, their names kept as
// the bytes the file layer opens; message boxes and file dialogs go through the
// Modals seam. A handler first commits a cell field still open, reads all it needs,
// and changes the window only once that has succeeded.

#include "common/FileDrops.h"
#include "table/session/Exports.h"
#include "table/session/Find.h"
#include "table/session/TableDocument.h"

#include <QAbstractItemModel>
#include <QMainWindow>
#include <QUndoStack>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
namespace common {
class Modals;
} // namespace common
namespace store {
class FileError;
class FileOps;
} // namespace store

namespace tablewindow {

class StoreTableModel;
class TableView;

class TableWindow : public QMainWindow {
    Q_OBJECT

public:
    TableWindow(common::Modals& modals, store::FileOps& files, QWidget* parent = nullptr);
    ~TableWindow() override;

    // Opens the image at path (the bytes the file layer opens), after asking about
    // unsaved changes; false when it was not opened.
    bool openFile(const std::string& path);
    // Writes every changed store; false when nothing could be saved.
    bool save();

    // For tests and the accessibility of the window.
    TableView* view() const { return view_; }
    StoreTableModel& model() const { return *model_; }
    const tablesession::TableDocument& document() const { return document_; }
    QUndoStack& undoStack() { return undo_; }
    QLineEdit* findField() const { return findField_; }
    QCheckBox* onlyMatchesBox() const { return onlyMatches_; }
    QCheckBox* storesNamedBox() const { return storesNamed_; }
    const std::string& fileName() const { return document_.path(); }
    QString statusText() const;

    void copy();
    void paste();
    void deleteCells();
    void revertStore();
    void revertAll();
    void reload();
    // Reads the image again keeping the edits (TableDocument::mergeWith), as one step
    // of the history.
    void reloadKeepingEdits();
    void compareWith(const std::string& path);
    // The cursor to the next (previous) changed slot, or match of the find, in the
    // order shown, going round past the end.
    void goToChange(bool backwards);
    void goToMatch(bool backwards);
    void applyFile(const std::string& path);
    // Exports into path in the format its extension names, else in chosen (the
    // dialog's filter), whose suffix a bare name is then given.
    void exportText(const std::string& path,
                    tablesession::ExportFormat chosen = tablesession::ExportFormat::Text);
    void exportPatch(const std::string& path,
                     tablesession::ExportFormat chosen = tablesession::ExportFormat::Bps);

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
    // Commits a cell field still open; false when it holds what names no item.
    bool fieldCommitted();
    // Asks Save, Discard or Cancel when there are unsaved changes; true to go on.
    bool maybeSave();
    // Reads the image at path and shows it; asks nothing.
    bool openPath(const std::string& path);
    void showImage();
    void updateTitle();
    void updateStatus();
    void updateCellStatus();
    void showMessage(const QString& text);
    std::vector<int> shownStores() const;
    void goTo(const std::function<bool(const tablesession::Cell&)>& wanted, bool backwards,
              const QString& none, const QString& wrapped);
    void updateActions();
    void rememberRecent(const std::string& path);
    void fillRecentMenu();
    // The stores the view shows from the current row down, in order.
    std::vector<int> shownStoresFromCurrent() const;
    // The source model's cells of the view's selection.
    QModelIndexList selectedCells() const;
    void showError(const store::FileError& error);

    common::Modals& modals_;
    store::FileOps& files_;
    tablesession::TableDocument document_;
    QUndoStack undo_;
    StoreTableModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
    TableView* view_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QCheckBox* storesNamed_ = nullptr;
    QCheckBox* onlyMatches_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* cellLabel_ = nullptr;
    QLabel* layoutLabel_ = nullptr;
    QLabel* changesLabel_ = nullptr;
    QLabel* findLabel_ = nullptr;

    QMenu* recentMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* reloadAction_ = nullptr;
    QAction* reloadKeepingAction_ = nullptr;
    QAction* idsOnlyAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* exportPatchAction_ = nullptr;
    QAction* exportTextAction_ = nullptr;
    QAction* applyAction_ = nullptr;
    QAction* revertStoreAction_ = nullptr;
    QAction* revertAllAction_ = nullptr;

    common::FileDrops drops_;
};

} // namespace tablewindow
