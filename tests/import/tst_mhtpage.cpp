#include "PageText.h"
#include "PageViewer.h"
#include "Platform.h"
#include "TestCourse.h"
#include "WidgetTestMain.h"

#include <QApplication>
#include <QImage>
#include <QStringEncoder>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// Web archives saved by Word name their pictures by file:///C:/ and relative
// locations; the page viewer must show those pictures, and keep showing the
// pages WebEngine already shows by itself. Pages made on Windows name their
// pictures in any letter case and often declare no character set; they must
// show as they did as file: pages.
class TestMhtPage final : public QObject
{
    Q_OBJECT

private slots:
    void wordPicturesRender_data();
    void wordPicturesRender();
    void archiveLoader_data();
    void archiveLoader();
    void pageWithoutDeclaredCharset_data();
    void pageWithoutDeclaredCharset();
    void pictureInOtherLetterCase();
};

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(KORVELTA_FIXTURES "/mht/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s is missing", qPrintable(name));
    return file.readAll();
}

bool loadPage(PageViewer &viewer, const QString &path)
{
    QSignalSpy loaded(viewer.view(), &QWebEngineView::loadFinished);
    viewer.Navigate(path);
    return loaded.wait(20000) && loaded.first().first().toBool();
}

} // namespace

void TestMhtPage::wordPicturesRender_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("width");

    QTest::newRow("relative reference to a file:///C:/ part") << "relative" << 37;
    QTest::newRow("absolute file:///C:/ reference in other letter case") << "absolute" << 23;
    QTest::newRow("cid: reference") << "cid" << 11;
}

void TestMhtPage::wordPicturesRender()
{
    QFETCH(QString, image);
    QFETCH(int, width);

    TestCourse course(false);
    course.writeFile(QStringLiteral("Uroki/urok1.mht"), fixture(QStringLiteral("word-file-locations.mht")));
    PageViewer viewer;
    viewer.setCourseFolder(course.path());
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(loadPage(viewer, course.path() + QStringLiteral("\\uroki\\URok1.mht")));

    // The page's own text arrives decoded from its windows-1251 part.
    QCOMPARE(pageScriptValue(viewer.view(), QStringLiteral("document.title")).toString(), QStringLiteral("Урок 1. Закон Ома"));
    const QString script = QStringLiteral("(function(){var i=document.getElementById('%1');"
                                          "return i && i.complete ? i.naturalWidth : -1;})()").arg(image);
    QTRY_COMPARE_WITH_TIMEOUT(pageScriptValue(viewer.view(), script).toInt(), width, 10000);
}

void TestMhtPage::archiveLoader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("title");

    // Lesson pages and the archives the viewer serves share one origin, so
    // that a click between them stays in one document host.
    QTest::newRow("Word archive is served by the viewer") << "urok1.mht" << fixture("word-file-locations.mht")
                                                          << "korvelta://course" << "Урок 1. Закон Ома";
    QTest::newRow("plain page is served by the viewer")
        << "a.htm" << QByteArray("<html><title>Plain</title></html>") << "korvelta://course" << "Plain";
    QTest::newRow("page named .HTML") << "B.HTML" << QByteArray("<html><title>Upper</title></html>")
                                      << "korvelta://course" << "Upper";
    QTest::newRow("IE archive with http locations stays with WebEngine")
        << "ie.mht" << fixture("ie-http-locations.mht") << "file://" << "IE page";
    QTest::newRow("damaged archive goes to WebEngine as it is") << "bad.mht" << QByteArray("not a web archive")
                                                                << "file://" << "";
    QTest::newRow("a text file stays a file") << "a.txt" << QByteArray("text") << "file://" << "";
}

void TestMhtPage::archiveLoader()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, origin);
    QFETCH(QString, title);

    TestCourse course(false);
    course.writeFile(file, bytes);
    PageViewer viewer;
    viewer.setCourseFolder(course.path());
    viewer.resize(800, 600);
    viewer.show();
    QSignalSpy loaded(viewer.view(), &QWebEngineView::loadFinished);
    viewer.Navigate(course.path() + QLatin1Char('\\') + file);
    QVERIFY(loaded.wait(20000));
    const QUrl url = viewer.view()->url();
    QCOMPARE(url.scheme() + QStringLiteral("://") + url.host(), origin);
    if (!title.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(viewer.view()->title(), title, 10000);
}

void TestMhtPage::pageWithoutDeclaredCharset_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString page = QStringLiteral("<html><head><title>Урок 3. Последовательное соединение</title></head>"
                                        "<body><p>Сила тока во всех проводниках одинакова.</p></body></html>");
    QTest::newRow("UTF-8") << page.toUtf8();
    QTest::newRow("windows-1251") << QStringEncoder("windows-1251").encode(page).operator QByteArray();
}

void TestMhtPage::pageWithoutDeclaredCharset()
{
    QFETCH(QByteArray, bytes);

    TestCourse course(false);
    course.writeFile(QStringLiteral("uroki/urok3.htm"), bytes);
    PageViewer viewer;
    viewer.setCourseFolder(course.path());
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(loadPage(viewer, course.path() + QStringLiteral("\\uroki\\urok3.htm")));
    QCOMPARE(pageScriptValue(viewer.view(), QStringLiteral("document.title")).toString(),
             QStringLiteral("Урок 3. Последовательное соединение"));
}

void TestMhtPage::pictureInOtherLetterCase()
{
    TestCourse course(false);
    QFile picture(QStringLiteral(KORVELTA_DEMO_COURSE "/uroki/urok1_ris1.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    const QByteArray png = picture.readAll();
    course.writeFile(QStringLiteral("uroki/urok1_ris1.png"), png);
    course.writeFile(QStringLiteral("uroki/urok1.htm"),
                     "<html><body><img id=\"ris\" src=\"Kartinki\\..\\URok1_Ris1.PNG\"></body></html>");
    PageViewer viewer;
    viewer.setCourseFolder(course.path());
    viewer.resize(800, 600);
    viewer.show();
    QVERIFY(loadPage(viewer, course.path() + QStringLiteral("\\Uroki\\urok1.htm")));
    const QImage expected = QImage::fromData(png);
    const QString script = QStringLiteral("(function(){var i=document.getElementById('ris');"
                                          "return i && i.complete ? i.naturalWidth : -1;})()");
    QTRY_COMPARE_WITH_TIMEOUT(pageScriptValue(viewer.view(), script).toInt(), expected.width(), 10000);
}

KORVELTA_WIDGET_TEST_MAIN(TestMhtPage)

#include "tst_mhtpage.moc"
