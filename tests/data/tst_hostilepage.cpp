#include "FixtureFile.h"
#include "PageText.h"
#include "PageViewer.h"
#include "TemptingCourse.h"
#include "WidgetTestMain.h"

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
// reads the pages of its course.
class TestHostilePage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roads_data();
    void roads();

private:
    // What each road gave the page shown at `placement`, loaded once.
    const QJsonObject &results(const QString &placement);
    // A viewer of the course showing `path` (a disk path), loaded.
    std::unique_ptr<PageViewer> show(const QString &path);

    std::unique_ptr<TemptingCourse> m_course;
    std::map<QString, QJsonObject> m_results;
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
        const QString json = pageScript(viewer->view(), QStringLiteral("document.getElementById('results').textContent"))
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

KORVELTA_WIDGET_TEST_MAIN(TestHostilePage)
#include "tst_hostilepage.moc"
