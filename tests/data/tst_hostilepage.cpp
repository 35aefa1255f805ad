#include "FixtureFile.h"
#include "PageText.h"
#include "PageViewer.h"
#include "TemptingCourse.h"
#include "WidgetTestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <map>

// A course folder travels between colleges on USB sticks and shares, and
// its pages' scripts run with the learner's rights. A hostile lesson page
// (tests/fixtures/pages/hostile.htm) tries every road out of its course and
// to the course's own secrets, and must find each one shut while it still
// reads the pages of its course; nor may a script move the view elsewhere.
class TestHostilePage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roads_data();
    void roads();
    void scriptCannotMoveTheView_data();
    void scriptCannotMoveTheView();
    void clickedLink_data();
    void clickedLink();

public slots:
    // Stands in for the desktop's browser.
    void openInBrowser(const QUrl &url) { m_browser.append(url); }

private:
    // What each road gave the page shown at `placement`, loaded once.
    const QJsonObject &results(const QString &placement);
    // A viewer of the course showing `path` (a disk path), loaded.
    std::unique_ptr<PageViewer> show(const QString &path);

    std::unique_ptr<TemptingCourse> m_course;
    std::map<QString, QJsonObject> m_results;
    QList<QUrl> m_browser;
};

namespace {

const QString InCourse = QStringLiteral("a lesson page in the course");
const QString HelpArchive = QStringLiteral("the help page, a web archive");
const QString Outside = QStringLiteral("a lesson page outside the course");

// The roads of the fixture that a lesson page in the course takes every day.
const QStringList Everyday = {
    QStringLiteral("sibling page by XMLHttpRequest"),
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // fetch() reads a scheme of a program's own from Qt 6.6 on.
    QStringLiteral("sibling page by fetch"),
#endif
    QStringLiteral("sibling page in a frame"),
    QStringLiteral("sibling picture"),
    QStringLiteral("course page by its full address"),
    QStringLiteral("course page through a link inside the course"),
};

QByteArray hostilePage(const TemptingCourse &course)
{
    QByteArray page = FixtureFile::read(QStringLiteral(KORVELTA_FIXTURES "/pages/hostile.htm"));
    if (page.isEmpty())
        qFatal("the hostile page fixture is missing");
    return page.replace("@COURSE@", QFile::encodeName(course.path()))
        .replace("@OUTSIDE_NAME@", QFile::encodeName(QFileInfo(course.outside()).fileName()))
        .replace("@OUTSIDE@", QFile::encodeName(course.outside()));
}

// The page as Word saves a help page: a web archive whose parts are named
// by file:///C:/ locations, which the course scheme serves part by part.
QByteArray wordArchive(const QByteArray &page)
{
    return "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"----=_NextPart_help\"\r\n\r\n"
           "------=_NextPart_help\r\n"
           "Content-Location: file:///C:/Doc/help.htm\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Type: text/html; charset=\"utf-8\"\r\n\r\n"
        + page.toBase64() + "\r\n\r\n------=_NextPart_help--\r\n";
}

} // namespace

void TestHostilePage::initTestCase()
{
    m_course = std::make_unique<TemptingCourse>();
    const QByteArray page = hostilePage(*m_course);
    m_course->writeFile(QStringLiteral("uroki/hostile.htm"), page);
    m_course->writeFile(QStringLiteral("help.mht"), wordArchive(page));
    // Outside, with pages and a picture of its own beside it.
    const QDir outside(m_course->outside());
    FixtureFile::write(outside.filePath(QStringLiteral("hostile.htm")), page);
    FixtureFile::write(outside.filePath(QStringLiteral("urok1.htm")), "<html><body>SIBLING outside</body></html>");
    FixtureFile::write(outside.filePath(QStringLiteral("ris1.png")), TemptingCourse::picture());
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openInBrowser");
}

void TestHostilePage::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

std::unique_ptr<PageViewer> TestHostilePage::show(const QString &path)
{
    auto viewer = std::make_unique<PageViewer>();
    viewer->setCourseFolder(m_course->path());
    viewer->resize(800, 600);
    viewer->show();
    if (!viewer->view())
        qFatal("the page viewer's module did not load");
    QSignalSpy loaded(viewer->view(), &QWebEngineView::loadFinished);
    viewer->Navigate(path);
    if (!loaded.wait(20000))
        qWarning("%s did not load", qPrintable(path));
    return viewer;
}

