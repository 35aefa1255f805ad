/*
 * Exercises TestSession on its own, without a run or journal. The start helper calls the start
 * steps in order and returns the message of the step that threw, so each test can check both what
 * a refused step reports and what the earlier steps left in TestDir, AnswerKey, TestSlot and the
 * counts. Keys are written through a TestCourse and read from the current folder, with a fixed
 * seed so draws repeat. Later tests cover grading by finish, answers given through open and
 * choose, and moving between slots with neighbourSlot.
 */
#include "AppError.h"
#include "Course.h"
#include "CourseSchema.h"
#include "LessonPaths.h"
#include "TestCourse.h"
#include "TestSession.h"

#include <QtTest>

#include <set>

namespace {

// A key of `count` lines whose answers run A, B, C, D, E, A, ...
QByteArray cyclingKey(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char('A' + i % 5) + QByteArray("\r\n");
    return bytes;
}

int cyclingAnswer(int question)
{
    // Maps a question number to the answer cyclingKey gives it. For question 7: (7 − 1) % 5 + 1 =
    // 2, and line index 6 of the key is 'A' + 1, B.
    return (question - 1) % 5 + 1;
}

// Runs the steps of a start as the window does; the message of the step that stopped it, if any.
QString start(TestSession &session, const QVariant &testValue, const QString &appDir)
{
    // A throwing step skips the ones after it, but what the earlier steps changed stays in the
    // session; missingKeyKeepsTheEarlierSteps reads exactly that.
    try {
        session.seedGenerator();
        session.clearForStart();
        session.setTestDir(testValue);
        session.readKey(appDir);
        session.drawSlots();
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestTestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void testFolderAndPaths_data();
    void testFolderAndPaths();
    void nullTestValueKeepsTheFolder();
    void seededDrawIsRepeatableAndInRange();
    void shortKeyFillsAllSlotsWithRepeats();
    void keyLinesWithoutAnswerKeepEarlierEntries();
    void largeKeyShowsTheRightQuestions();
    void overlongKeyIsRefusedAndLeavesTheKey();
    void emptyKeyIsRefused();
    void missingKeyKeepsTheEarlierSteps();
    void grading();
    void finishGradesATestOfThisRun();
    void unansweredSlotsAreNeverRight_data();
    void unansweredSlotsAreNeverRight();
    void answerWithoutAnOpenedSlotChangesNothing();
    void arrowKeysMoveAlongTheSlots_data();
    void arrowKeysMoveAlongTheSlots();

private:
    std::unique_ptr<TestCourse> m_course;
    TestSession m_session;
    QString m_appDir;
};

void TestTestSession::init()
{
    m_course = std::make_unique<TestCourse>(false);
    // start reads keys under this folder, and the tests expect the files m_course writes to be
    // found there.
    m_appDir = Course::currentFolder();
    // The member lives across test functions, so it is replaced by a default session. The seed
    // source is set after the assignment, which replaces it too.
    m_session = TestSession();
    m_session.seedSource = [] { return 20061231u; };
}

void TestTestSession::cleanup()
{
    m_course.reset();
}

void TestTestSession::testFolderAndPaths_data()
{
    QTest::addColumn<QString>("testValue");
    QTest::addColumn<QString>("testDir");

    // TestDir is the value up to its last slash of either kind, text kept as is, with a backslash
    // in front: testy/urok2/otwet.txt gives \testy/urok2/, and a value with no slash gives \.
    QTest::newRow("nested folder") << "testy\\urok1\\otwet.txt" << "\\testy\\urok1\\";
    QTest::newRow("any file of the folder") << "testy\\urok1\\1.htm" << "\\testy\\urok1\\";
    QTest::newRow("no folder part") << "otwet.txt" << "\\";
    QTest::newRow("empty value") << "" << "\\";
    QTest::newRow("forward slashes") << "testy/urok2/otwet.txt" << "\\testy/urok2/";
}

void TestTestSession::testFolderAndPaths()
{
    QFETCH(QString, testValue);
    QFETCH(QString, testDir);

    m_session.setTestDir(testValue);
    QCOMPARE(m_session.TestDir, testDir);
    // The key's name after the folder's separator doubles it, as text.
    QCOMPARE(m_session.keyPath("/course"), "/course" + testDir + "\\otwet.txt");
    m_session.TestSlot[7].question = 123;
    QCOMPARE(m_session.pagePath("/course", 7), "/course" + testDir + "123.htm");
}

void TestTestSession::nullTestValueKeepsTheFolder()
{
    m_session.setTestDir(QString("testy\\a\\otwet.txt"));
    try {
        // A null value throws before TestDir changes, so the folder of the earlier call remains.
        m_session.setTestDir(QVariant());
        QFAIL("a Null test value was taken");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QString("Could not convert variant of type (Null) into type (String)"));
    }
    QCOMPARE(m_session.TestDir, QString("\\testy\\a\\"));
}

void TestTestSession::seededDrawIsRepeatableAndInRange()
{
    m_course->writeFile("testy/otwet.txt", cyclingKey(56));
    QCOMPARE(start(m_session, "testy\\otwet.txt", m_appDir), QString());
    QVERIFY(m_session.running);
    QCOMPARE(m_session.questionCount, 56);

    TestSession again;
    again.seedSource = m_session.seedSource;
    // A second session with the same seed source must draw the same question into every slot.
    QCOMPARE(start(again, "testy\\otwet.txt", m_appDir), QString());
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        const TestSlotState &slot = m_session.TestSlot[i];
        QVERIFY2(slot.question >= 1 && slot.question <= 56, qPrintable(QString::number(slot.question)));
        // Each slot's key equals the letter on its question's line in the 56-line key, and no slot
        // starts with an answer.
        QCOMPARE(int(slot.correct), cyclingAnswer(slot.question));
        QCOMPARE(slot.chosen, quint8(0));
        QCOMPARE(again.TestSlot[i].question, slot.question);
    }
}

