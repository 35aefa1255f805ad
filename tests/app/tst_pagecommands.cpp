/*
 * Tests the page viewer's find bar and zoom keys, both in a bare ViewerWindow holding one
 * PageViewer and in the program's windows built by ProgramWindows. Helpers write test pages, send
 * keys to whatever widget has focus as a user would, type Cyrillic letter by letter, and wait for
 * a page's text or for the zoom the engine really shows. One WindowManager lasts for the whole
 * test case so that shown windows become active and receive keys; each test's course folder and
 * message recorder are fresh. Find results are read from the bar's status text, which updates
 * asynchronously, so checks poll for it.
 */
#include "Components.h"
#include "Messages.h"
#include "PageFindBar.h"
#include "PageText.h"
#include "PageViewer.h"
#include "PageZoom.h"
#include "ProgramWindows.h"
#include "TestCourse.h"
#include "TestWindowButtons.h"
#include "Unit1.h"
#include "Unit13.h"
#include "WidgetTestMain.h"
#include "WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

QByteArray htmlPage(const QString &body)
{
    // The meta tag declares UTF-8 so that the Cyrillic in the body is read in that encoding.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>%1</body></html>").arg(body).toUtf8();
}

// A web archive as Word saves one: its page is served by the program itself.
QByteArray archivePage(const QString &body)
{
    // The body is put into the archive's single HTML part.
    return QStringLiteral("MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                          "Content-Location: file:///C:/course/page.htm\r\n\r\n"
                          "<html><body>%1</body></html>\r\n--b--\r\n")
        .arg(body)
        .toUtf8();
}

// A page whose words are found in either case and none of whose searches
// ends on the same count as the search one letter shorter.
const QString FindPage = QStringLiteral("<p>Ток течёт по цепи.</p><p>Сила тока мала.</p><p>ТОКИ и торы.</p>"
                                        "<p>Resistor, RESISTOR, resistance.</p>");

// A page viewer alone in a window of its own, showing the pages of a course.
class ViewerWindow final
{
public:
    explicit ViewerWindow(const QString &courseFolder)
    {
        // Zero margins let the viewer fill the whole 800 by 500 window; the course folder is set
        // before any page is navigated to.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        viewer = new PageViewer(&window);
        viewer->setCourseFolder(courseFolder);
        layout->addWidget(viewer);
        window.resize(800, 500);
    }
    bool show()
    {
        // True only once the window has become active, which key tests need since keys go to the
        // active window.
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    PageViewer *viewer;
};

// The width of the page's window in the page's own pixels: the view's width
// divided by the zoom the engine really shows it at; -1 when no answer came.
int pageWidth(QWebEngineView *view)
{
    int width = -1;
    bool answered = false;
    // runJavaScript answers asynchronously, so the event loop is spun in 20 ms steps for up to 10
    // seconds; with no answer -1 is returned.
    view->page()->runJavaScript(QStringLiteral("window.innerWidth"), [&](const QVariant &v) {
        width = v.toInt();
        answered = true;
    });
    QDeadlineTimer deadline(10000);
    while (!answered && !deadline.hasExpired())
        QTest::qWait(20);
    return width;
}

bool showsAt(QWebEngineView *view, double factor)
{
    // Allows 2 page pixels of rounding: an 800-pixel view at 1.1 gives 727.27, so an answer from
    // 726 to 729 passes.
    return qAbs(pageWidth(view) - view->width() / factor) <= 2;
}

// Keys as a user presses them, to the widget that has the keys (the page,
// once it has been clicked), so that the page sees them first.
void press(QWidget *window, const QString &keys)
{
    // "Ctrl+=" is the plus key without Shift, and the keypad variants add KeypadModifier to the
    // same key codes.
    static const QMap<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> known = {
        {"Ctrl+F", {Qt::Key_F, Qt::ControlModifier}},
        {"Ctrl++", {Qt::Key_Plus, Qt::ControlModifier}},
        {"Ctrl+=", {Qt::Key_Equal, Qt::ControlModifier}},
        {"Ctrl+keypad+", {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier}},
        {"Ctrl+-", {Qt::Key_Minus, Qt::ControlModifier}},
        {"Ctrl+keypad-", {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier}},
        {"Ctrl+0", {Qt::Key_0, Qt::ControlModifier}},
        {"Enter", {Qt::Key_Return, Qt::NoModifier}},
        {"Shift+Enter", {Qt::Key_Return, Qt::ShiftModifier}},
        {"Backspace", {Qt::Key_Backspace, Qt::NoModifier}},
        {"Esc", {Qt::Key_Escape, Qt::NoModifier}},
    };
    // An unknown name fails the test, but only returns from this helper.
    QVERIFY2(known.contains(keys), qPrintable("unknown keys " + keys));
    // Without a focus widget the keys go to the window itself.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, known[keys].first, known[keys].second);
}

// Types text letter by letter, as a keyboard of any layout does (QTest's own
// typing takes Latin-1 only).
void type(QWidget *widget, const QString &text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(letter.toUpper().unicode()), QString(letter), Qt::NoModifier);
}

