/*
 * Tests the reader and writer for indented topic files. parse turns bytes into level-and-text
 * nodes plus an optional error, and serialize turns nodes back into bytes. read and write move
 * those bytes through a file in a TestCourse folder. Table rows compare nodes through shape, and
 * cp1251 builds windows-1251 input and expected output. The last two tests check that a save that
 * fails, or is refused, leaves the old file in place and leaves no other file in the folder.
 */
#include "AppError.h"
#include "TestCourse.h"
#include "TopicTreeFile.h"

#include <QStringEncoder>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// "level:text" per node, joined by " | ", so a table row reads like the tree.
QString shape(const QVector<TopicNode> &nodes)
{
    QStringList out;
    for (const TopicNode &node : nodes)
        out << QStringLiteral("%1:%2").arg(node.level).arg(node.text);
    return out.join(QLatin1String(" | "));
}

// Builds windows-1251 bytes from text, used both as parser input and as the expected serializer
// output for Cyrillic topics.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace

class TestTopicTreeFile : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void serialize_data();
    void serialize();
    void roundTrip_data();
    void roundTrip();
    void missingFileMessage();
    void writeIntoMissingFolderFails();
    void failedWriteKeepsOldFile();
    void replaceRefusedAtTheLastMomentKeepsOldFile();
};

void TestTopicTreeFile::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty file") << QByteArray() << QString() << QString();
    QTest::newRow("roots and children, CR LF")
        << QByteArray("A\r\n\tA1\r\n\t\tA1a\r\n\tA2\r\nB\r\n") << "0:A | 1:A1 | 2:A1a | 1:A2 | 0:B" << QString();
    QTest::newRow("back up two levels") << QByteArray("A\n\tB\n\t\tC\nD\n") << "0:A | 1:B | 2:C | 0:D" << QString();
    // Each leading space or tab adds one level, so " \tD" is level 2, just like "\t C".
    QTest::newRow("spaces and tabs count one level each")
        << QByteArray("A\n B\n\t C\n \tD\n") << "0:A | 1:B | 2:C | 2:D" << QString();
    QTest::newRow("lone LF, lone CR and CR LF all end lines")
        << QByteArray("A\nB\rC\r\nD") << "0:A | 0:B | 0:C | 0:D" << QString();
    // Only the CR LF pair is merged into one line end, so LF followed by CR yields an empty root
    // between A and B.
    QTest::newRow("LF then CR is two line ends") << QByteArray("A\n\rB") << "0:A | 0: | 0:B" << QString();
    QTest::newRow("last line needs no line end") << QByteArray("A\r\n\tB") << "0:A | 1:B" << QString();
    // The explicit length of 11 keeps the embedded NUL and the bytes after it in the array. The
    // const char* constructor alone would stop at the NUL. Everything after the NUL, including C,
    // is dropped.
    QTest::newRow("NUL ends the text") << QByteArray("A\r\n\tB\0\r\nC\r\n", 11) << "0:A | 1:B" << QString();
    // A truly empty line drops to level 0, while a line of only whitespace keeps the depth of its
    // indent, as the next row shows.
    QTest::newRow("empty line is a root wherever it stands")
        << QByteArray("A\n\tB\n\n\tC\n") << "0:A | 1:B | 0: | 1:C" << QString();
    QTest::newRow("blank-only line is an empty node at its depth")
        << QByteArray("A\n\t\nB\n") << "0:A | 1: | 0:B" << QString();
    QTest::newRow("trailing spaces stay in the text") << QByteArray("A  \n") << "0:A  " << QString();
    // The first line's indent is ignored and it becomes level 0. Later lines are judged by their
    // own indent.
    QTest::newRow("indented first line is still a root")
        << QByteArray("\t\tA\n\tB\n") << "0:A | 1:B" << QString();
    QTest::newRow("one tab on every line: a root and its children")
        << QByteArray("\tA\n\tB\n\tC\n") << "0:A | 1:B | 1:C" << QString();
    // A level may rise by at most one over the node before it. A becomes level 0, so B at level 2
    // is a jump of two, and parsing stops with an error, keeping only the nodes read so far.
    QTest::newRow("two tabs on every line stop at the second")
        << QByteArray("\t\tA\n\t\tB\n\t\tC\n") << "0:A" << "Invalid level (2) for item \"B\"";
    QTest::newRow("a jump of two levels keeps the nodes before it")
        << QByteArray("A\n\tB\n\t\t\tDeep\nC\n") << "0:A | 1:B" << "Invalid level (3) for item \"Deep\"";
    QTest::newRow("windows-1251 text")
        << cp1251(QStringLiteral("Электрический ток\r\n\tУрок 1\r\n")) << "0:Электрический ток | 1:Урок 1"
        << QString();
    // The first three bytes are a UTF-8 byte-order mark. The parser drops them and decodes the
    // rest as UTF-8 instead of windows-1251.
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF\xE2\x98\x83 snow\r\n\t\xD0\xAF\r\n") << QString::fromUtf8("0:☃ snow | 1:Я")
        << QString();
}