void TestTestSession::shortKeyFillsAllSlotsWithRepeats()
{
    m_course->writeFile("otwet.txt", "A\r\nB\r\nC\r\n");
    QCOMPARE(start(m_session, "otwet.txt", m_appDir), QString());
    std::set<int> drawn;
    for (int i = 1; i <= TestSession::SlotCount; ++i)
        drawn.insert(m_session.TestSlot[i].question);
    // Forty slots drawn from three questions must repeat. With this seed, all three questions
    // appear.
    QCOMPARE(drawn, (std::set<int>{1, 2, 3}));
}

void TestTestSession::keyLinesWithoutAnswerKeepEarlierEntries()
{
    m_course->writeFile("a/otwet.txt", "A\r\nB\r\nC\r\n");
    // Of these lines only the first sets an answer, E = 5. Entries 2 and 3 keep B and C from the
    // first key, while questionCount counts all three lines.
    m_course->writeFile("b/otwet.txt", "E\r\n-\r\n\r\n");
    QCOMPARE(start(m_session, "a\\otwet.txt", m_appDir), QString());
    QCOMPARE(start(m_session, "b\\otwet.txt", m_appDir), QString());
    QCOMPARE(int(m_session.AnswerKey[1]), 5);
    QCOMPARE(int(m_session.AnswerKey[2]), 2);
    QCOMPARE(int(m_session.AnswerKey[3]), 3);
    QCOMPARE(m_session.questionCount, 3);
}

void TestTestSession::largeKeyShowsTheRightQuestions()
{
    m_course->writeFile("big/otwet.txt", cyclingKey(CourseSchema::MaxQuestions));
    bool beyondByte = false;
    for (quint32 seed = 1; seed <= 5; ++seed) {
        m_session.seedSource = [seed] { return seed; };
        QCOMPARE(start(m_session, "big\\otwet.txt", m_appDir), QString());
        for (int i = 1; i <= TestSession::SlotCount; ++i) {
            const TestSlotState &slot = m_session.TestSlot[i];
            QVERIFY(slot.question >= 1 && slot.question <= CourseSchema::MaxQuestions);
            QCOMPARE(int(slot.correct), cyclingAnswer(slot.question));
            QCOMPARE(m_session.pagePath("/c", i), QString("/c\\big\\%1.htm").arg(slot.question));
            // A question above 255 shows that slot numbers and page names are not limited to a
            // byte. At least one of the five seeds must draw one.
            beyondByte = beyondByte || slot.question > 255;
        }
    }
    QVERIFY(beyondByte);
}