void showPage(PageViewer *viewer, const QString &file, const QString &marker)
{
    // Navigate returns before loading ends, so the marker is polled for up to 20 seconds.
    viewer->Navigate(file);
    QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->view()).contains(marker), 20000);
}

// Ctrl+F pressed on the page the viewer shows: the bar opens under the page,
// with the keys in its text box.
void openFindBar(QWidget *window, PageViewer *viewer)
{
    // The page gets focus first so that Ctrl+F is seen by the page; a failure here only ends this
    // helper, so callers check currentTestFailed().
    viewer->view()->setFocus();
    press(window, "Ctrl+F");
    QVERIFY(viewer->findBar() && viewer->findBar()->isVisible());
    QTRY_VERIFY(component<QLineEdit>(viewer->findBar(), "findText")->hasFocus());
}

} // namespace

// Find in the page and the size of its text, in a viewer of its own and in
// the program's windows.
class TestPageCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void findBar_data();
    void findBar();
    void escClosesTheBarAndGivesThePageItsKeys();
    void anotherPageTakesWhatWasFoundAway();
    void zoomSteps_data();
    void zoomSteps();
    void stepsGoOnFromAZoomByTheWheel();
    void zoomStaysFromPageToPage();
    void eachViewerKeepsItsOwnSize();
    void pageKeysInEachWindow_data();
    void pageKeysInEachWindow();
    void pageMenuComesAfterTheLessonCommands();

private:
    // The keys go to the active window, which a window manager makes active.
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<TestCourse> m_course;
    std::unique_ptr<Messages::Recorder> m_messages;
};

void TestPageCommands::initTestCase()
{
    // If the window manager is not ready, the failure in initTestCase stops every test in the
    // case.
    m_windowManager = std::make_unique<WindowManager>();
    QVERIFY(m_windowManager->ready());
}

void TestPageCommands::cleanupTestCase()
{
    m_windowManager.reset();
}

void TestPageCommands::init()
{
    m_course = std::make_unique<TestCourse>();
    m_course->writeFile("find.htm", htmlPage(FindPage));
    m_course->writeFile("first.htm", htmlPage("<p>Первая страница</p>"));
    m_course->writeFile("second.htm", htmlPage("<p>Вторая страница</p>"));
    m_course->writeFile("archive.mht", archivePage("<p>Страница архива</p>"));
    m_messages = std::make_unique<Messages::Recorder>();
}

void TestPageCommands::cleanup()
{
    // Checked before the recorder is dropped: a test that ends with any recorded error fails here.
    QCOMPARE(m_messages->errors, QStringList());
    m_messages.reset();
    m_course.reset();
}

