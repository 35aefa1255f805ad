#include "AppError.h"
#include "Course.h"
#include "CourseDatabase.h"
#include "TableCursor.h"
#include "TestCourse.h"
#include "TopicTreeText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Course::TreeSave)

// The course folder without a window: its files, the steps that open its
// database, and the tree file kept with its backup.
class TestCourseFolder : public QObject
{
    Q_OBJECT

private slots:
    void openingStepsEachReportTheirOwnFailure_data();
    void openingStepsEachReportTheirOwnFailure();
    void treeReadWholeIsWrittenWithoutBackup();
    void treeReadUpToABadLineIsKeptInABackupOnce();
    void treeReadUpToABadLineAndLeftAloneStaysWhole();
    void savingBesideAnotherCopy_data();
    void savingBesideAnotherCopy();
    void secondClashKeepsTheFirstCopyBeside();
};

void TestCourseFolder::openingStepsEachReportTheirOwnFailure_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QByteArray>("connectionFile"); // written as db1.connection when not empty
    QTest::addColumn<QString>("steps"); // each step run: ok or error

    // The import of db1.mdb, the connection, then each table.
    QTest::newRow("database present: every step opens") << true << QByteArray() << "ok ok ok ok ok";
    // Each table fails on its own after the connection: the program goes on with what opened.
    QTest::newRow("no database: the connection and each table fail")
        << false << QByteArray() << "ok error error error error";
    // A course on a server imports nothing.
    QTest::newRow("an empty server file names no server")
        << false << QByteArray("# nothing\n") << "error error error error";
}

void TestCourseFolder::openingStepsEachReportTheirOwnFailure()
{
    QFETCH(bool, withDatabase);
    QFETCH(QByteArray, connectionFile);
    QFETCH(QString, steps);

    TestCourse folder(withDatabase);
    if (!connectionFile.isEmpty())
        folder.writeFile("db1.connection", connectionFile);
    const Course course(folder.path());
    QCOMPARE(course.isOnServer(), !connectionFile.isEmpty());

    TableCursor lessons("Turok", "urok", CourseDatabase::lessonColumns());
    TableCursor journal("Tjurnal", "jurnal", CourseDatabase::journalColumns());
    TableCursor passwords("Tpas", "pas", CourseDatabase::passwordColumns());
    QStringList run;
    QStringList notices;
    course.openDatabase(
        "course-test", {&lessons, &journal, &passwords},
        [&](const std::function<void()> &step) {
            try {
                step();
                run << "ok";
            } catch (const AppError &) {
                run << "error";
            }
        },
        [&](const QString &notice) { notices << notice; });
    QCOMPARE(run.join(' '), steps);
    QCOMPARE(notices, QStringList());
    QCOMPARE(lessons.isActive(), !steps.contains("error"));
    lessons.close();
    journal.close();
    passwords.close();
    QSqlDatabase::removeDatabase("course-test");
}

void TestCourseFolder::treeReadWholeIsWrittenWithoutBackup()
{
    TestCourse folder(false);
    folder.writeFile("log.log", "A\r\n\tB\r\n");
    Course course(folder.path());
    QCOMPARE(course.topicTreePath(), folder.filePath("log.log"));
    QCOMPARE(course.readTopicTree().nodes.size(), 2);
    QStringList notices;
    course.noteTopicTreeChanged();
    course.saveTopicTree({{0, "A"}, {0, "C"}}, [&](const QString &notice) { notices << notice; });
    QCOMPARE(folder.readFile("log.log"), QByteArray("A\r\nC\r\n"));
    QVERIFY(!QFile::exists(course.topicTreePath() + ".bak"));
    QCOMPARE(notices, QStringList());
}