void TestTopicTreeFile::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, nodes);
    QFETCH(QString, error);

    const TopicTreeFile::ReadResult result = TopicTreeFile::parse(bytes);
    QCOMPARE(shape(result.nodes), nodes);
    // value_or turns an absent error into an empty string, so rows that expect no error can use
    // QString().
    QCOMPARE(result.error.value_or(QString()), error);
}

void TestTopicTreeFile::serialize_data()
{
    QTest::addColumn<QVector<TopicNode>>("nodes");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty tree is an empty file") << QVector<TopicNode>() << QByteArray();
    QTest::newRow("tabs by level, CR LF after each")
        << QVector<TopicNode>{{0, "A"}, {1, "B"}, {2, "C"}, {0, "D"}} << QByteArray("A\r\n\tB\r\n\t\tC\r\nD\r\n");
    QTest::newRow("Cyrillic stays windows-1251")
        << QVector<TopicNode>{{0, QStringLiteral("Закон Ома")}} << cp1251(QStringLiteral("Закон Ома\r\n"));
    // One character that windows-1251 cannot hold switches the whole file, Cyrillic included, to
    // UTF-8 with a byte-order mark.
    QTest::newRow("a text windows-1251 cannot hold turns the file to UTF-8")
        << QVector<TopicNode>{{0, QStringLiteral("Ток")}, {1, QStringLiteral("Ω и ☃")}}
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ток\r\n\tΩ и ☃\r\n").toUtf8();
}

void TestTopicTreeFile::serialize()
{
    QFETCH(QVector<TopicNode>, nodes);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TopicTreeFile::serialize(nodes), bytes);
}

void TestTopicTreeFile::roundTrip_data()
{
    QTest::addColumn<QVector<TopicNode>>("written");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain texts come back unchanged")
        << QVector<TopicNode>{{0, QStringLiteral("Ток")}, {1, QStringLiteral("Урок 1")}, {1, "x"}, {0, "B"}}
        << "0:Ток | 1:Урок 1 | 1:x | 0:B";
    // Texts are written as they are, so a leading space is read back as one more level of indent
    // and the text loses that space.
    QTest::newRow("a root beginning with a space lands under the node before")
        << QVector<TopicNode>{{0, "A"}, {0, " B"}} << "0:A | 1:B";
    QTest::newRow("a line break inside a text comes back as two nodes")
        << QVector<TopicNode>{{0, "A\nB"}} << "0:A | 0:B";
    QTest::newRow("unencodable text survives") << QVector<TopicNode>{{0, QStringLiteral("Σ ☃")}, {1, "y"}}
                                               << QString::fromUtf8("0:Σ ☃ | 1:y");
}

