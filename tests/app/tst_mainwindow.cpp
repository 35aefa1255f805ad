/*
 * Drives the real main window on a temporary course folder: each test first writes the files it
 * needs, then start() builds the course, the session, the form and the data module, links them and
 * shows the form. Messages::Recorder catches the program's errors and infos so each test can
 * compare them with what it expects. The topic tree is read from log.log while the window is
 * created and written back when it closes, so several tests check what close() leaves on disk: the
 * written tree, a backup, a refusal to close, or no write at all. The remaining tests grab the
 * menu bar's pixels to check where icons, captions and the keyboard highlight are drawn, and
 * follow where the keys go.
 */
#include "Components.h"
#include "Course.h"
#include "CourseSession.h"
#include "MenuBarStyle.h"
#include "Messages.h"
#include "PageText.h"
#include "PageViewer.h"
#include "Platform.h"
#include "TestCourse.h"
#include "TopicTreeFile.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// The tree file is compared byte for byte, so its Cyrillic text is written and expected in this
// single-byte encoding.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// A one-part MIME web archive whose HTML page shows the marker in a heading, so a test can wait
// until the viewer's text contains it.
QByteArray coverArchive(const QString &marker)
{
    return QStringLiteral("MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                          "Content-Location: file:///zas.htm\r\n\r\n"
                          "<html><body><h1>%1</h1></body></html>\r\n--b--\r\n")
        .arg(marker)
        .toUtf8();
}

} // namespace

// The real main window on a small course folder, with the page viewer running.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOnCoverPageAndWritesTreeBack();
    void collapseAndExpandTheTopicList();
    void missingTreeFileSkipsTheRestOfCreation();
    void badLevelKeepsTheUnreadRestInABackup();
    void treeThatCannotBeWrittenKeepsTheWindowOpen();
    void treeLeftAloneClosesWithoutWriting();
    void menuIconStandsBeforeItsCaption_data();
    void menuIconStandsBeforeItsCaption();
    void separatorsCarryNoCaption();
    void keysStartInTheTreeWithoutOpeningATopic();
    void collapsingByKeysKeepsTheKeys();
    void menuCommandTheKeysAreOnIsMarked();

private:
    void start();

    // These are built in this order by init() and start(), and cleanup() resets them in the
    // reverse order.
    std::unique_ptr<TestCourse> m_course;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::unique_ptr<Course> m_folder;
    std::unique_ptr<CourseSession> m_session;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TDataModule2> m_module;
};

void TestMainWindow::init()
{
    // Each test gets a fresh folder holding one lesson row, a cover archive and a help archive;
    // log.log is left to each test, because it must exist, or be missing, before start() reads it.
    m_course = std::make_unique<TestCourse>();
    m_course->exec("INSERT INTO urok (urok, htm) VALUES ('Урок 1', 'uroki\\u1.htm')");
    m_course->writeFile("zas.mht", coverArchive("Cover page of the course"));
    m_course->writeFile("help.mht", coverArchive("Help page of the course"));
    // Made before any window, so messages raised during the form's creation are recorded too.
    m_messages = std::make_unique<Messages::Recorder>();
}

void TestMainWindow::cleanup()
{
    // Reverse of construction: the form and the module, which were given the folder and the
    // session, go before them, and the course folder goes last.
    m_form.reset();
    m_module.reset();
    m_session.reset();
    m_folder.reset();
    m_messages.reset();
    m_course.reset();
}

void TestMainWindow::start()
{
    // The course, the session and the form are built in that order because each later one is
    // handed the ones before it.
    m_folder = std::make_unique<Course>(m_course->path());
    m_session = std::make_unique<CourseSession>(*m_folder);
    m_form = std::make_unique<TForm1>(*m_folder, *m_session);
    m_module = std::make_unique<TDataModule2>(*m_folder);
    // The session gets the module's lesson and journal tables, and the form gets the module, only
    // after all four objects exist.
    m_session->attachTables(*m_module->Turok, *m_module->Tjurnal);
    m_form->attachDataModule(*m_module);
    m_form->show();
}

