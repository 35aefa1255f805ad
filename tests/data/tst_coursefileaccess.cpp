#include "CourseFileAccess.h"
#include "FixtureFile.h"
#include "TemptingCourse.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// A course folder is untrusted input: its pages may be given regular files
// inside it only, never the program's own files nor hidden ones, and what is
// checked must be what is read, even when the folder changes in between.
// (What addresses name is tried in tst_coursescheme.)
class TestCourseFileAccess final : public QObject
{
    Q_OBJECT

private slots:
    void isPrivateName_data();
    void isPrivateName();
    void addressOf_data();
    void addressOf();
    void allows_data();
    void allows();
    void openChecksWhatItOpened_data();
    void openChecksWhatItOpened();
    void missingFolderGivesNothing();
};

void TestCourseFileAccess::isPrivateName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");

    QTest::newRow("the database") << "db1.sqlite" << true;
    QTest::newRow("the database in other letter case") << "DB1.SQLite" << true;
    QTest::newRow("the database's write-ahead log") << "db1.sqlite-wal" << true;
    QTest::newRow("the database's shared memory") << "db1.sqlite-shm" << true;
    QTest::newRow("the database's journal") << "db1.sqlite-journal" << true;
    QTest::newRow("the database's super-journal") << "db1.sqlite-mj1A2B3C4D" << true;
    QTest::newRow("the database being written by the import") << "db1.sqlite.Xy12Ab.part" << true;
    QTest::newRow("the Windows program's database") << "db1.mdb" << true;
    QTest::newRow("the server's connection") << "db1.connection" << true;
    QTest::newRow("the topic tree") << "log.log" << true;
    QTest::newRow("the topic tree's backup") << "log.log.bak" << true;
    QTest::newRow("the topic tree being saved") << "log.log.Ab12Cd" << true;
    QTest::newRow("another copy's topic tree kept beside it") << "log.log.2026-03-01-101500-2" << true;
    QTest::newRow("an answer key") << "otwet.txt" << true;
    QTest::newRow("an answer key from Windows") << "OTWET.TXT" << true;
    QTest::newRow("a lesson page") << "urok1.htm" << false;
    QTest::newRow("a name that only begins like the tree") << "log.logo.htm" << false;
    QTest::newRow("a name that ends like the tree") << "blog.log" << false;
    QTest::newRow("a name that holds an answer key's") << "moi-otwet.txt" << false;
    QTest::newRow("the database's name cut short") << "db1.sqlit" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCourseFileAccess::isPrivateName()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    QCOMPARE(CourseFileAccess::isPrivateName(name), refused);
}

void TestCourseFileAccess::addressOf_data()
{
    QTest::addColumn<QString>("folder"); // how the course folder is handed in: "as is", "through a link"
    QTest::addColumn<QString>("path"); // @C@ the folder as handed in, @R@ its real path, @O@ the folder beside it
                                       // (named @N@)
    QTest::addColumn<QString>("address"); // "<null>": the file lies outside

    QTest::newRow("a file under the folder") << "as is" << "@C@/uroki/urok1.htm" << "/uroki/urok1.htm";
    QTest::newRow("doubled and trailing separators") << "as is" << "@C@//uroki//urok1.htm" << "/uroki/urok1.htm";
    QTest::newRow("a missing file under the folder") << "as is" << "@C@/uroki/net.htm" << "/uroki/net.htm";
    QTest::newRow("a file under the folder handed in through a link")
        << "through a link" << "@C@/uroki/urok1.htm" << "/uroki/urok1.htm";
    QTest::newRow("a file under the real folder, handed in through a link")
        << "through a link" << "@R@/uroki/urok1.htm" << "/uroki/urok1.htm";
    QTest::newRow("a link to a file inside keeps its own name")
        << "as is" << "@C@/uroki/in-file.htm" << "/uroki/in-file.htm";
    QTest::newRow("steps up and back into the folder") << "as is" << "@C@/uroki/../testy/urok1/1.htm"
                                                       << "/testy/urok1/1.htm";
    QTest::newRow("a file beside the folder") << "as is" << "@O@/secret.txt" << "<null>";
    QTest::newRow("steps up out of the folder") << "as is" << "@C@/uroki/../../@N@/secret.txt" << "<null>";
    QTest::newRow("a link to a file outside lies outside") << "as is" << "@C@/uroki/out-file.htm" << "<null>";
    QTest::newRow("a file in a linked folder outside lies outside")
        << "as is" << "@C@/uroki/out-dir/secret.txt" << "<null>";
    QTest::newRow("a name that begins like the folder's") << "as is" << "@C@x/uroki/urok1.htm" << "<null>";
    QTest::newRow("the folder itself") << "as is" << "@C@" << "<null>";
    QTest::newRow("a NUL in a name") << "as is" << "@C@/uroki/urok1.htm" + QString(QChar(0)) + ".png" << "<null>";
}

void TestCourseFileAccess::addressOf()
{
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(QString, address);

    TemptingCourse course;
    QTemporaryDir links;
    QString handed = course.path();
    if (folder == QLatin1String("through a link")) {
        handed = links.filePath(QStringLiteral("kurs"));
        QVERIFY(QFile::link(course.path(), handed));
    }
    const CourseFileAccess access(handed);
    // Both temporary folders stand in the same folder.
    QCOMPARE(QFileInfo(course.outside()).path(), QFileInfo(course.path()).path());
    path.replace(QLatin1String("@C@"), handed)
        .replace(QLatin1String("@R@"), QFileInfo(course.path()).canonicalFilePath())
        .replace(QLatin1String("@N@"), QFileInfo(course.outside()).fileName())
        .replace(QLatin1String("@O@"), course.outside());

    const QString got = access.addressOf(path);
    QCOMPARE(got.isNull() ? QStringLiteral("<null>") : got, address);
}

