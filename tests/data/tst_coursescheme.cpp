#include "CoursePage.h"
#include "CourseSchemeHandler.h"
#include "TemptingCourse.h"
#include "TestCourse.h"

#include <QtTest>

// The page viewer serves every course page from korvelta://course/<path in
// the course folder>: an address must lead back to the file it was made for,
// whatever its name, a web archive's parts must be found under the
// archive's own path, and a page must reach WebEngine with the character set
// it would have had as a file: page. No address may lead a page out of its
// course folder or to the program's own files in it; nor may the view go to
// anything but the course's pages.
class TestCourseScheme final : public QObject
{
    Q_OBJECT

private slots:
    void addressLeadsBackToTheFile_data();
    void addressLeadsBackToTheFile();
    void resolve_data();
    void resolve();
    void contentType_data();
    void contentType();
    void navigation_data();
    void navigation();
};

void TestCourseScheme::addressLeadsBackToTheFile_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "uroki/urok1.htm";
    QTest::newRow("Cyrillic and spaces") << "уроки/Урок 1. Закон Ома.htm";
    QTest::newRow("characters with a meaning in addresses") << "uroki/a#b?c%20d&e=f;g.htm";
    QTest::newRow("quotes and brackets") << "uroki/'урок' \"2\" (3) [4].htm";
    QTest::newRow("a backslash in a Linux name") << "uroki/a\\b.htm";
}

void TestCourseScheme::addressLeadsBackToTheFile()
{
    QFETCH(QString, name);

    TestCourse course(false);
    course.writeFile(name, "<html></html>");
    const QString path = course.filePath(name);
    const CourseFileAccess access(course.path());
    const QUrl url = CourseSchemeHandler::fileUrl(access.addressOf(path));

    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("korvelta"));
    QCOMPARE(url.host(), QStringLiteral("course"));
    // Written into archive pages' HTML: no quote may end an attribute there.
    const QByteArray encoded = url.toEncoded();
    QVERIFY2(!encoded.contains('\'') && !encoded.contains('"') && !encoded.contains(' '), encoded.constData());
    QCOMPARE(url.path(QUrl::FullyDecoded), QLatin1Char('/') + name);
    const CourseFileAccess::File file = CourseSchemeHandler(access).resolve(url);
    QCOMPARE(file.path, QFileInfo(path).canonicalFilePath());
    QCOMPARE(file.key, QString());
}