void TestMainWindow::startsOnCoverPageAndWritesTreeBack()
{
    // A tab before a name puts it one level down: here "Урок 1" is the child of the first of two
    // top-level topics.
    m_course->writeFile("log.log", cp1251("Электрический ток\r\n\tУрок 1\r\nЗаконы\r\n"));
    start();

    QCOMPARE(m_messages->errors, QStringList());
    QCOMPARE(m_form->windowTitle(), QString("Обучающая система"));
    QCOMPARE(component<QTreeWidget>(m_form, "TreeView1")->topLevelItemCount(), 2);
    QCOMPARE(component<QTreeWidget>(m_form, "TreeView1")->topLevelItem(0)->child(0)->text(0), QString("Урок 1"));
    // The page viewer loads the cover archive asynchronously, so the test polls its text for up to
    // 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(pageText(component<PageViewer>(m_form, "WebBrowser1")->view()).contains("Cover page of the course"),
                             20000);
    QVERIFY(component<QLabel>(m_form, "statusCredit")->text().startsWith("Автор: "));
    // With the tree read, the lesson commands nn2 to nn5 start disabled, while nn1 and N8 stay
    // usable.
    for (QAction *item : {component<QAction>(m_form, "nn2"), component<QAction>(m_form, "nn3"), component<QAction>(m_form, "nn4"), component<QAction>(m_form, "nn5")})
        QVERIFY(!item->isEnabled());
    QVERIFY(component<QAction>(m_form, "nn1")->isEnabled());
    QVERIFY(component<QAction>(m_form, "N8")->isEnabled());
    QVERIFY(!component<QAction>(m_form, "N1")->isVisible());
    // The title bar follows the first lesson row before any topic is chosen.
    QCOMPARE(component<QLabel>(m_form, "DBText1")->text(), QString("Урок 1"));

    // The timer's handler is called directly, so the date and time are filled without waiting for
    // the timer to fire.
    m_form->Timer1Timer();
    QVERIFY(!component<QLabel>(m_form, "statusDate")->text().isEmpty());
    QVERIFY(!component<QLabel>(m_form, "statusTime")->text().isEmpty());

    // N2Click replaces the cover with the help archive in the same viewer.
    m_form->N2Click();
    QTRY_VERIFY_WITH_TIMEOUT(pageText(component<PageViewer>(m_form, "WebBrowser1")->view()).contains("Help page of the course"), 20000);

    QTreeWidget *tree = component<QTreeWidget>(m_form, "TreeView1");
    // With the second top-level topic current, addTopic(…, true) adds the new topic under it: the
    // file gains "\tЗакон Ома" after "Законы".
    tree->setCurrentItem(tree->topLevelItem(1));
    m_form->addTopic("Закон Ома", true);
    QVERIFY(m_form->close());
    QCOMPARE(m_course->readFile("log.log"), cp1251("Электрический ток\r\n\tУрок 1\r\nЗаконы\r\n\tЗакон Ома\r\n"));
}

// BitBtn5 narrows the topic panel to 15 pixels and swaps itself for BitBtn4, which widens it back
// to 345; the title label must not move.
void TestMainWindow::collapseAndExpandTheTopicList()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    const int titleX = component<QLabel>(m_form, "DBText1")->x();
    m_form->BitBtn5Click();
    QCOMPARE(component<QWidget>(m_form, "Panel2")->width(), 15);
    QVERIFY(component<QPushButton>(m_form, "BitBtn4")->isVisible() && !component<QPushButton>(m_form, "BitBtn5")->isVisible());
    m_form->BitBtn4Click();
    QCOMPARE(component<QWidget>(m_form, "Panel2")->width(), 345);
    QVERIFY(!component<QPushButton>(m_form, "BitBtn4")->isVisible() && component<QPushButton>(m_form, "BitBtn5")->isVisible());
    QCOMPARE(component<QLabel>(m_form, "DBText1")->x(), titleX);
}