void TestPageCommands::findBar_data()
{
    // The statuses list always holds one entry more than keys: the status after typing, then one
    // per key.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys");     // pressed in the bar after typing
    QTest::addColumn<QStringList>("statuses"); // after typing, then after each key

    // Status text has the form "current из total", or "не найдено" when nothing matches.
    QTest::newRow("a word on the page") << "сила" << QStringList() << QStringList{"1 из 1"};
    QTest::newRow("a word not on the page") << "напряжение" << QStringList() << QStringList{"не найдено"};
    // "ток" matches Ток, тока and ТОКИ, so the count is 3 whatever the case typed.
    QTest::newRow("Cyrillic in lower case finds every case") << "ток" << QStringList() << QStringList{"1 из 3"};
    QTest::newRow("Cyrillic in upper case finds every case") << "ТОК" << QStringList() << QStringList{"1 из 3"};
    QTest::newRow("Latin in upper case finds every case") << "RESISTOR" << QStringList() << QStringList{"1 из 2"};
    QTest::newRow("Enter goes to the next match")
        << "ток" << QStringList{"Enter", "Enter"} << QStringList{"1 из 3", "2 из 3", "3 из 3"};
    // After the third of three matches, Enter goes round to the first.
    QTest::newRow("Enter after the last goes round to the first")
        << "ток" << QStringList{"Enter", "Enter", "Enter"} << QStringList{"1 из 3", "2 из 3", "3 из 3", "1 из 3"};
    // Shift+Enter from the first match goes round to the last, then back one.
    QTest::newRow("Shift+Enter goes to the previous match, round from the first to the last")
        << "ток" << QStringList{"Shift+Enter", "Shift+Enter"} << QStringList{"1 из 3", "3 из 3", "2 из 3"};
    QTest::newRow("next, then previous again")
        << "ток" << QStringList{"Enter", "Shift+Enter"} << QStringList{"1 из 3", "2 из 3", "1 из 3"};
    QTest::newRow("Enter on a word not on the page") << "напряжение" << QStringList{"Enter"}
                                                      << QStringList{"не найдено", "не найдено"};
    // A shorter word goes on from the match the longer one stood at.
    QTest::newRow("a longer word, then back to a shorter one")
        << "токи" << QStringList{"Backspace"} << QStringList{"1 из 1", "3 из 3"};
    // "то" matches Ток, тока, ТОКИ and торы, giving 4; one Backspace leaves "т", found 6 times
    // (Ток, twice in течёт, тока, ТОКИ, торы); a second empties the box and the status.
    QTest::newRow("typed away to nothing")
        << "то" << QStringList{"Backspace", "Backspace"} << QStringList{"1 из 4", "1 из 6", ""};
}

void TestPageCommands::findBar()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, statuses);

    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    showPage(on.viewer, m_course->filePath("find.htm"), "Сила тока");
    openFindBar(&on.window, on.viewer);
    // openFindBar may have failed without ending this test, so the test stops here before using a
    // bar that is not there.
    if (QTest::currentTestFailed())
        return;
    PageFindBar *bar = on.viewer->findBar();

    type(component<QLineEdit>(bar, "findText"), typed);
    // The bar's status is set only after the page answers, so each expected value is polled for up
    // to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(bar->status(), statuses.at(0), 10000);
    for (int i = 0; i < keys.size(); ++i) {
        press(&on.window, keys.at(i));
        QTRY_COMPARE_WITH_TIMEOUT(bar->status(), statuses.at(i + 1), 10000);
    }
}

void TestPageCommands::escClosesTheBarAndGivesThePageItsKeys()
{
    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    showPage(on.viewer, m_course->filePath("find.htm"), "Сила тока");
    openFindBar(&on.window, on.viewer);
    if (QTest::currentTestFailed())
        return;
    PageFindBar *bar = on.viewer->findBar();
    auto *text = component<QLineEdit>(bar, "findText");
    // Under the page, across its width.
    QCOMPARE(bar->geometry().top(), on.viewer->view()->geometry().bottom() + 1);
    QCOMPARE(bar->width(), on.viewer->width());
    type(text, "ток");
    QTRY_COMPARE(bar->status(), QString("1 из 3"));

    // Esc from the text box hides the bar, clears its status and gives focus back to the page.
    press(&on.window, "Esc");
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->status(), QString());
    QTRY_VERIFY(on.viewer->view()->hasFocus());
    // The page has the whole height again.
    QTRY_COMPARE(on.viewer->view()->height(), on.viewer->height());

    // Opened again, the bar holds the last word, selected: typing replaces it,
    // and Enter goes on from the match the bar was closed on.
    press(&on.window, "Ctrl+F");
    QVERIFY(bar->isVisible());
    QTRY_VERIFY(text->hasFocus());
    QCOMPARE(text->selectedText(), QString("ток"));
    press(&on.window, "Enter");
    QTRY_COMPARE(bar->status(), QString("2 из 3"));

    // Esc in the page closes the open bar as well.
    on.viewer->view()->setFocus();
    QTRY_VERIFY(!text->hasFocus());
    press(&on.window, "Esc");
    QVERIFY(!bar->isVisible());
}