void TestCourseScheme::resolve_data()
{
    // After korvelta://course, or a whole address; @C@ is the course folder,
    // @O@ the folder beside it and @N@ that folder's name.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("file"); // relative to the course folder; empty: nothing is served
    QTest::addColumn<QString>("key");

    QTest::newRow("a page") << "/uroki/urok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a page's picture") << "/uroki/ris1.png" << "uroki/ris1.png" << "";
    QTest::newRow("other letter case, as Windows pages write it") << "/Uroki/RIS1.PNG" << "uroki/ris1.png" << "";
    QTest::newRow("doubled slashes") << "//uroki//urok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("an archive") << "/uroki/urok2.mht" << "uroki/urok2.mht" << "";
    QTest::newRow("an archive's part") << "/uroki/urok2.mht/C:/Doc/urok2.files/image001.png" << "uroki/urok2.mht"
                                       << "/C:/Doc/urok2.files/image001.png";
    QTest::newRow("an archive's part, archive in other letter case")
        << "/URoki/Urok2.MHT/cid/part1" << "uroki/urok2.mht" << "/cid/part1";
    QTest::newRow("a part's key keeps its doubled slashes")
        << "/uroki/urok2.mht/http/host//a.png" << "uroki/urok2.mht" << "/http/host//a.png";
    QTest::newRow("a part's key that steps up stays among the archive's parts")
        << "/uroki/urok2.mht/../../db1.sqlite" << "uroki/urok2.mht" << "/../../db1.sqlite";
    QTest::newRow("a folder named like an archive is a folder")
        << "/uroki/papka.mht/urok5.htm" << "uroki/papka.mht/urok5.htm" << "";
    QTest::newRow("a Windows path in one name") << "/uroki%5Curok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a Windows path in one name, other letter case") << "/URoki%5CURok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a folder") << "/uroki" << "" << "";
    QTest::newRow("a missing file") << "/uroki/urok9.htm" << "" << "";
    QTest::newRow("a missing folder") << "/kartinki/ris1.png" << "" << "";
    QTest::newRow("parts of a file that is no archive") << "/uroki/urok1.htm/ris1.png" << "" << "";

    // Out of the folder.
    QTest::newRow("an absolute path outside") << "@O@/secret.txt" << "" << "";
    QTest::newRow("/etc/passwd") << "/etc/passwd" << "" << "";
    QTest::newRow("the course folder's absolute path") << "@C@/uroki/urok1.htm" << "" << "";
    QTest::newRow("steps up") << "/uroki/../../@N@/secret.txt" << "" << "";
    QTest::newRow("steps up written %2e%2e") << "/uroki/%2e%2e/%2e%2e/@N@/secret.txt" << "" << "";
    QTest::newRow("steps up with encoded slashes") << "/uroki/..%2F..%2F@N@%2Fsecret.txt" << "" << "";
    QTest::newRow("steps up with backslashes") << "/uroki/..%5C..%5C@N@%5Csecret.txt" << "" << "";
    QTest::newRow("steps up with backslashes after a name") << "/uroki%5C..%5C..%5C@N@%5Csecret.txt" << "" << "";
    QTest::newRow("a step in place") << "/uroki/./urok1.htm" << "" << "";
    QTest::newRow("a NUL in a name") << "/uroki/urok1.htm%00.png" << "" << "";
    QTest::newRow("another host") << "korvelta://elsewhere/uroki/urok1.htm" << "" << "";
    QTest::newRow("another scheme") << "file:///uroki/urok1.htm" << "" << "";

    // Symbolic links.
    QTest::newRow("a link to a file outside") << "/uroki/out-file.htm" << "" << "";
    QTest::newRow("a link to a folder outside") << "/uroki/out-dir/secret.txt" << "" << "";
    QTest::newRow("a link to the root") << "/uroki/root/etc/passwd" << "" << "";
    QTest::newRow("a link to a file inside") << "/uroki/in-file.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a link to a folder inside") << "/uroki/in-dir/urok1/1.htm" << "testy/urok1/1.htm" << "";
    QTest::newRow("a link to the course folder") << "/uroki/up/uroki/urok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a link to an answer key") << "/uroki/key.txt" << "" << "";
    QTest::newRow("a link to a hidden file") << "/uroki/hidden-target.htm" << "" << "";
    QTest::newRow("a link to itself") << "/uroki/loop" << "" << "";
    QTest::newRow("a pipe") << "/uroki/pipe.htm" << "" << "";

    // The program's own files, and hidden ones.
    QTest::newRow("the database") << "/db1.sqlite" << "" << "";
    QTest::newRow("the database in other letter case") << "/DB1.SQLite" << "" << "";
    QTest::newRow("the database's write-ahead log") << "/db1.sqlite-wal" << "" << "";
    QTest::newRow("the database's shared memory") << "/db1.sqlite-shm" << "" << "";
    QTest::newRow("the database's journal") << "/db1.sqlite-journal" << "" << "";
    QTest::newRow("the database being written by the import") << "/db1.sqlite.Ab12Cd.part" << "" << "";
    QTest::newRow("the Windows program's database") << "/db1.mdb" << "" << "";
    QTest::newRow("the server's connection") << "/db1.connection" << "" << "";
    QTest::newRow("the topic tree") << "/log.log" << "" << "";
    QTest::newRow("the topic tree's backup") << "/log.log.bak" << "" << "";
    QTest::newRow("an answer key") << "/testy/urok1/otwet.txt" << "" << "";
    QTest::newRow("an answer key saved on Windows") << "/testy/urok2/OTWET.TXT" << "" << "";
    QTest::newRow("an answer key asked for in other letter case") << "/Testy/Urok1/Otwet.TXT" << "" << "";
    QTest::newRow("a hidden file") << "/uroki/.skryt.htm" << "" << "";
    QTest::newRow("a file in a hidden folder") << "/.hidden/page.htm" << "" << "";
}

void TestCourseScheme::resolve()
{
    QFETCH(QString, address);
    QFETCH(QString, file);
    QFETCH(QString, key);

    TemptingCourse course;
    address.replace(QLatin1String("@C@"), course.path())
        .replace(QLatin1String("@N@"), QFileInfo(course.outside()).fileName())
        .replace(QLatin1String("@O@"), course.outside());
    // Written as a page would send it: the table's escapes stay escapes.
    const QUrl url = QUrl::fromEncoded(
        (address.contains(QLatin1String("://")) ? QByteArray() : QByteArrayLiteral("korvelta://course")) + address.toUtf8());
    QVERIFY(url.isValid());
    const CourseFileAccess::File found = CourseSchemeHandler(CourseFileAccess(course.path())).resolve(url);
    QCOMPARE(found.path, file.isEmpty() ? QString() : course.realPath(file));
    QCOMPARE(found.key, key);
    // What is refused is answered exactly as what is missing.
    if (file.isEmpty())
        QVERIFY(found.address.isEmpty() && found.key.isEmpty());
}