void TestTopicTreeFile::roundTrip()
{
    QFETCH(QVector<TopicNode>, written);
    QFETCH(QString, readBack);

    // With false, log.log starts absent, as missingFileMessage relies on. write creates it here.
    TestCourse course(false);
    TopicTreeFile::write(course.filePath("log.log"), written);
    const TopicTreeFile::ReadResult result = TopicTreeFile::read(course.filePath("log.log"));
    QVERIFY(!result.error);
    QCOMPARE(shape(result.nodes), readBack);
}

void TestTopicTreeFile::missingFileMessage()
{
    TestCourse course(false);
    const QString path = course.filePath("log.log");
    // A missing file is reported by throwing AppError, not through ReadResult.error, which is used
    // for bad levels.
    try {
        TopicTreeFile::read(path);
        QFAIL("reading a missing file must fail");
    } catch (const AppError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)),
                 qPrintable(error.message()));
        // The message must be longer than the prefix, so some reason follows it.
        QVERIFY(error.message().size() > QStringLiteral("Cannot open file \"%1\". ").arg(path).size());
    }
}

void TestTopicTreeFile::writeIntoMissingFolderFails()
{
    TestCourse course(false);
    const QString path = course.filePath("no-such-folder/log.log");
    QVERIFY_THROWS_EXCEPTION(AppError, TopicTreeFile::write(path, {{0, "A"}}));
    // The same call is made a second time only to inspect the message text.
    try {
        TopicTreeFile::write(path, {{0, "A"}});
    } catch (const AppError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)));
    }
}

void TestTopicTreeFile::failedWriteKeepsOldFile()
{
    // A file-size limit makes the write run out of room, as on a full disk.
    TestCourse course(false);
    const QByteArray old("Old root\r\n\tOld child\r\n");
    course.writeFile("log.log", old);

    QVector<TopicNode> big;
    // About 16 bytes per line times 2000 lines gives over 30000 bytes, far past the 4096-byte
    // limit set below.
    for (int i = 0; i < 2000; ++i)
        big.append({0, QStringLiteral("Topic number %1").arg(i)});

    // If SIGXFSZ were not ignored, writing past RLIMIT_FSIZE would kill the test process. With it
    // ignored, the write fails and write reports the failure.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        TopicTreeFile::write(course.filePath("log.log"), big);
    } catch (const AppError &error) {
        failed = error.message().startsWith(QLatin1String("Cannot create file"));
    }
    // The limit is restored before any check, because a failing QVERIFY returns at once and would
    // leave the later tests under the 4096-byte limit.
    setrlimit(RLIMIT_FSIZE, &saved);

    QVERIFY(failed);
    QCOMPARE(course.readFile("log.log"), old);
    // Only log.log may remain; nothing the failed write produced may be left beside it.
    QCOMPARE(QDir(course.path()).entryList(QDir::Files), QStringList{"log.log"});
}

void TestTopicTreeFile::replaceRefusedAtTheLastMomentKeepsOldFile()
{
    // What a save does when another copy wrote the file while ours was being written.
    TestCourse course(false);
    const QByteArray old("Old root\r\n");
    course.writeFile("log.log", old);
    bool asked = false;
    // The callback is asked just before the new bytes replace the file. Returning false makes
    // writeBytes return false and keep the old content.
    QVERIFY(!TopicTreeFile::writeBytes(course.filePath("log.log"), "New root\r\n", [&] {
        asked = true;
        return false;
    }));
    QVERIFY(asked);
    QCOMPARE(course.readFile("log.log"), old);
    // Hidden is included so that a hidden leftover file would also be caught.
    QCOMPARE(QDir(course.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.log"});

    QVERIFY(TopicTreeFile::writeBytes(course.filePath("log.log"), "New root\r\n", [] { return true; }));
    QCOMPARE(course.readFile("log.log"), QByteArray("New root\r\n"));
}

QTEST_GUILESS_MAIN(TestTopicTreeFile)
#include "tst_topictreefile.moc"