void TestPageCommands::anotherPageTakesWhatWasFoundAway()
{
    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    showPage(on.viewer, m_course->filePath("find.htm"), "Сила тока");
    // showFindBar opens the bar directly, without Ctrl+F.
    on.viewer->showFindBar();
    PageFindBar *bar = on.viewer->findBar();
    type(component<QLineEdit>(bar, "findText"), "ток");
    QTRY_COMPARE(bar->status(), QString("1 из 3"));

    // Navigating clears the status at once while the bar stays open; once the new page has loaded,
    // Enter searches the same word there and finds nothing.
    on.viewer->Navigate(m_course->filePath("first.htm"));
    QCOMPARE(bar->status(), QString());
    QVERIFY(bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(pageText(on.viewer->view()).contains("Первая страница"), 20000);
    press(&on.window, "Enter");
    QTRY_COMPARE(bar->status(), PageFindBar::NotFound);
}

void TestPageCommands::zoomSteps_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("factor");

    // Each key moves one step from the current factor; the rows show steps of 1.1, 1.25 and 1.5
    // above the page's own size and 0.9 below it.
    QTest::newRow("Ctrl++: one step larger") << QStringList{"Ctrl++"} << 1.1;
    QTest::newRow("Ctrl+=: the same key without Shift") << QStringList{"Ctrl+="} << 1.1;
    QTest::newRow("Ctrl++ on the keypad") << QStringList{"Ctrl+keypad+"} << 1.1;
    QTest::newRow("three steps larger") << QStringList{"Ctrl++", "Ctrl++", "Ctrl++"} << 1.5;
    QTest::newRow("Ctrl+-: one step smaller") << QStringList{"Ctrl+-"} << 0.9;
    QTest::newRow("Ctrl+- on the keypad") << QStringList{"Ctrl+keypad-"} << 0.9;
    QTest::newRow("larger, then smaller again") << QStringList{"Ctrl++", "Ctrl+-"} << 1.0;
    QTest::newRow("Ctrl+0: back to the page's own size") << QStringList{"Ctrl++", "Ctrl++", "Ctrl+0"} << 1.0;
    // Fifteen Ctrl++ presses or ten Ctrl+- presses are used so that the factor ends at the bound,
    // 3.0 or 0.5.
    QTest::newRow("no larger than three times") << QStringList(15, "Ctrl++") << 3.0;
    QTest::newRow("no smaller than half") << QStringList(10, "Ctrl+-") << 0.5;
}

void TestPageCommands::zoomSteps()
{
    QFETCH(QStringList, keys);
    QFETCH(double, factor);

    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    showPage(on.viewer, m_course->filePath("first.htm"), "Первая страница");
    QWebEngineView *view = on.viewer->view();
    // The page must first show at its own size, so that any later change comes from the keys.
    QVERIFY(showsAt(view, 1.0));
    view->setFocus();
    for (const QString &key : keys)
        press(&on.window, key);
    // The viewer's factor is set as soon as the keys are handled, but the engine shows it later,
    // hence the polled check that follows.
    QCOMPARE(on.viewer->zoomFactor(), factor);
    QTRY_VERIFY(showsAt(view, factor));
}