void TestCourseScheme::contentType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("type");

    const QByteArray title = QStringLiteral("<title>Урок 1</title>").toUtf8();
    const QByteArray cp1251 = "<html><head><title>\xD3\xF0\xEE\xEA 1</title></head><body>\xD2\xEE\xEA</body></html>";
    QTest::newRow("UTF-8 page without a declared set") << "a.htm" << "<html><head>" + title + "</head></html>"
                                                       << QByteArray("text/html; charset=utf-8");
    QTest::newRow("upper-case suffix") << "A.HTML" << "<html><head>" + title + "</head></html>"
                                       << QByteArray("text/html; charset=utf-8");
    QTest::newRow("UTF-8 page with its meta tag")
        << "a.htm" << "<html><head><meta charset=\"utf-8\">" + title + "</head></html>" << QByteArray("text/html");
    QTest::newRow("meta tag naming windows-1251 is obeyed")
        << "a.htm" << "<html><head><META http-equiv=Content-Type content=\"text/html; CHARSET=windows-1251\">" + title
               + "</head></html>"
        << QByteArray("text/html");
    QTest::newRow("XML declaration") << "a.htm" << "<?xml version=\"1.0\" encoding=\"koi8-r\"?><html>" + title
                                     << QByteArray("text/html");
    QTest::newRow("byte-order mark") << "a.htm" << "\xEF\xBB\xBF<html>" + title << QByteArray("text/html");
    QTest::newRow("a charset word only in the body does not count")
        << "a.htm" << "<html><head>" + title + "</head><body>charset</body></html>"
        << QByteArray("text/html; charset=utf-8");
    QTest::newRow("windows-1251 left to WebEngine's guess") << "a.htm" << cp1251 << QByteArray("text/html");
    QTest::newRow("ASCII only") << "a.htm" << QByteArray("<html><title>Lesson</title></html>")
                                << QByteArray("text/html");
    QTest::newRow("a picture") << "ris.png" << QByteArray("\x89PNG\r\n\x1a\n") << QByteArray("image/png");
    QTest::newRow("a style sheet") << "style.css" << QByteArray("body{}") << QByteArray("text/css");
}

void TestCourseScheme::contentType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, type);

    TestCourse course(false);
    course.writeFile(name, bytes);
    const QString path = course.filePath(name);
    QCOMPARE(CourseSchemeHandler::contentType(path, CourseSchemeHandler::isPage(path) ? bytes : QByteArray()), type);
}

void TestCourseScheme::navigation_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("type");       // QWebEnginePage::NavigationType
    QTest::addColumn<bool>("courseFile"); // a file: address the course allows
    QTest::addColumn<bool>("userInput");
    QTest::addColumn<int>("navigation"); // CoursePage::Navigation

    const int link = QWebEnginePage::NavigationTypeLinkClicked;
    const int other = QWebEnginePage::NavigationTypeOther;
    const int show = int(CoursePage::Navigation::Show);
    const int browser = int(CoursePage::Navigation::OpenInBrowser);
    const int refuse = int(CoursePage::Navigation::Refuse);
    const QUrl coursePage(QStringLiteral("korvelta://course/uroki/urok1.htm"));
    const QUrl web(QStringLiteral("http://example.invalid/"));

    QTest::newRow("a course page") << coursePage << link << false << false << show;
    QTest::newRow("a course page a script asks for") << coursePage << other << false << false << show;
    QTest::newRow("another host of the course scheme")
        << QUrl(QStringLiteral("korvelta://elsewhere/uroki/urok1.htm")) << link << false << true << refuse;
    QTest::newRow("a file of the course") << QUrl(QStringLiteral("file:///kurs/a.txt")) << other << true << false << show;
    QTest::newRow("any other file") << QUrl(QStringLiteral("file:///etc/passwd")) << link << false << true << refuse;
    QTest::newRow("a clicked web link") << web << link << false << true << browser;
    QTest::newRow("a clicked secure web link") << QUrl(QStringLiteral("https://example.invalid/")) << link << false
                                               << true << browser;
    QTest::newRow("a clicked mail link") << QUrl(QStringLiteral("mailto:teacher@example.invalid")) << link << false
                                         << true << browser;
    QTest::newRow("a web link a script follows, no click") << web << link << false << false << refuse;
    QTest::newRow("a web address a script goes to") << web << other << false << true << refuse;
    QTest::newRow("a form sent to the web") << web << int(QWebEnginePage::NavigationTypeFormSubmitted) << false
                                            << true << refuse;
    QTest::newRow("a redirect to the web") << web << int(QWebEnginePage::NavigationTypeRedirect) << false << true
                                           << refuse;
    QTest::newRow("a clicked link to another program's scheme") << QUrl(QStringLiteral("steam://run/1")) << link
                                                                << false << true << refuse;
    QTest::newRow("a clicked data address") << QUrl(QStringLiteral("data:text/html,x")) << link << false << true
                                            << refuse;
    QTest::newRow("a clicked ftp link") << QUrl(QStringLiteral("ftp://example.invalid/")) << link << false << true
                                        << refuse;
}

void TestCourseScheme::navigation()
{
    QFETCH(QUrl, url);
    QFETCH(int, type);
    QFETCH(bool, courseFile);
    QFETCH(bool, userInput);
    QFETCH(int, navigation);
    QCOMPARE(int(CoursePage::navigation(url, QWebEnginePage::NavigationType(type), courseFile, userInput)),
             navigation);
}

QTEST_GUILESS_MAIN(TestCourseScheme)
#include "tst_coursescheme.moc"
