#include "FaultSupport.h"
#include "TopicTreeFile.h"
#include "TopicTreeText.h"

#include <QSet>
#include <QtTest>

// Two copies of the program on one course folder (one db1.sqlite) write
// journal rows at the same time for a minute: every visit each copy reports
// stored is in the journal once, and nothing else is. And of the topic tree
// that both read at their start, no copy's change is lost to the other's close.
class TestTwoCopies : public QObject
{
    Q_OBJECT

private slots:
    void writeTogetherForAMinute();
    void topicTreeOfTwoCopies_data();
    void topicTreeOfTwoCopies();
};

void TestTwoCopies::writeTogetherForAMinute()
{
    FaultCourse course;
    ProgramUnderFault first(course.path());
    ProgramUnderFault second(course.path());
    QVERIFY(first.started() && second.started());
    first.command(QStringLiteral("learner Первый ПИ-21"));
    second.command(QStringLiteral("learner Второй ПИ-21"));

    first.startCommand(QStringLiteral("burst-for 60 a"));
    second.startCommand(QStringLiteral("burst-for 60 b"));
    QStringList firstLines;
    QStringList secondLines;
    QVERIFY(first.waitForLine(QStringLiteral("done"), firstLines, 180000));
    QVERIFY(second.waitForLine(QStringLiteral("done"), secondLines, 180000));
    QVERIFY(first.quit());
    QVERIFY(second.quit());

    QCOMPARE(ProgramUnderFault::errors(firstLines + secondLines), QStringList());
    const QStringList reportedA = writtenGroups(firstLines, QStringLiteral("a"));
    const QStringList reportedB = writtenGroups(secondLines, QStringLiteral("b"));
    QVERIFY(!reportedA.isEmpty() && !reportedB.isEmpty());
    qInfo("rows written in the minute: %lld and %lld", qlonglong(reportedA.size()), qlonglong(reportedB.size()));

    QCOMPARE(course.integrity(), QString("ok"));
    QStringList stored = course.journalGroups();
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
    QStringList expected = reportedA + reportedB;
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
}

void TestTwoCopies::topicTreeOfTwoCopies_data()
{
    QTest::addColumn<QString>("learnerCopy"); // what the copy started first does before it closes
    QTest::addColumn<QString>("tree");        // log.log after both closed

    QTest::newRow("the learner's copy changed nothing: the teacher's topic stays")
        << "" << "Урок 1; Урок 2; Новая тема";
    QTest::newRow("both copies added a topic: both stay")
        << "add-topic Вторая тема" << "Урок 1; Урок 2; Новая тема; Вторая тема";
    QTest::newRow("the other copy removed a topic the teacher left alone")
        << "remove-topic Урок 2" << "Урок 1; Новая тема";
}

void TestTwoCopies::topicTreeOfTwoCopies()
{
    QFETCH(QString, learnerCopy);
    QFETCH(QString, tree);

    FaultCourse course;
    ProgramUnderFault learner(course.path());
    QVERIFY(learner.started());
    ProgramUnderFault teacher(course.path());
    QVERIFY(teacher.started());

    QCOMPARE(ProgramUnderFault::errors(teacher.command(QStringLiteral("add-topic Новая тема"))), QStringList());
    const QStringList teacherClose = teacher.command(QStringLiteral("close"));
    QCOMPARE(teacherClose, QStringList{"closed"});

    if (!learnerCopy.isEmpty())
        QCOMPARE(ProgramUnderFault::errors(learner.command(learnerCopy)), QStringList());
    // Closed without a message: what could not be merged would be said here.
    const QStringList learnerClose = learner.command(QStringLiteral("close"));
    QCOMPARE(learnerClose, QStringList{"closed"});

    const TopicTreeFile::ReadResult left = TopicTreeFile::parse(course.readFile(QStringLiteral("log.log")));
    QVERIFY(!left.error);
    QCOMPARE(topicTreeText(left.nodes), tree);
    QCOMPARE(QDir(course.path()).entryList({QStringLiteral("log.log.*")}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestTwoCopies)
#include "tst_twocopies.moc"
