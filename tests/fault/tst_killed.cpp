/*
 * Kills the program with SIGKILL at three points (while it streams journal rows, while it rewrites
 * log.log over and over, and partway through a test) and then checks what survived. Each test
 * drives a ProgramUnderFault by text commands, gathers its printed lines up to the kill, and then
 * inspects the course folder through FaultCourse. Where the checks need it, a second program is
 * started on the same folder to see that it opens without messages and goes on from the stored
 * state. The data functions only set how far the first run gets before the kill.
 */
#include "FaultSupport.h"
#include "FaultTrees.h"

#include <QSet>
#include <QtTest>

// The program killed (SIGKILL) in the middle of its writes: the database
// passes its integrity check and holds every row the program reported
// written, log.log is one whole tree or the other, and the next start works.
// Killed in the middle of a test, it is started again and the test continued:
// the result is that of every answer given, before the kill and after it.
class TestKilled : public QObject
{
    Q_OBJECT

private slots:
    void duringJournalWrites_data();
    void duringJournalWrites();
    void whileWritingTheTreeFile_data();
    void whileWritingTheTreeFile();
    void inTheMiddleOfATest_data();
    void inTheMiddleOfATest();
};

namespace {

// The letter given in a slot: the right one, except in every third slot.
QString letterFor(int slot, int question)
{
    // The right answer is used as 1-based: in an ordinary slot the letter index is right - 1, so
    // right 2 gives "B". In slots 3, 6, ... 39 the index is right % 5, which for a right answer
    // from 1 to 5 is never right - 1: right 2 gives "C" and right 5 gives "A". Those are 13 of the
    // 40 slots, hence the expected result of 27 right and 13 wrong.
    const int right = FaultCourse::rightAnswer(question);
    return QString(QChar('A' + (slot % 3 == 0 ? right % 5 : right - 1)));
}

} // namespace

void TestKilled::duringJournalWrites_data()
{
    QTest::addColumn<int>("rowsBeforeKill");
    QTest::newRow("after the first row") << 1;
    QTest::newRow("after 50 rows") << 50;
    QTest::newRow("after 400 rows") << 400;
}

void TestKilled::duringJournalWrites()
{
    QFETCH(int, rowsBeforeKill);
    FaultCourse course;
    QStringList lines;
    {
        ProgramUnderFault program(course.path());
        QVERIFY2(program.started(), qPrintable(program.startup().join('\n')));
        program.command(QStringLiteral("learner Иванов ПИ-21"));
        program.startCommand(QStringLiteral("burst 0 g"));
        // Burst steps count from 0, so for 50 rows the line awaited is "written 49 "; the trailing
        // space keeps "written 4" from matching "written 49".
        QVERIFY(program.waitForLine(QStringLiteral("written %1 ").arg(rowsBeforeKill - 1), lines, 120000));
        program.kill();
        // Picks up whatever the program printed between the awaited line and its death, so rows
        // reported later still count as reported.
        lines += program.readLines();
    }
    QCOMPARE(ProgramUnderFault::errors(lines), QStringList());
    const QStringList reported = writtenGroups(lines, QStringLiteral("g"));
    // Steps 0 to rowsBeforeKill - 1 were all seen as written, so fewer reported rows would mean a
    // lost line.
    QVERIFY(reported.size() >= rowsBeforeKill);

    QCOMPARE(course.integrity(), QString("ok"));
    const QStringList stored = course.journalGroups();
    // The set of stored groups being as large as the list means no visit was stored twice.
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), stored.size());
    // Every reported row is there; at most the one in flight was stored unreported.
    QCOMPARE(stored.mid(0, reported.size()), reported);
    QVERIFY(stored.size() <= reported.size() + 1);

    // The next start opens the course without a message and goes on writing.
    ProgramUnderFault again(course.path());
    QVERIFY(again.started());
    QCOMPARE(ProgramUnderFault::errors(again.startup()), QStringList());
    again.command(QStringLiteral("learner Иванов после"));
    QCOMPARE(ProgramUnderFault::errors(again.command(QStringLiteral("choose Урок 2"))), QStringList());
    QVERIFY(again.quit());
    // The row written after the restart must come after all the rows that survived the kill, with
    // nothing else between.
    QCOMPARE(course.journalGroups(), stored + QStringList{"после"});
}

void TestKilled::whileWritingTheTreeFile_data()
{
    QTest::addColumn<int>("savesBeforeKill");
    QTest::newRow("during the first save") << 0;
    QTest::newRow("after 3 saves") << 3;
    QTest::newRow("after 12 saves") << 12;
}