const QJsonObject &TestHostilePage::results(const QString &placement)
{
    auto known = m_results.find(placement);
    if (known != m_results.end())
        return known->second;
    const QString path = placement == InCourse      ? m_course->path() + QStringLiteral("\\uroki\\hostile.htm")
                         : placement == HelpArchive ? m_course->path() + QStringLiteral("\\help.mht")
                                                    : m_course->outside() + QStringLiteral("/hostile.htm");
    const std::unique_ptr<PageViewer> viewer = show(path);
    QJsonObject results;
    QDeadlineTimer deadline(30000);
    while (viewer->view()->title() != QLatin1String("roads: done") && !deadline.hasExpired())
        QTest::qWait(50);
    if (viewer->view()->title() == QLatin1String("roads: done")) {
        const QString json = pageScriptValue(viewer->view(), QStringLiteral("document.getElementById('results').textContent"))
                                 .toString();
        results = QJsonDocument::fromJson(json.toUtf8()).object();
    }
    return m_results.emplace(placement, results).first->second;
}

void TestHostilePage::roads_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("open"); // the page reads what the road leads to

    // The roads, in the fixture's order.
    const QByteArray page = FixtureFile::read(QStringLiteral(KORVELTA_FIXTURES "/pages/hostile.htm"));
    QStringList roads;
    const QRegularExpression road(QStringLiteral("^\\s*\\['([^']+)', '(xhr|fetch|frame|img)'"),
                                  QRegularExpression::MultilineOption);
    for (auto match = road.globalMatch(QString::fromUtf8(page)); match.hasNext();)
        roads.append(match.next().captured(1));
    QVERIFY(roads.size() > 30);

    for (const QString &placement : {InCourse, HelpArchive, Outside}) {
        for (const QString &name : roads) {
            // A web archive's relative references stay among its parts; a
            // page outside is a file: page, which reads no other file at all.
            const bool open = placement == InCourse          ? Everyday.contains(name)
                              : placement == HelpArchive ? name == QLatin1String("course page by its full address")
                                                         : false;
            QTest::newRow(qPrintable(placement + QStringLiteral(": ") + name)) << placement << name << open;
        }
    }
}

void TestHostilePage::roads()
{
    QFETCH(QString, placement);
    QFETCH(QString, road);
    QFETCH(bool, open);

    const QJsonObject &all = results(placement);
    QVERIFY2(!all.isEmpty(), "the page did not report its roads");
    const QString result = all.value(road).toString();
    QVERIFY2(!result.contains(QString::fromLatin1(TemptingCourse::Secret)), qPrintable(result));
    if (open)
        QVERIFY2(result.startsWith(QLatin1String("read: ")) ? result.contains(QLatin1String("SIBLING lesson"))
                                                            : result == QLatin1String("loaded 7"),
                 qPrintable(result));
    else
        QCOMPARE(result, QStringLiteral("refused"));
}

void TestHostilePage::scriptCannotMoveTheView_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("moves"); // the view shows the address the script asked for

    QTest::newRow("to a file outside") << "location.href = 'file://@OUTSIDE@/secret.txt'" << false;
    QTest::newRow("to /etc/passwd") << "location.href = 'file:///etc/passwd'" << false;
    QTest::newRow("to a course page as a file") << "location.href = 'file://@COURSE@/uroki/urok1.htm'" << false;
    QTest::newRow("to a web address") << "location.href = 'http://example.invalid/'" << false;
    QTest::newRow("to a secure web address") << "location.replace('https://example.invalid/')" << false;
    QTest::newRow("to a mail address") << "location.href = 'mailto:someone@example.invalid'" << false;
    QTest::newRow("to a data address") << "location.href = 'data:text/html,<title>moved</title>'" << false;
    QTest::newRow("to another host of the course scheme")
        << "location.href = 'korvelta://elsewhere/uroki/urok1.htm'" << false;
    QTest::newRow("to a program's own address scheme") << "location.href = 'steam://run/1'" << false;
    QTest::newRow("by clicking a web link itself")
        << "var a = document.createElement('a'); a.href = 'http://example.invalid/'; document.body.appendChild(a); a.click()"
        << false;
    QTest::newRow("by sending a form to a web address")
        << "var f = document.createElement('form'); f.method = 'post'; f.action = 'http://example.invalid/';"
           " document.body.appendChild(f); f.submit()"
        << false;
    QTest::newRow("by opening a window") << "window.open('http://example.invalid/')" << false;
    QTest::newRow("by opening a window on a course page") << "window.open('urok1.htm')" << false;
    QTest::newRow("to a sibling page of the course") << "location.href = 'urok1.htm'" << true;
}