void TestMainWindow::missingTreeFileSkipsTheRestOfCreation()
{
    start();
    // Without log.log one error is raised and the rest of the form's creation is skipped: the
    // author line stays empty and nn2 and nn5 are left enabled, unlike after a normal start.
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY2(m_messages->errors.at(0).startsWith(
                 QStringLiteral("Cannot open file \"%1\". ").arg(m_course->filePath("log.log"))),
             qPrintable(m_messages->errors.at(0)));
    QVERIFY(component<QLabel>(m_form, "statusCredit")->text().isEmpty());
    QVERIFY(component<QAction>(m_form, "nn2")->isEnabled() && component<QAction>(m_form, "nn5")->isEnabled());
    QCOMPARE(component<QTreeWidget>(m_form, "TreeView1")->topLevelItemCount(), 1);
    // Nothing was changed: a file that was not there is not made up at the close.
    QVERIFY(m_form->close());
    QVERIFY(!QFile::exists(m_course->filePath("log.log")));
    QCOMPARE(m_messages->errors.size(), 1);
}

void TestMainWindow::badLevelKeepsTheUnreadRestInABackup()
{
    // "Deep" sits at level 3 directly under a level 1 item, two levels too deep, so reading stops
    // there and "C" is never read either.
    const QByteArray original("A\r\n\tB\r\n\t\t\tDeep\r\nC\r\n");
    m_course->writeFile("log.log", original);
    start();
    QCOMPARE(m_messages->errors, QStringList{"Invalid level (3) for item \"Deep\""});
    QCOMPARE(m_form->topicNodes(), (QVector<TopicNode>{{0, "A"}, {1, "B"}}));
    QVERIFY(component<QLabel>(m_form, "statusCredit")->text().isEmpty());

    QTreeWidget *tree = component<QTreeWidget>(m_form, "TreeView1");
    tree->setCurrentItem(tree->topLevelItem(0));
    // addTopic(…, false) with "A" current adds "N" at the top level after A's subtree, so the
    // written file is the part that was read plus "N".
    m_form->addTopic("N", false);
    QVERIFY(m_form->close());
    QCOMPARE(m_course->readFile("log.log"), QByteArray("A\r\n\tB\r\nN\r\n"));
    // The original bytes, including the lines that were not read, are kept in log.log.bak, and one
    // info message names that file.
    QCOMPARE(m_course->readFile("log.log.bak"), original);
    QCOMPARE(m_messages->infos.size(), 1);
    QVERIFY(m_messages->infos.at(0).contains("log.log.bak"));
}

// After addTopic the tree must be written, but with the folder renamed away the file cannot be
// created: close() returns false, the window stays shown and one error is raised.
void TestMainWindow::treeThatCannotBeWrittenKeepsTheWindowOpen()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    m_form->addTopic("B", false);
    // The course folder goes away under the running program.
    const QString moved = m_course->path() + "-moved";
    QVERIFY(QDir().rename(m_course->path(), moved));
    const bool closed = m_form->close();
    // The folder is renamed back before the result is checked, so a failed check still leaves the
    // folder in place for cleanup().
    QVERIFY(QDir().rename(moved, m_course->path()));
    QVERIFY(!closed);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY(m_messages->errors.at(0).startsWith("Cannot create file \""));
}

