/*
 * Checks ChoiceList, an editable combo box that raises click when its selection changes. Setting a
 * position from code raises click only when the position changes, and click is raised
 * synchronously, after the position is set. Each choice the user makes raises it, even a choice of
 * the entry already shown, and appending entries raises nothing. Typed text never selects or
 * inserts an entry; it drops the selection instead. The Fixture places the list beside a second
 * line edit in one shown window, so focus can leave the list. The last test compares the list with
 * a QComboBox made editable with no completer, before and with the popup open.
 */
#include "editor/ChoiceList.h"
#include "tests/support/UserInput.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using editor::ChoiceList;

class TestChoiceList : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first, so it is built before the two children that take it as parent, and
        // destroyed after the members below.
        QWidget window;
        ChoiceList* list = new ChoiceList(&window);
        QLineEdit* other = new QLineEdit(&window);
        std::unique_ptr<QSignalSpy> clicks;
        Fixture() {
            list->setEditText(QStringLiteral("start"));
            // Two equal names check that positions, not texts, tell entries apart; the leading
            // blanks are kept as part of the texts.
            for (const char* name : {" Lucky sandwich", " Lucky sandwich", " Cookie", "null"})
                list->append(name);
            // Placed below the list so the two widgets do not overlap.
            other->move(0, 40);
            window.show();
            // The spy is made after the entries are appended and the text is set, so it counts
            // only the clicks raised afterwards.
            clicks = std::make_unique<QSignalSpy>(list, &ChoiceList::click);
        }
    };