void TestCourseFolder::treeReadUpToABadLineIsKeptInABackupOnce()
{
    TestCourse folder(false);
    const QByteArray original("A\r\n\t\t\tDeep\r\nB\r\n");
    folder.writeFile("log.log", original);
    folder.writeFile("log.log.bak", "an older backup");
    Course course(folder.path());
    const TopicTreeFile::ReadResult tree = course.readTopicTree();
    QVERIFY(tree.error);
    QStringList notices;
    const auto notify = [&](const QString &notice) { notices << notice; };

    course.noteTopicTreeChanged();
    QCOMPARE(course.saveTopicTree({{0, "A"}, {0, "N"}}, notify), Course::TreeSave::Written);
    QCOMPARE(folder.readFile("log.log"), QByteArray("A\r\nN\r\n"));
    QCOMPARE(folder.readFile("log.log.bak"), original);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.at(0).contains(course.topicTreePath() + ".bak"));

    // The backup holds the unread rest once; a later save replaces only the tree.
    course.noteTopicTreeChanged();
    course.saveTopicTree({{0, "A"}, {0, "B"}}, notify);
    QCOMPARE(folder.readFile("log.log"), QByteArray("A\r\nB\r\n"));
    QCOMPARE(folder.readFile("log.log.bak"), original);
    QCOMPARE(notices.size(), 1);
}

void TestCourseFolder::treeReadUpToABadLineAndLeftAloneStaysWhole()
{
    TestCourse folder(false);
    const QByteArray original("A\r\n\t\t\tDeep\r\nB\r\n");
    folder.writeFile("log.log", original);
    Course course(folder.path());
    const TopicTreeFile::ReadResult tree = course.readTopicTree();
    QVERIFY(tree.error);
    QStringList notices;
    QCOMPARE(course.saveTopicTree(tree.nodes, [&](const QString &notice) { notices << notice; }),
             Course::TreeSave::Unchanged);
    QCOMPARE(folder.readFile("log.log"), original);
    QVERIFY(!QFile::exists(course.topicTreePath() + ".bak"));
    QCOMPARE(notices, QStringList());
}

