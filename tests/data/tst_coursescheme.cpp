#include "CourseSchemeHandler.h"
#include "TestCourse.h"

#include <QtTest>

// The page viewer serves every course page from korvelta://course/<path>:
// an address must lead back to the file it was made for, whatever its name,
// a web archive's parts must be found under the archive's own path, and a
// page must reach WebEngine with the character set it would have had as a
// file: page.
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
    const QUrl url = CourseSchemeHandler::fileUrl(path);

    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("korvelta"));
    QCOMPARE(url.host(), QStringLiteral("course"));
    // Written into archive pages' HTML: no quote may end an attribute there.
    const QByteArray encoded = url.toEncoded();
    QVERIFY2(!encoded.contains('\'') && !encoded.contains('"') && !encoded.contains(' '), encoded.constData());
    const CourseSchemeHandler::Request request = CourseSchemeHandler::resolve(url);
    QCOMPARE(request.file, path);
    QCOMPARE(request.key, QString());
}

void TestCourseScheme::resolve_data()
{
    QTest::addColumn<QString>("address"); // after korvelta://course<course folder>
    QTest::addColumn<QString>("file");    // relative to the course folder; empty: nothing found
    QTest::addColumn<QString>("key");

    QTest::newRow("a page") << "/uroki/urok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("a page's picture") << "/uroki/ris1.png" << "uroki/ris1.png" << "";
    QTest::newRow("other letter case, as Windows pages write it")
        << "/Uroki/RIS1.PNG" << "uroki/ris1.png" << "";
    QTest::newRow("doubled slashes") << "//uroki//urok1.htm" << "uroki/urok1.htm" << "";
    QTest::newRow("an archive") << "/uroki/urok2.mht" << "uroki/urok2.mht" << "";
    QTest::newRow("an archive's part") << "/uroki/urok2.mht/C:/Doc/urok2.files/image001.png"
                                       << "uroki/urok2.mht" << "/C:/Doc/urok2.files/image001.png";
    QTest::newRow("an archive's part, archive in other letter case")
        << "/URoki/Urok2.MHT/cid/part1" << "uroki/urok2.mht" << "/cid/part1";
    QTest::newRow("a part's key keeps its doubled slashes")
        << "/uroki/urok2.mht/http/host//a.png" << "uroki/urok2.mht" << "/http/host//a.png";
    QTest::newRow("a folder named like an archive is a folder")
        << "/uroki/papka.mht/urok5.htm" << "uroki/papka.mht/urok5.htm" << "";
    QTest::newRow("a folder") << "/uroki" << "" << "";
    QTest::newRow("a missing file") << "/uroki/urok9.htm" << "" << "";
    QTest::newRow("a missing folder") << "/kartinki/ris1.png" << "" << "";
    QTest::newRow("parts of a file that is no archive") << "/uroki/urok1.htm/ris1.png" << "" << "";
}

void TestCourseScheme::resolve()
{
    QFETCH(QString, address);
    QFETCH(QString, file);
    QFETCH(QString, key);

    TestCourse course(false);
    for (const char *name : {"uroki/urok1.htm", "uroki/ris1.png", "uroki/urok2.mht", "uroki/papka.mht/urok5.htm"})
        course.writeFile(QString::fromLatin1(name), "x");

    const QUrl url = QUrl::fromEncoded(
        "korvelta://course" + QUrl::toPercentEncoding(course.path(), "/") + QUrl::toPercentEncoding(address, "/"));
    const CourseSchemeHandler::Request request = CourseSchemeHandler::resolve(url);
    QCOMPARE(request.file, file.isEmpty() ? QString() : course.filePath(file));
    QCOMPARE(request.key, key);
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

QTEST_GUILESS_MAIN(TestCourseScheme)
#include "tst_coursescheme.moc"