void TestTestSession::overlongKeyIsRefusedAndLeavesTheKey()
{
    m_course->writeFile("a/otwet.txt", "C\r\n");
    // One line more than CourseSchema::MaxQuestions. The message must name both counts, 1001 and
    // 1000.
    m_course->writeFile("huge/otwet.txt", QByteArray("E\r\n").repeated(CourseSchema::MaxQuestions + 1));
    QCOMPARE(start(m_session, "a\\otwet.txt", m_appDir), QString());
    QVERIFY(m_session.finish());

    const QString message = start(m_session, "huge\\otwet.txt", m_appDir);
    QVERIFY2(message.contains("1001") && message.contains("1000"), qPrintable(message));
    QVERIFY(!m_session.running);
    // The refused key wrote nothing: entry 1 is still C = 3 from the first key, and entry 2 is
    // still 0.
    QCOMPARE(int(m_session.AnswerKey[1]), 3);
    QCOMPARE(int(m_session.AnswerKey[2]), 0);
}

void TestTestSession::emptyKeyIsRefused()
{
    // No bytes at all, and a 0x1A byte ahead of a line, are both refused as a key with no line.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("\x1A" "A\r\n")}) {
        m_course->writeFile("otwet.txt", bytes);
        const QString message = start(m_session, "otwet.txt", m_appDir);
        QVERIFY2(message.contains("нет ни одной строки"), qPrintable(message));
        QVERIFY(!m_session.running);
    }
}

void TestTestSession::missingKeyKeepsTheEarlierSteps()
{
    m_course->writeFile("a/otwet.txt", "B\r\n");
    QCOMPARE(start(m_session, "a\\otwet.txt", m_appDir), QString());
    m_session.TestSlot[3].chosen = 2;
    m_session.RightCount = 7;

    // The folder is missing, so readKey throws. setTestDir has already run and clearForStart has
    // reset the counts and answers, but drawSlots has not, so slot 3 keeps question 1 from the
    // one-line key.
    QCOMPARE(start(m_session, "gone\\otwet.txt", m_appDir), QString("Invalid filename"));
    QCOMPARE(m_session.TestDir, QString("\\gone\\"));
    QCOMPARE(m_session.RightCount, 0);
    QCOMPARE(m_session.TestSlot[3].chosen, quint8(0));
    QCOMPARE(m_session.TestSlot[3].question, 1);
    // Only the folder of the value counts: the file it names need not be the key.
    QCOMPARE(start(m_session, "a\\nothing.txt", m_appDir), QString());
    m_course->writeFile("b/1.htm", "");
    // The folder exists but holds no otwet.txt, and that gives a different message than a missing
    // folder.
    QCOMPARE(start(m_session, "b\\1.htm", m_appDir), QString("File not found"));
}

void TestTestSession::grading()
{
    m_course->writeFile("otwet.txt", cyclingKey(40));
    QCOMPARE(start(m_session, "otwet.txt", m_appDir), QString());
    // The first 25 slots answered right, the rest with a wrong letter or not at all.
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        m_session.open(i);
        const int right = m_session.TestSlot[i].correct;
        // Slots 1–25 get their key, 26–35 get right % 5 + 1, and 36–40 stay empty. The 15 wrong
        // are 10 wrong letters and 5 unanswered slots.
        if (i <= 25)
            m_session.choose(right);
        else if (i <= 35)
            m_session.choose(right % 5 + 1);
    }
    QVERIFY(m_session.finish());
    QCOMPARE(m_session.RightCount, 25);
    QCOMPARE(m_session.WrongCount, 15);
    QVERIFY(!m_session.running);
}

void TestTestSession::finishGradesATestOfThisRun()
{
    // Before any start every slot holds 0 as its right and chosen answer.
    QVERIFY(!m_session.finish());
    QCOMPARE(m_session.RightCount + m_session.WrongCount, 0);

    m_course->writeFile("otwet.txt", cyclingKey(40));
    QCOMPARE(start(m_session, "otwet.txt", m_appDir), QString());
    m_session.open(1);
    m_session.choose(m_session.TestSlot[1].correct);
    QVERIFY(m_session.finish());
    QCOMPARE(m_session.RightCount, 1);
    QVERIFY(!m_session.running);

    // A finished test is graded again, with the answers changed since.
    m_session.open(2);
    m_session.choose(m_session.TestSlot[2].correct);
    // Grading again counts every slot: 2 right, and 40 − 2 = 38 wrong.
    QVERIFY(m_session.finish());
    QCOMPARE(m_session.RightCount, 2);
    QCOMPARE(m_session.WrongCount, 38);

    // A start that failed leaves slots of no test: nothing to grade.
    QCOMPARE(start(m_session, "gone\\otwet.txt", m_appDir), QString("Invalid filename"));
    m_session.open(3);
    m_session.choose(m_session.TestSlot[3].correct);
    QVERIFY(!m_session.finish());
    QCOMPARE(m_session.RightCount + m_session.WrongCount, 0);
}