// Nothing was added in this copy, so close() writes nothing: it succeeds with no message even
// though the folder is gone, and the other writer's content survives.
void TestMainWindow::treeLeftAloneClosesWithoutWriting()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    // Another copy writes the file meanwhile, and the folder then goes away
    // (as a share that can no longer be written): this copy has nothing to write.
    m_course->writeFile("log.log", "A\r\nT\r\n");
    const QString moved = m_course->path() + "-moved";
    QVERIFY(QDir().rename(m_course->path(), moved));
    const bool closed = m_form->close();
    QVERIFY(QDir().rename(moved, m_course->path()));
    QVERIFY(closed);
    QCOMPARE(m_messages->errors, QStringList());
    QCOMPARE(m_messages->infos, QStringList());
    QCOMPARE(m_course->readFile("log.log"), QByteArray("A\r\nT\r\n"));
}

void TestMainWindow::menuIconStandsBeforeItsCaption_data()
{
    // One row for each top-level menu bar item that carries an icon, named by the object name of
    // the action or of its menu.
    QTest::addColumn<QString>("item");
    for (const char *item : {"nn1", "nn2", "nn3", "nn4", "nn6", "nn7", "nn5"})
        QTest::newRow(item) << QString(item);
}

void TestMainWindow::menuIconStandsBeforeItsCaption()
{
    QFETCH(QString, item);
    m_course->writeFile("log.log", "A\r\n");
    start();
    QMenuBar *bar = component<QMenuBar>(m_form, "MainMenu1");
    QAction *action = nullptr;
    for (QAction *candidate : bar->actions()) {
        // Items that open a submenu carry the QMenu's name, not the action's own, so both names
        // are matched.
        if (candidate->objectName() == item || (candidate->menu() && candidate->menu()->objectName() == item))
            action = candidate;
    }
    QVERIFY(action);
    QVERIFY(!action->icon().isNull());
    // Enabled, the item is drawn in its normal colours, whatever state the window left it in.
    action->setEnabled(true);

    // A transparent icon of the same size: whatever the item shows inside the
    // icon's place is then caption that a real icon would cover.
    QPixmap clear(MenuBarStyle::IconSize, MenuBarStyle::IconSize);
    clear.fill(Qt::transparent);
    action->setIcon(QIcon(clear));
    const QRect itemRect = bar->actionGeometry(action);
    const QImage shot = bar->grab(itemRect).toImage();
    const QRect icon = MenuBarStyle::iconRect(QRect(QPoint(), itemRect.size()));
    // Under the transparent icon the icon's centre shows only the item's background, which serves
    // as the reference colour.
    const QColor background = shot.pixelColor(icon.center());

    int captionLeft = shot.width();
    int inIcon = 0;
    for (int y = 0; y < shot.height() - 2; ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A pixel counts as ink when its lightness differs from the background by more than 80
            // of 255: black text (0) on a 240 background differs by 240 and counts, while a 200
            // shade differs by only 40 and does not.
            const bool ink = qAbs(c.lightness() - background.lightness()) > 80;
            if (!ink)
                continue;
            captionLeft = std::min(captionLeft, x);
            inIcon += icon.contains(x, y);
        }
    }
    // captionLeft still equal to the width means no ink pixel was found at all.
    QVERIFY2(captionLeft < shot.width(), "no caption drawn");
    // No ink may fall inside the icon's rectangle; the next check also needs the first ink column
    // to lie more than MenuBarStyle::Gap past the icon's right edge.
    QCOMPARE(inIcon, 0);
    // A gap between the icon and the first letter.
    QVERIFY2(captionLeft > icon.right() + MenuBarStyle::Gap,
             qPrintable(QString("caption starts at %1, the icon ends at %2").arg(captionLeft).arg(icon.right())));
}

void TestMainWindow::separatorsCarryNoCaption()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    // Only separators inside the drop-down menus are counted, since top-level bar actions are
    // skipped when they have no menu.
    int separators = 0;
    for (QAction *top : component<QMenuBar>(m_form, "MainMenu1")->actions()) {
        if (!top->menu())
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (!action->isSeparator())
                continue;
            ++separators;
            // The style draws a separator's text beside its line.
            QVERIFY2(action->text().isEmpty(), qPrintable(action->objectName() + ": " + action->text()));
        }
    }
    // Exactly one separator exists across all menus, and it is the action named N6.
    QCOMPARE(separators, 1);
    QVERIFY(component<QAction>(m_form, "N6")->isSeparator());
}