void TestPageCommands::stepsGoOnFromAZoomByTheWheel()
{
    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    showPage(on.viewer, m_course->filePath("first.htm"), "Первая страница");
    QWidget *page = on.viewer->view()->focusProxy();
    QVERIFY(page);
    // Ctrl and the wheel turned away from the user: the engine zooms by itself.
    const QPoint centre = page->rect().center();
    // An angle delta of 120 is one notch of the wheel; with Ctrl held, the engine changes the zoom
    // itself, to a factor that the viewer only reads back.
    QWheelEvent wheel(centre, page->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(page, &wheel);
    QTRY_VERIFY(on.viewer->zoomFactor() > 1.05);
    const double byWheel = on.viewer->zoomFactor();

    on.viewer->view()->setFocus();
    press(&on.window, "Ctrl++");
    // The next Ctrl++ goes from the wheel's factor to PageZoom::larger of it, and two Ctrl+- then
    // end at PageZoom::smaller of the wheel's factor.
    QCOMPARE(on.viewer->zoomFactor(), PageZoom::larger(byWheel));
    QTRY_VERIFY(showsAt(on.viewer->view(), PageZoom::larger(byWheel)));
    press(&on.window, "Ctrl+-");
    press(&on.window, "Ctrl+-");
    QCOMPARE(on.viewer->zoomFactor(), PageZoom::smaller(byWheel));
}

void TestPageCommands::zoomStaysFromPageToPage()
{
    ViewerWindow on(m_course->path());
    QVERIFY(on.show());
    // Set before the viewer has shown a page: the first page comes at that size.
    on.viewer->zoomIn();
    on.viewer->zoomIn();
    on.viewer->zoomIn();
    showPage(on.viewer, m_course->filePath("first.htm"), "Первая страница");
    QTRY_VERIFY(showsAt(on.viewer->view(), 1.5));

    const struct
    {
        const char *file;
        const char *marker;
    } pages[] = {{"second.htm", "Вторая страница"}, {"archive.mht", "Страница архива"}, {"first.htm", "Первая страница"}};
    // The zoom must stay at 1.5 across a plain page, a web archive and a return to the first page.
    for (const auto &page : pages) {
        showPage(on.viewer, m_course->filePath(page.file), page.marker);
        QVERIFY2(showsAt(on.viewer->view(), 1.5), page.file);
    }
}

void TestPageCommands::eachViewerKeepsItsOwnSize()
{
    // Both show pages of the same course, from the same address.
    ViewerWindow lesson(m_course->path()), question(m_course->path());
    QVERIFY(lesson.show());
    showPage(lesson.viewer, m_course->filePath("first.htm"), "Первая страница");
    QVERIFY(question.show());
    showPage(question.viewer, m_course->filePath("second.htm"), "Вторая страница");

    // Two steps give 1.25 in the lesson viewer only; the question viewer stays at 1.0, even after
    // loading another page.
    lesson.viewer->zoomIn();
    lesson.viewer->zoomIn();
    QTRY_VERIFY(showsAt(lesson.viewer->view(), 1.25));
    QVERIFY(showsAt(question.viewer->view(), 1.0));
    showPage(question.viewer, m_course->filePath("find.htm"), "Сила тока");
    QVERIFY(showsAt(question.viewer->view(), 1.0));
    QVERIFY(showsAt(lesson.viewer->view(), 1.25));
    QCOMPARE(question.viewer->zoomFactor(), 1.0);
}

void TestPageCommands::pageKeysInEachWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("word"); // once on that page only

    QTest::newRow("the main window's lesson page") << "lesson" << "амперметр";
    QTest::newRow("the help page in the main window") << "help" << "справка";
    QTest::newRow("the test window's question page") << "question" << "вольтметр";
}

