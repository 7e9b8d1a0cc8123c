// The yardstick for the table window's start-up: a main window that shows a 65 x 7
// QTableView of fixed strings, with no model of ours, no file read and no menus
// but File > Quit, its rows as high as the table window's. bench/startup-compare starts it and
// QuendleStoreTable (with a 4 MiB image) in turn and compares what each costs up to its first shown
// window.
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTableView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare table"));
    QAction* quit = window.menuBar()
                        ->addMenu(QStringLiteral("&File"))
                        ->addAction(QStringLiteral("&Quit"), &window, &QMainWindow::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QStandardItemModel model(65, 7);
    for (int row = 0; row < 65; ++row)
        for (int column = 0; column < 7; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("Franklin badge (1)")));
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows as high as the table window's (its font's height and 6 pixels), so that
    // the two show as many cells.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    window.setCentralWidget(&view);
    window.resize(922, 691);
    window.show();
    return app.exec();
}