void TestMainWindow::keysStartInTheTreeWithoutOpeningATopic()
{
    m_course->writeFile("uroki/u1.htm", "<html><body><h1>Lesson page one</h1></body></html>");
    m_course->writeFile("log.log", cp1251("Урок 1\r\nЗаконы\r\n"));
    start();
    // No window manager hands the test display's keys to a window shown.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *tree = component<QTreeWidget>(m_form, "TreeView1");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
    // Taking the keys opens no topic: the cover stays and no visit is written.
    QVERIFY(!tree->currentItem());
    QTRY_VERIFY_WITH_TIMEOUT(pageText(component<PageViewer>(m_form, "WebBrowser1")->view()).contains("Cover page of the course"),
                             20000);

    // Down chooses the first topic, which opens its lesson.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QTRY_VERIFY_WITH_TIMEOUT(pageText(component<PageViewer>(m_form, "WebBrowser1")->view()).contains("Lesson page one"),
                             20000);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
}

void TestMainWindow::collapsingByKeysKeepsTheKeys()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    // No window manager hands the test display's keys to a window shown.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *collapse = component<QPushButton>(m_form, "BitBtn5");
    auto *expand = component<QPushButton>(m_form, "BitBtn4");
    collapse->setFocus();
    // The button pressed hides; the keys go to the one in its place.
    QTest::keyClick(collapse, Qt::Key_Space);
    QCOMPARE(component<QWidget>(m_form, "Panel2")->width(), 15);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(expand));
    QTest::keyClick(expand, Qt::Key_Return);
    QCOMPARE(component<QWidget>(m_form, "Panel2")->width(), 345);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(collapse));
}

void TestMainWindow::menuCommandTheKeysAreOnIsMarked()
{
    m_course->writeFile("log.log", "A\r\n");
    start();
    // Wide enough for every command, as maximised: none goes to the bar's overflow menu.
    m_form->resize(1500, 800);
    // No window manager hands the test display's keys to a window shown.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QMenuBar *bar = component<QMenuBar>(m_form, "MainMenu1");
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    // The share of an item's pixels in the highlight colour.
    const auto marked = [&](QAction *item) {
        const QImage shot = bar->grab(bar->actionGeometry(item)).toImage();
        int hits = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                hits += shot.pixelColor(x, y) == highlight;
        }
        return double(hits) / (shot.width() * shot.height());
    };
    QAction *first = component<QAction>(m_form, "nn1");
    // The last command, a menu without an icon.
    QAction *last = component<QMenu>(m_form, "pageMenu")->menuAction();
    QVERIFY(last->icon().isNull());
    QVERIFY(marked(first) < 0.1);

    // Alt pressed and let go alone: the keys go to the menu bar, on its first command.
    QWidget *keys = QApplication::focusWidget();
    // The Alt key is sent as the three events a real lone Alt press produces; the override starts
    // unaccepted, so it does not stop the key press that follows.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    override.ignore();
    QApplication::sendEvent(keys, &override);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(keys, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(keys, &release);
    QTRY_VERIFY(bar->hasFocus());
    QCOMPARE(bar->activeAction(), first);
    // The command the keys are on is marked, with an icon or without.
    QVERIFY2(marked(first) > 0.3, qPrintable(QString::number(marked(first))));
    // Left from the first command goes round to the last one, and the highlight moves with it.
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(bar->activeAction(), last);
    QVERIFY2(marked(last) > 0.3, qPrintable(QString::number(marked(last))));
    QVERIFY(marked(first) < 0.1);
    // Esc gives the keys back to the tree.
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), keys);
    QVERIFY(marked(last) < 0.1);
}

KORVELTA_WIDGET_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