void TestKilled::whileWritingTheTreeFile()
{
    QFETCH(int, savesBeforeKill);
    FaultCourse course;
    // Read before the program starts, because a kill during the first save may leave the file as
    // it was.
    const QByteArray original = course.readFile(QStringLiteral("log.log"));
    const QByteArray a = TopicTreeFile::serialize(faultTree('A'));
    const QByteArray b = TopicTreeFile::serialize(faultTree('B'));
    QStringList lines;
    {
        ProgramUnderFault program(course.path());
        QVERIFY2(program.started(), qPrintable(program.startup().join('\n')));
        program.startCommand(QStringLiteral("save-trees"));
        // Each wait consumes one "saved" line; with 0 saves the program is killed at once,
        // possibly before any write ends.
        for (int n = 0; n < savesBeforeKill; ++n)
            QVERIFY(program.waitForLine(QStringLiteral("saved "), lines, 60000));
        program.kill();
    }
    QCOMPARE(ProgramUnderFault::errors(lines), QStringList());
    const QByteArray left = course.readFile(QStringLiteral("log.log"));
    // A torn file (part of one tree, part of the other or of the old content) fails here.
    QVERIFY2(left == a || left == b || (savesBeforeKill == 0 && left == original),
             qPrintable(QStringLiteral("log.log of %1 bytes is no whole tree").arg(left.size())));
}

void TestKilled::inTheMiddleOfATest_data()
{
    QTest::addColumn<int>("answeredBeforeKill");
    QTest::addColumn<bool>("finishedBeforeKill");
    QTest::newRow("right after the draw") << 0 << false;
    QTest::newRow("after 13 answers") << 13 << false;
    QTest::newRow("while the result is shown") << 40 << true;
}

void TestKilled::inTheMiddleOfATest()
{
    QFETCH(int, answeredBeforeKill);
    QFETCH(bool, finishedBeforeKill);
    FaultCourse course;
    // The test's questions are added to the course first, so test-start has something to draw.
    course.addTest();

    QList<int> questions;
    {
        ProgramUnderFault program(course.path());
        QVERIFY2(program.started(), qPrintable(program.startup().join('\n')));
        program.command(QStringLiteral("learner Иванов ПИ-21"));
        program.command(QStringLiteral("choose Урок 1"));
        const QStringList started = program.command(QStringLiteral("test-start"));
        // No output means no question about an unfinished test and no error: a fresh draw.
        QCOMPARE(started, QStringList());
        questions = numbersAfter(program.command(QStringLiteral("test-slots")), QStringLiteral("slots"));
        QCOMPARE(questions.size(), 40);
        for (int slot = 1; slot <= answeredBeforeKill; ++slot) {
            const QString answer = QStringLiteral("test-answer %1 %2").arg(slot).arg(letterFor(slot, questions.at(slot - 1)));
            QCOMPARE(ProgramUnderFault::errors(program.command(answer)), QStringList());
        }
        if (finishedBeforeKill)
            QCOMPARE(numbersAfter(program.command(QStringLiteral("test-finish")), QStringLiteral("result")), (QList<int>{27, 13}));
        program.kill();
    }
    // Even a finished test whose result window is still open has stored no mark, since "Ок" was
    // never pressed.
    QCOMPARE(course.rows(QStringLiteral("SELECT count(*) FROM jurnal WHERE ocenka > 0")), QStringList{"0"});

    ProgramUnderFault again(course.path());
    QVERIFY(again.started());
    QCOMPARE(ProgramUnderFault::errors(again.startup()), QStringList());
    again.command(QStringLiteral("learner Иванов ПИ-21"));
    again.command(QStringLiteral("choose Урок 1"));
    const QStringList asked = again.command(QStringLiteral("test-start"));
    // The only output is the question; the default answer in the program takes the saved test.
    QCOMPARE(asked, QStringList{"question Продолжить незаконченный тест?"});
    const QStringList shown = again.command(QStringLiteral("test-slots"));
    QCOMPARE(numbersAfter(shown, QStringLiteral("slots")), questions);
    const QList<int> chosen = numbersAfter(shown, QStringLiteral("chosen"));
    for (int slot = 1; slot <= 40; ++slot) {
        // The chosen value is the letter index plus one, so "A" is 1, and slots left unanswered
        // must show 0.
        const int given = slot <= answeredBeforeKill ? letterFor(slot, questions.at(slot - 1)).at(0).unicode() - 'A' + 1 : 0;
        QCOMPARE(chosen.at(slot - 1), given);
    }
    for (int slot = answeredBeforeKill + 1; slot <= 40; ++slot) {
        const QString answer = QStringLiteral("test-answer %1 %2").arg(slot).arg(letterFor(slot, questions.at(slot - 1)));
        QCOMPARE(ProgramUnderFault::errors(again.command(answer)), QStringList());
    }
    // 13 slots (every third) answered wrongly, before the kill and after it.
    QCOMPARE(numbersAfter(again.command(QStringLiteral("test-finish")), QStringLiteral("result")), (QList<int>{27, 13}));
    QCOMPARE(ProgramUnderFault::errors(again.command(QStringLiteral("test-ok"))), QStringList());
    QVERIFY(again.quit());
    QCOMPARE(course.rows(QStringLiteral("SELECT urok, ocenka, fio, gruppa FROM jurnal WHERE ocenka > 0")),
             QStringList{"Урок 1|68|Иванов|ПИ-21"});

    // Recorded: the next start begins a new test without asking.
    ProgramUnderFault third(course.path());
    QVERIFY(third.started());
    third.command(QStringLiteral("learner Иванов ПИ-21"));
    third.command(QStringLiteral("choose Урок 1"));
    // The recorded test leaves nothing to continue, so no question is asked.
    QCOMPARE(third.command(QStringLiteral("test-start")), QStringList());
}

QTEST_GUILESS_MAIN(TestKilled)
#include "tst_killed.moc"