void TestTestSession::unansweredSlotsAreNeverRight_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("answerTheOthers");

    QTest::newRow("Cyrillic look-alikes, nothing answered") << QByteArray("\xC0\r\n\xC2\r\n\xD1\r\n\xC5\r\n")
                                                            << false;
    QTest::newRow("empty lines, nothing answered") << QByteArray("\r\n\r\n\r\n") << false;
    QTest::newRow("two lines without answer, nothing answered") << (cyclingKey(10) + "\r\n-\r\n") << false;
    QTest::newRow("two lines without answer, the others answered right") << (cyclingKey(10) + "\r\n-\r\n")
                                                                         << true;
}

void TestTestSession::unansweredSlotsAreNeverRight()
{
    QFETCH(QByteArray, key);
    QFETCH(bool, answerTheOthers);
    m_course->writeFile("otwet.txt", key);
    QCOMPARE(start(m_session, "otwet.txt", m_appDir), QString());
    int answered = 0;
    // Only slots with a key are answered. A slot whose key is 0 keeps chosen 0, which equals its
    // key and still counts wrong.
    for (int i = 1; answerTheOthers && i <= TestSession::SlotCount; ++i) {
        if (m_session.TestSlot[i].correct != 0) {
            m_session.open(i);
            m_session.choose(m_session.TestSlot[i].correct);
            ++answered;
        }
    }
    QVERIFY(m_session.finish());
    // A slot whose key line sets no answer is wrong, answered or not: an empty test scores 0.
    QCOMPARE(m_session.RightCount, answered);
    QCOMPARE(m_session.WrongCount, TestSession::SlotCount - answered);
    // Without at least one drawn slot lacking an answer, this row would check nothing.
    if (answerTheOthers)
        QVERIFY2(answered < TestSession::SlotCount, "no question without answer was drawn");
}

void TestTestSession::answerWithoutAnOpenedSlotChangesNothing()
{
    // No start and no open here. choose before any open stores nothing, and after open(40) it
    // stores the answer in slot 40.
    m_session.choose(3);
    for (const TestSlotState &slot : m_session.TestSlot)
        QCOMPARE(slot.chosen, quint8(0));
    m_session.open(40);
    m_session.choose(5);
    QCOMPARE(m_session.TestSlot[40].chosen, quint8(5));
}

void TestTestSession::arrowKeysMoveAlongTheSlots_data()
{
    QTest::addColumn<int>("opened"); // 0: none since the start
    QTest::addColumn<bool>("startedSince");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("slot");

    QTest::newRow("next of a middle slot") << 17 << false << 1 << 18;
    QTest::newRow("previous of a middle slot") << 17 << false << -1 << 16;
    // neighbourSlot moves one step from the slot opened last and stays within 1 to 40. With no
    // slot opened, either step gives 1.
    QTest::newRow("previous of the first stays there") << 1 << false << -1 << 1;
    QTest::newRow("next of the last stays there") << 40 << false << 1 << 40;
    QTest::newRow("next with none opened: the first") << 0 << false << 1 << 1;
    QTest::newRow("previous with none opened: the first") << 0 << false << -1 << 1;
    // The slot current in the last test is no place in a new one.
    QTest::newRow("next after a new start: the first") << 17 << true << 1 << 1;
}

void TestTestSession::arrowKeysMoveAlongTheSlots()
{
    QFETCH(int, opened);
    QFETCH(bool, startedSince);
    QFETCH(int, step);
    QFETCH(int, slot);

    if (opened > 0)
        m_session.open(opened);
    // clearForStart forgets the current slot, so the next step lands on 1.
    if (startedSince)
        m_session.clearForStart();
    QCOMPARE(m_session.neighbourSlot(step), slot);
}

QTEST_GUILESS_MAIN(TestTestSession)
#include "tst_testsession.moc"