void TestPageCommands::pageKeysInEachWindow()
{
    QFETCH(QString, page);
    QFETCH(QString, word);

    // The lesson row also names an answers file, so the test window has questions 1 and 2, each
    // with its own page.
    m_course->exec("INSERT INTO urok (urok, htm, test) VALUES ('Урок 1', 'uroki\\u1.htm', 'testy\\t\\otwet.txt')");
    m_course->writeFile("log.log", "Урок 1\r\n");
    m_course->writeFile("zas.mht", archivePage("<p>Обложка курса</p>"));
    m_course->writeFile("help.mht", archivePage("<p>Справка о программе</p>"));
    m_course->writeFile("uroki/u1.htm", htmlPage("<p>Ток измеряют амперметром.</p>"));
    m_course->writeFile("testy/t/otwet.txt", "A\r\nB\r\n");
    for (const char *question : {"1", "2"})
        m_course->writeFile(QStringLiteral("testy/t/%1.htm").arg(question),
                            htmlPage("<p>Чем измеряют напряжение? Вольтметром.</p>"));
    // ProgramWindows creates the program's windows, reached through Form1 and Form13, and they
    // exist only while it is in scope.
    ProgramWindows windows;

    QWidget *window = Form1;
    PageViewer *viewer = component<PageViewer>(Form1, "WebBrowser1");
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The page is chosen by row: selecting the first topic opens the lesson, N2Click the help
    // archive, and otherwise Form13 is shown and its question page opened.
    if (page == QLatin1String("lesson")) {
        auto *tree = component<QTreeWidget>(Form1, "TreeView1");
        tree->setCurrentItem(tree->topLevelItem(0));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->view()).contains("амперметром"), 20000);
    } else if (page == QLatin1String("help")) {
        Form1->N2Click();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->view()).contains("Справка о программе"), 20000);
    } else {
        window = Form13;
        viewer = component<PageViewer>(Form13, "WebBrowser1");
        Form13->show();
        QVERIFY(QTest::qWaitForWindowActive(Form13));
        // BitBtn41 is clicked first, then the first of numberButtons(), before the question's text
        // is awaited.
        component<QPushButton>(Form13, "BitBtn41")->click();
        numberButtons().at(0)->click();
        QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->view()).contains("Вольтметром"), 20000);
    }

    // The same find and zoom keys must work in whichever window holds the page, with the keys sent
    // through that window.
    openFindBar(window, viewer);
    if (QTest::currentTestFailed())
        return;
    PageFindBar *bar = viewer->findBar();
    type(component<QLineEdit>(bar, "findText"), word);
    QTRY_COMPARE_WITH_TIMEOUT(bar->status(), QString("1 из 1"), 10000);
    press(window, "Esc");
    QVERIFY(!bar->isVisible());

    press(window, "Ctrl++");
    QCOMPARE(viewer->zoomFactor(), 1.1);
    QTRY_VERIFY(showsAt(viewer->view(), 1.1));
    // Ctrl+0 brings the factor from 1.1 straight back to 1.0.
    press(window, "Ctrl+0");
    QCOMPARE(viewer->zoomFactor(), 1.0);
    QTRY_VERIFY(showsAt(viewer->view(), 1.0));
}

void TestPageCommands::pageMenuComesAfterTheLessonCommands()
{
    m_course->writeFile("log.log", "Урок 1\r\n");
    m_course->writeFile("zas.mht", archivePage("<p>Обложка курса</p>"));
    ProgramWindows windows;
    QMenuBar *bar = component<QMenuBar>(Form1, "MainMenu1");
    QStringList items;
    // A top-level item that opens a menu is named by its QMenu, otherwise by its own action,
    // giving the order compared below.
    for (const QAction *item : bar->actions())
        items << (item->menu() ? item->menu()->objectName() : item->objectName());
    QCOMPARE(items, QStringList({"nn1", "nn2", "nn3", "nn4", "nn6", "nn7", "nn5", "N1", "N4", "N2", "N3", "pageMenu"}));

    QMenu *pageMenu = component<QMenu>(Form1, "pageMenu");
    QCOMPARE(pageMenu->title(), QString("Страница"));
    QStringList commands;
    // Each command is read as its text, a tab and its shortcut, so both caption and key are
    // checked together.
    for (const QAction *command : pageMenu->actions())
        commands << command->text() + "\t" + command->shortcut().toString();
    QCOMPARE(commands, QStringList({"Найти на странице\tCtrl+F", "Крупнее\tCtrl++", "Мельче\tCtrl+-",
                                    "Обычный размер\tCtrl+0"}));

    Form1->show();
    // Only exposure is waited for, because the command is triggered directly rather than through
    // keys.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    pageMenu->actions().at(0)->trigger();
    PageFindBar *findBar = component<PageViewer>(Form1, "WebBrowser1")->findBar();
    QVERIFY(findBar && findBar->isVisible());
}

// Expands to the program's entry point that runs this test class.
KORVELTA_WIDGET_TEST_MAIN(TestPageCommands)
#include "tst_pagecommands.moc"