private slots:
    void appendingSelectsNothingAndRaisesNothing() {
        Fixture f;
        QCOMPARE(f.list->count(), 4);
        QCOMPARE(f.list->position(), ChoiceList::kNone);
        QCOMPARE(f.list->currentText(), QStringLiteral("start"));
        QCOMPARE(f.clicks->count(), 0);
    }

    void settingFromCodeClicksOnlyOnChange() {
        Fixture f;
        // -2 differs from every position and from kNone, so the check shows that the handler
        // really ran.
        int seenInside = -2;
        QObject::connect(f.list, &ChoiceList::click, f.list,
                         [&] { seenInside = f.list->position(); });
        f.list->setPosition(1);
        QCOMPARE(f.clicks->count(), 1); // raised synchronously, selection already changed
        QCOMPARE(seenInside, 1);
        // Setting the same position again raises nothing, while moving to kNone is a change and
        // raises click.
        f.list->setPosition(1);
        QCOMPARE(f.clicks->count(), 1);
        f.list->setPosition(ChoiceList::kNone);
        QCOMPARE(f.clicks->count(), 2);
    }

    void everyUserChoiceClicks() {
        Fixture f;
        userChoose(f.list, 1);
        QCOMPARE(f.list->position(), 1); // the second of two equal names
        QCOMPARE(f.clicks->count(), 1);
        // Unlike setPosition, a user choice of the entry already shown still raises click.
        userChoose(f.list, 1); // the entry already shown
        QCOMPARE(f.clicks->count(), 2);

        f.list->setFocus();
        // Down moves from position 1 to 2 and counts as a user choice.
        QTest::keyClick(f.list, Qt::Key_Down);
        QCOMPARE(f.list->position(), 2);
        QCOMPARE(f.clicks->count(), 3);

        const QPoint centre = f.list->rect().center();
        // One wheel step down, an angle delta of -120, moves from 2 to the last entry, 3.
        QWheelEvent wheel(centre, f.list->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.list, &wheel);
        QCOMPARE(f.list->position(), 3);
        QCOMPARE(f.clicks->count(), 4);
    }

    // Typing an entry's text and pressing Enter or leaving the field chooses nothing,
    // inserts nothing, and drops the selection.
    void typingChoosesNothing_data() {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Enter") << true;
        QTest::newRow("focus leaves") << false;
    }
    void typingChoosesNothing() {
        QFETCH(bool, enter);
        Fixture f;
        f.list->setPosition(2);
        f.clicks->clear();
        f.list->setFocus();
        // Waits for focus, because the window may take focus only after a delay.
        QTRY_VERIFY(f.list->hasFocus());
        f.list->lineEdit()->selectAll();
        QTest::keyClicks(f.list->lineEdit(), QStringLiteral("null"));
        // The typed text equals entry 3's text, yet the position is kNone from the first key on.
        QCOMPARE(f.list->position(), ChoiceList::kNone);
        QCOMPARE(f.list->currentText(), QStringLiteral("null"));
        if (enter)
            QTest::keyClick(f.list->lineEdit(), Qt::Key_Return);
        else
            f.other->setFocus();
        // Only the focus-leave case needs to wait; with Enter the condition holds at once.
        QTRY_VERIFY(enter || f.other->hasFocus());
        QCOMPARE(f.clicks->count(), 0);
        QCOMPARE(f.list->position(), ChoiceList::kNone);
        // The count stays at 4, so neither Enter nor leaving the field inserted the typed text.
        QCOMPARE(f.list->count(), 4);
        QCOMPARE(f.list->currentText(), QStringLiteral("null"));
    }

    void typingKeepsTheCursorWhereTheUserTypes() {
        Fixture f;
        f.list->setPosition(2); // " Cookie"
        f.list->setFocus();
        // The cursor goes after the leading blank of " Cookie". The typed keys must land there,
        // giving " xyCookie", not text placed at the end or a replaced text.
        f.list->lineEdit()->setCursorPosition(1);
        QTest::keyClick(f.list->lineEdit(), Qt::Key_X);
        QTest::keyClick(f.list->lineEdit(), Qt::Key_Y);
        QCOMPARE(f.list->currentText(), QStringLiteral(" xyCookie"));
        QCOMPARE(f.list->position(), ChoiceList::kNone);
    }

    // A list is an editable combo box like any other, with no completer: the same
    // text field, popup, delegate, scroll bars, focus and sizes as a QComboBox made
    // editable with setEditable(true), before and with its popup open.
    void editableAsSetEditableMakesIt() {
        QWidget window;
        auto* list = new ChoiceList(&window);
        auto* reference = new QComboBox(&window);
        reference->setEditable(true);
        // The reference is set up as an editable box that inserts nothing, allows duplicate
        // entries and has no completer.
        reference->setInsertPolicy(QComboBox::NoInsert);
        reference->setDuplicatesEnabled(true);
        reference->setCompleter(nullptr);
        const auto compare = [&] {
            QVERIFY(list->isEditable());
            QCOMPARE(list->completer(), nullptr);
            QCOMPARE(list->size(), reference->size());
            QCOMPARE(list->sizeHint(), reference->sizeHint());
            QCOMPARE(list->minimumSizeHint(), reference->minimumSizeHint());
            QCOMPARE(list->focusPolicy(), reference->focusPolicy());
            QCOMPARE(list->testAttribute(Qt::WA_InputMethodEnabled),
                     reference->testAttribute(Qt::WA_InputMethodEnabled));
            QCOMPARE(list->lineEdit()->hasFrame(), reference->lineEdit()->hasFrame());
            QCOMPARE(list->lineEdit()->contextMenuPolicy(),
                     reference->lineEdit()->contextMenuPolicy());
            QCOMPARE(list->lineEdit()->focusProxy(), list);
            QCOMPARE(list->lineEdit()->palette(), reference->lineEdit()->palette());
            QCOMPARE(list->lineEdit()->geometry(), reference->lineEdit()->geometry());
            QCOMPARE(QString::fromLatin1(list->itemDelegate()->metaObject()->className()),
                     QString::fromLatin1(reference->itemDelegate()->metaObject()->className()));
            QCOMPARE(list->view()->verticalScrollBarPolicy(),
                     reference->view()->verticalScrollBarPolicy());
            QCOMPARE(list->view()->horizontalScrollBarPolicy(),
                     reference->view()->horizontalScrollBarPolicy());
            QCOMPARE(list->view()->parentWidget()->contentsMargins(),
                     reference->view()->parentWidget()->contentsMargins());
        };
        // Compared once while empty and hidden, then again after entries are added and the window
        // is exposed.
        compare();
        for (const char* name : {" Lucky sandwich", " Cookie", "null"}) {
            list->append(name);
            reference->addItem(QString::fromLatin1(name));
        }
        // The reference is given the same kNone position the list holds after its appends.
        reference->setCurrentIndex(ChoiceList::kNone);
        list->setGeometry(10, 10, 200, 24);
        reference->setGeometry(10, 10, 200, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        compare();
        list->showPopup();
        // The list's popup geometry and row size are taken and the popup is closed before the
        // reference's opens, so only one popup is open at a time.
        const QRect listPopup = list->view()->parentWidget()->geometry();
        const QSize listRow = list->view()->visualRect(list->model()->index(0, 0)).size();
        list->hidePopup();
        reference->showPopup();
        QCOMPARE(listPopup, reference->view()->parentWidget()->geometry());
        QCOMPARE(listRow, reference->view()->visualRect(reference->model()->index(0, 0)).size());
        reference->hidePopup();
    }
};

QTEST_MAIN(TestChoiceList)
#include "test_choicelist.moc"