void TestCourseFileAccess::allows_data()
{
    QTest::addColumn<QString>("path"); // in the course, or @O@ the folder beside
    QTest::addColumn<bool>("allowed");

    QTest::newRow("a lesson page") << "uroki/urok1.htm" << true;
    QTest::newRow("a picture") << "uroki/ris1.png" << true;
    QTest::newRow("a link to a page inside") << "uroki/in-file.htm" << true;
    QTest::newRow("a page through a linked folder inside") << "uroki/in-dir/urok1/1.htm" << true;
    QTest::newRow("a page through a link to the course folder") << "uroki/up/uroki/urok1.htm" << true;
    QTest::newRow("a file beside the folder") << "@O@/secret.txt" << false;
    QTest::newRow("a link to a file outside") << "uroki/out-file.htm" << false;
    QTest::newRow("a file in a linked folder outside") << "uroki/out-dir/secret.txt" << false;
    QTest::newRow("a file through a link to the root") << "uroki/root/etc/passwd" << false;
    QTest::newRow("the database") << "db1.sqlite" << false;
    QTest::newRow("a link to an answer key") << "uroki/key.txt" << false;
    QTest::newRow("an answer key from Windows") << "testy/urok2/OTWET.TXT" << false;
    QTest::newRow("a hidden file") << "uroki/.skryt.htm" << false;
    QTest::newRow("a file in a hidden folder") << ".hidden/page.htm" << false;
    QTest::newRow("a link to a hidden file") << "uroki/hidden-target.htm" << false;
    QTest::newRow("a pipe") << "uroki/pipe.htm" << false;
    QTest::newRow("a link to itself") << "uroki/loop" << false;
    QTest::newRow("a folder") << "uroki" << false;
    QTest::newRow("a missing file") << "uroki/net.htm" << false;
    // The system reads a name up to its NUL: the link's target, the answer key.
    QTest::newRow("a NUL after a link to an answer key") << QString("uroki/key.txt" + QString(QChar(0))) << false;
}

void TestCourseFileAccess::allows()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);

    TemptingCourse course;
    const CourseFileAccess access(course.path());
    const QString file = path.startsWith(QLatin1String("@O@")) ? path.replace(QLatin1String("@O@"), course.outside())
                                                                : course.filePath(path);
    QCOMPARE(access.allows(file), allowed);
}

void TestCourseFileAccess::openChecksWhatItOpened_data()
{
    QTest::addColumn<QString>("change"); // what takes the resolved file's place before it is opened
    QTest::addColumn<bool>("opens");

    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("a link to a file outside") << "link out" << false;
    QTest::newRow("a link to the database") << "link to database" << false;
    QTest::newRow("its folder, by a link to a folder outside") << "folder out" << false;
    QTest::newRow("a pipe, which must not hold the reader") << "pipe" << false;
}

void TestCourseFileAccess::openChecksWhatItOpened()
{
    QFETCH(QString, change);
    QFETCH(bool, opens);

    TemptingCourse course;
    FixtureFile::write(QDir(course.outside()).filePath(QStringLiteral("uroki/urok1.htm")), TemptingCourse::Secret);
    const CourseFileAccess access(course.path());
    const CourseFileAccess::File file = access.resolve(QStringLiteral("/uroki/urok1.htm"));
    QCOMPARE(file.path, course.realPath(QStringLiteral("uroki/urok1.htm")));
    const QByteArray lesson = FixtureFile::read(file.path);

    const QByteArray path = QFile::encodeName(file.path);
    if (change == QLatin1String("link out")) {
        QVERIFY(QFile::remove(file.path));
        QVERIFY(QFile::link(QDir(course.outside()).filePath(QStringLiteral("secret.txt")), file.path));
    } else if (change == QLatin1String("link to database")) {
        QVERIFY(QFile::remove(file.path));
        QVERIFY(QFile::link(course.filePath(QStringLiteral("db1.sqlite")), file.path));
    } else if (change == QLatin1String("folder out")) {
        QVERIFY(QDir(course.filePath(QStringLiteral("uroki"))).removeRecursively());
        QVERIFY(QFile::link(course.outside() + QStringLiteral("/uroki"), course.filePath(QStringLiteral("uroki"))));
    } else if (change == QLatin1String("pipe")) {
        QVERIFY(QFile::remove(file.path));
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    }

    const std::unique_ptr<QFile> opened = access.open(file.path);
    QCOMPARE(opened != nullptr, opens);
    if (opened)
        QCOMPARE(opened->readAll(), lesson);
}

void TestCourseFileAccess::missingFolderGivesNothing()
{
    QTemporaryDir dir;
    const CourseFileAccess access(dir.filePath(QStringLiteral("net")));
    QVERIFY(access.folder().isEmpty());
    QCOMPARE(access.resolve(QStringLiteral("/uroki/urok1.htm")).path, QString());
    QVERIFY(access.addressOf(dir.filePath(QStringLiteral("net/uroki/urok1.htm"))).isNull());
    // An empty folder is no folder: the current one is not taken instead.
    TemptingCourse course;
    QVERIFY(CourseFileAccess(QString()).addressOf(course.filePath(QStringLiteral("uroki/urok1.htm"))).isNull());
}

QTEST_GUILESS_MAIN(TestCourseFileAccess)
#include "tst_coursefileaccess.moc"