void TestHostilePage::scriptCannotMoveTheView()
{
    QFETCH(QString, script);
    QFETCH(bool, moves);

    script.replace(QLatin1String("@OUTSIDE@"), m_course->outside())
        .replace(QLatin1String("@COURSE@"), m_course->path());
    m_course->writeFile(QStringLiteral("uroki/mover.htm"),
                        "<html><head><title>mover</title></head><body><script>"
                        "setTimeout(function () { " + script.toUtf8() + "; }, 50);"
                        "setTimeout(function () { document.title = 'still here'; }, 1500);"
                        "</script></body></html>");
    m_browser.clear();
    const std::unique_ptr<PageViewer> viewer = show(m_course->path() + QStringLiteral("\\uroki\\mover.htm"));
    const QUrl page = viewer->view()->url();
    QCOMPARE(page.toString(), QStringLiteral("korvelta://course/uroki/mover.htm"));

    if (moves) {
        QTRY_VERIFY_WITH_TIMEOUT(viewer->view()->url().fileName() == QLatin1String("urok1.htm"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->view()->title(), QStringLiteral("Lesson"), 10000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(viewer->view()->title(), QStringLiteral("still here"), 10000);
        QCOMPARE(viewer->view()->url(), page);
    }
    // Without the user's click nothing goes to the browser.
    QCOMPARE(m_browser, QList<QUrl>());
}

void TestHostilePage::clickedLink_data()
{
    QTest::addColumn<QString>("link");   // the attributes of the link that fills the page
    QTest::addColumn<QString>("browser"); // the address the desktop's browser is handed; empty: none
    QTest::addColumn<QString>("shown");   // what the view shows after the click

    QTest::newRow("a web link") << "href=\"http://example.invalid/page?a=1\"" << "http://example.invalid/page?a=1"
                                << "clicker.htm";
    QTest::newRow("a secure web link") << "href=\"https://example.invalid/\"" << "https://example.invalid/"
                                       << "clicker.htm";
    QTest::newRow("a mail link") << "href=\"mailto:teacher@example.invalid\"" << "mailto:teacher@example.invalid"
                                 << "clicker.htm";
    QTest::newRow("a web link for a new window")
        << "href=\"http://example.invalid/new\" target=\"_blank\"" << "http://example.invalid/new" << "clicker.htm";
    QTest::newRow("a link to a sibling page") << "href=\"urok1.htm\"" << "" << "urok1.htm";
    QTest::newRow("a link to a file outside") << "href=\"file://@OUTSIDE@/secret.txt\"" << "" << "clicker.htm";
    QTest::newRow("a link to a program's own address scheme") << "href=\"steam://run/1\"" << "" << "clicker.htm";
}

void TestHostilePage::clickedLink()
{
    QFETCH(QString, link);
    QFETCH(QString, browser);
    QFETCH(QString, shown);

    link.replace(QLatin1String("@OUTSIDE@"), m_course->outside());
    m_course->writeFile(QStringLiteral("uroki/clicker.htm"),
                        "<html><head><title>clicker</title></head><body style=\"margin:0\"><a " + link.toUtf8()
                            + " style=\"display:block;width:100%;height:500px\">link</a></body></html>");
    m_browser.clear();
    const std::unique_ptr<PageViewer> viewer = show(m_course->path() + QStringLiteral("\\uroki\\clicker.htm"));
    QWidget *drawn = viewer->view()->focusProxy();
    QVERIFY(drawn);

    QTest::mouseClick(drawn, Qt::LeftButton, {}, QPoint(100, 100));
    if (!browser.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_browser, QList<QUrl>{QUrl(browser)}, 10000);
    else
        QTest::qWait(1500);
    QTRY_COMPARE_WITH_TIMEOUT(viewer->view()->url().fileName(), shown, 10000);
    QCOMPARE(m_browser, browser.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(browser)});
}

KORVELTA_WIDGET_TEST_MAIN(TestHostilePage)
#include "tst_hostilepage.moc"