namespace {

// The file as another copy left it: "as read" when no other copy wrote it.
const QByteArray AsRead;
const QByteArray Removed("<removed>");

QByteArray utf8WithMark(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace

void TestCourseFolder::savingBesideAnotherCopy_data()
{
    QTest::addColumn<QByteArray>("read");       // log.log when this copy started
    QTest::addColumn<bool>("edited");           // the editor added or removed topics
    QTest::addColumn<QString>("ours");          // this copy's tree at the close
    QTest::addColumn<QByteArray>("theirs");     // log.log as another copy left it meanwhile
    QTest::addColumn<Course::TreeSave>("outcome");
    QTest::addColumn<QByteArray>("file");       // log.log afterwards
    QTest::addColumn<QByteArray>("beside");     // the dated copy, when one is made

    const QByteArray ab("A\r\nB\r\n");
    QTest::newRow("nothing edited: the file is left to the copy that changed it")
        << ab << false << "A; B" << QByteArray("A\r\nB\r\nT\r\n") << Course::TreeSave::Unchanged
        << QByteArray("A\r\nB\r\nT\r\n") << QByteArray();
    QTest::newRow("a topic added and removed again: nothing to write")
        << ab << true << "A; B" << QByteArray("A\r\nT\r\n") << Course::TreeSave::Unchanged
        << QByteArray("A\r\nT\r\n") << QByteArray();
    QTest::newRow("a topic added, the file as it was read: ours written")
        << ab << true << "A; B; U" << AsRead << Course::TreeSave::Written << QByteArray("A\r\nB\r\nU\r\n")
        << QByteArray();
    QTest::newRow("the other copy added a topic too: both stand, without a message")
        << ab << true << "A; B; U" << QByteArray("A\r\nB\r\nT\r\n") << Course::TreeSave::Merged
        << QByteArray("A\r\nB\r\nT\r\nU\r\n") << QByteArray();
    QTest::newRow("the other copy removed a topic we left alone")
        << ab << true << "A; B; U" << QByteArray("B\r\n") << Course::TreeSave::Merged
        << QByteArray("B\r\nU\r\n") << QByteArray();
    QTest::newRow("a clash: ours and their other changes in the file, theirs whole beside it")
        << QByteArray("A\r\nB\r\nC\r\n") << true << "A; B; -U; C" << QByteArray("A\r\nC\r\nT\r\n")
        << Course::TreeSave::KeptBeside << QByteArray("A\r\nB\r\n\tU\r\nC\r\nT\r\n")
        << QByteArray("A\r\nC\r\nT\r\n");
    QTest::newRow("the other copy's file cannot be read whole: ours in the file, theirs beside it")
        << ab << true << "A; B; U" << QByteArray("A\r\n\t\t\tDeep\r\n") << Course::TreeSave::KeptBeside
        << QByteArray("A\r\nB\r\nU\r\n") << QByteArray("A\r\n\t\t\tDeep\r\n");
    QTest::newRow("the file removed meanwhile: ours written")
        << ab << true << "A; B; U" << Removed << Course::TreeSave::Written << QByteArray("A\r\nB\r\nU\r\n")
        << QByteArray();
    // The texts are merged, whatever each copy wrote them in.
    QTest::newRow("windows-1251 read, UTF-8 written by the other copy")
        << QByteArray("Tok\r\n") << true << "Tok; Урок" << utf8WithMark("Tok\r\nΩ\r\n")
        << Course::TreeSave::Merged << utf8WithMark("Tok\r\nΩ\r\nУрок\r\n") << QByteArray();
}

void TestCourseFolder::savingBesideAnotherCopy()
{
    QFETCH(QByteArray, read);
    QFETCH(bool, edited);
    QFETCH(QString, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(Course::TreeSave, outcome);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, beside);

    TestCourse folder(false);
    folder.writeFile("log.log", read);
    Course course(folder.path());
    QVERIFY(!course.readTopicTree().error);
    if (edited)
        course.noteTopicTreeChanged();
    if (theirs == Removed)
        QVERIFY(QFile::remove(folder.filePath("log.log")));
    else if (!theirs.isNull())
        folder.writeFile("log.log", theirs);

    QStringList notices;
    QCOMPARE(course.saveTopicTree(topicTree(ours), [&](const QString &notice) { notices << notice; }), outcome);
    QCOMPARE(folder.readFile("log.log"), file);

    const QStringList copies = QDir(folder.path()).entryList({"log.log.*"}, QDir::Files);
    if (beside.isNull()) {
        QCOMPARE(copies, QStringList());
        QCOMPARE(notices, QStringList());
        return;
    }
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression("^log\\.log\\.\\d{4}-\\d\\d-\\d\\d-\\d{6}$").match(copies.at(0)).hasMatch(),
             qPrintable(copies.at(0)));
    QCOMPARE(folder.readFile(copies.at(0)), beside);
    // One message, naming the file that holds each version.
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.at(0).contains(course.topicTreePath()) && notices.at(0).contains(folder.filePath(copies.at(0))),
             qPrintable(notices.at(0)));
}

void TestCourseFolder::secondClashKeepsTheFirstCopyBeside()
{
    TestCourse folder(false);
    folder.writeFile("log.log", "A\r\nB\r\n");
    Course course(folder.path());
    course.readTopicTree();
    const auto ignore = [](const QString &) {};

    // Twice in a row (within the same second, as a rule) the other copy
    // removes what we have just added a topic under.
    course.noteTopicTreeChanged();
    folder.writeFile("log.log", "A\r\n");
    QCOMPARE(course.saveTopicTree(topicTree("A; B; -U1"), ignore), Course::TreeSave::KeptBeside);
    course.noteTopicTreeChanged();
    folder.writeFile("log.log", "A\r\nX\r\n");
    QCOMPARE(course.saveTopicTree(topicTree("A; B; -U1; -U2"), ignore), Course::TreeSave::KeptBeside);

    QCOMPARE(folder.readFile("log.log"), QByteArray("A\r\nX\r\nB\r\n\tU1\r\n\tU2\r\n"));
    const QStringList copies = QDir(folder.path()).entryList({"log.log.*"}, QDir::Files);
    QCOMPARE(copies.size(), 2);
    QList<QByteArray> kept{folder.readFile(copies.at(0)), folder.readFile(copies.at(1))};
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, (QList<QByteArray>{"A\r\n", "A\r\nX\r\n"}));
}

QTEST_GUILESS_MAIN(TestCourseFolder)

#include "tst_course.moc"
