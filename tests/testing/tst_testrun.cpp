/*
 * Drives TestRun over a small course that init builds fresh for each test: three lessons, two of
 * them with an answer key, and an empty journal, with a fixed seed so the draw repeats. Each test
 * sets a learner and a lesson on the session, starts the run and answers slots through open and
 * choose. It then checks the grade, the journal rows that recordResult writes, or what a later run
 * finds kept on disk. A program stop is played by resetting m_run without finishing and building a
 * new session and run with nextRun on the same tables and data folder; hasWaitingTest, resume and
 * dropWaitingTest are then checked against what the first run left.
 */
#include "AppError.h"
#include "Course.h"
#include "CourseSession.h"
#include "TableCursor.h"
#include "TestCourse.h"
#include "TestRun.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A test in the course without its windows: the folder of the lesson current
// at the start, the answers, the grade, and the row the result leaves.
class TestTestRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fromStartToJournal_data();
    void fromStartToJournal();
    void folderOfTheLessonCurrentAtTheStart();

    void cutShortAndContinued_data();
    void cutShortAndContinued();
    void continuingIsDeclined();
    void whatLeavesATestWaiting_data();
    void whatLeavesATestWaiting();
    void keptTestThatNoLongerFitsItsFolder();
    void keptTestWhoseKeyIsGoneWaits();
    void damagedKeptTestIsNotOffered();
    void keepingThatFailsIsToldOncePerTest();

private:
    // The same course started again after the program stopped: a session and
    // a test run of their own, on the same tables.
    struct NextRun
    {
        std::unique_ptr<CourseSession> session;
        std::unique_ptr<TestRun> run;
    };
    // The default name matches the learner most tests set; whatLeavesATestWaiting passes its own,
    // so the second run looks for the same name the first one used.
    NextRun nextRun(const QString &name = QStringLiteral("Иванов")) const;
    // Answers slots first to last, every third one wrongly.
    static void answer(TestRun &run, int first, int last);
    // Counts the slots from 1 to last whose chosen answer equals the slot's key, adding each
    // comparison as 0 or 1.
    static int rightAnswersUpTo(const TestRun &run, int last);

    std::unique_ptr<TestCourse> m_course;
    std::unique_ptr<Course> m_folder;
    std::unique_ptr<TableCursor> m_lessons;
    std::unique_ptr<TableCursor> m_journal;
    std::unique_ptr<CourseSession> m_session;
    std::unique_ptr<TestRun> m_run;
    // A fresh temporary folder for each test, used as the progress data folder; nextRun gives its
    // runs the same path, so a later run looks where the first one kept its test.
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestTestRun::init()
{
    m_course = std::make_unique<TestCourse>();
    // After C++ unescaping, the SQL text holds single backslashes. Мощность points at a page
    // rather than at its key; folderOfTheLessonCurrentAtTheStart expects its folder,
    // \testy\power\, as TestDir.
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Закон Ома', 'testy\\om\\otwet.txt')");
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Мощность', 'testy\\power\\1.htm')");
    m_course->exec("INSERT INTO urok (urok) VALUES ('Без теста')");
    // Five key lines make Закон Ома draw from questions 1 to 5. The power key has one line, so
    // every slot of that lesson holds question 1.
    m_course->writeFile("testy/om/otwet.txt", "A\r\nB\r\nC\r\nD\r\nE\r\n");
    m_course->writeFile("testy/power/otwet.txt", "E\r\n");
    m_folder = std::make_unique<Course>(m_course->path());
    m_lessons = m_course->openLessons();
    m_journal = m_course->openJournal();
    m_session = std::make_unique<CourseSession>(*m_folder);
    m_session->attachTables(*m_lessons, *m_journal);
    m_run = std::make_unique<TestRun>(*m_folder, *m_session);
    // A fixed seed, so the same slots are drawn on each run of a test.
    m_run->state().seedSource = [] { return 7u; };
    m_data = std::make_unique<QTemporaryDir>();
    m_run->progress().setDataFolder(m_data->path());
}

TestTestRun::NextRun TestTestRun::nextRun(const QString &name) const
{
    NextRun next;
    // Everything is built anew, so nothing in memory carries over from m_session or m_run. Only
    // the shared tables, the course folder and the data folder link the two runs.
    next.session = std::make_unique<CourseSession>(*m_folder);
    next.session->attachTables(*m_lessons, *m_journal);
    next.session->setLearner(name, "ПИ-21");
    next.session->openTopic("Закон Ома");
    next.run = std::make_unique<TestRun>(*m_folder, *next.session);
    next.run->progress().setDataFolder(m_data->path());
    // Another seed: a new draw would not repeat the kept one.
    next.run->state().seedSource = [] { return 99u; };
    return next;
}

void TestTestRun::answer(TestRun &run, int first, int last)
{
    // Slots 3, 6, …, 39 get right % 5 + 1, which moves keys 1–4 up by one and 5 to 1, so the
    // choice never matches a key of 1 to 5. Over slots 1–40 that gives 13 wrong and 27 right. A
    // range such as 1..0 answers nothing.
    for (int slot = first; slot <= last; ++slot) {
        run.open(slot);
        // The key is read from the run's state, so the run's slots must already be drawn.
        const int right = run.state().TestSlot[slot].correct;
        run.choose(slot % 3 == 0 ? right % 5 + 1 : right);
    }
}

int TestTestRun::rightAnswersUpTo(const TestRun &run, int last)
{
    int right = 0;
    for (int slot = 1; slot <= last; ++slot)
        right += run.chosenAnswer(slot) == run.state().TestSlot[slot].correct;
    return right;
}

void TestTestRun::cleanup()
{
    // Each object is reset before those it was handed in init: the run before the data folder,
    // session and course folder, the session before the two tables, and all of them before the
    // test course.
    m_run.reset();
    m_data.reset();
    m_session.reset();
    m_journal.reset();
    m_lessons.reset();
    m_folder.reset();
    m_course.reset();
}

void TestTestRun::fromStartToJournal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("right");        // slots answered with their key, the rest left empty
    QTest::addColumn<bool>("startAgain");  // a new start between the finish and "Ок"
    QTest::addColumn<QStringList>("rows");

    // The journal's fourth column is expected to hold the day of recording in ISO form.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("28 right of 40 is recorded as 70 %") << "Иванов" << 28 << false
                                                      << QStringList{"Закон Ома|70|Иванов|" + today};
    QTest::newRow("nothing answered is 0 %") << "Иванов" << 0 << false << QStringList{"Закон Ома|0|Иванов|" + today};
    QTest::newRow("without a name nothing is recorded") << "" << 40 << false << QStringList{};
    // The new start cleared the counts: there is no result left to record.
    QTest::newRow("a start since the finish records nothing") << "Иванов" << 40 << true << QStringList{};
}

void TestTestRun::fromStartToJournal()
{
    QFETCH(QString, name);
    QFETCH(int, right);
    QFETCH(bool, startAgain);
    QFETCH(QStringList, rows);

    m_session->setLearner(name, "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    QVERIFY(m_run->isRunning());
    // Slots above right are never opened and are graded wrong. For example, right = 28 gives
    // result.right 28 and 28 * 100 / 40 = 70 %.
    for (int slot = 1; slot <= right; ++slot) {
        m_run->open(slot);
        m_run->choose(m_run->state().TestSlot[slot].correct);
        QCOMPARE(m_run->chosenAnswer(slot), int(m_run->state().TestSlot[slot].correct));
    }
    QVERIFY(m_run->finish());
    QVERIFY(!m_run->isRunning());
    const TestResult result = m_run->result();
    QCOMPARE(result.right, right);
    QCOMPARE(result.total(), 40);
    // Integer division is exact for every row here: 0, 70 and 100.
    QCOMPARE(result.percent(), right * 100 / 40);

    if (startAgain) {
        m_run->start();
        QVERIFY(!m_run->result().isGradable());
    }
    m_run->recordResult();
    // The journal starts empty because the course is rebuilt in init, so the list is every row
    // this case wrote, in the order urok|ocenka|fio|data.
    QCOMPARE(m_course->rows("SELECT urok, ocenka, fio, data FROM jurnal"), rows);
}

void TestTestRun::folderOfTheLessonCurrentAtTheStart()
{
    // Lesson value testy\power\1.htm gives TestDir \testy\power\, the folder part with a leading
    // backslash.
    m_session->openTopic("Мощность");
    m_run->start();
    QCOMPARE(m_run->state().TestDir, QString("\\testy\\power\\"));
    // open returns the page path: course path, then TestDir, then the slot's question number and
    // .htm. Slot 3 holds question 1, because the power key has one line.
    QCOMPARE(m_run->open(3), m_course->path() + "\\testy\\power\\1.htm");
    QVERIFY(m_run->finish());

    // A lesson without a test cannot be converted to a folder: the start
    // stops with the counts cleared, and the folder stays the one before.
    m_session->openTopic("Без теста");
    try {
        m_run->start();
        QFAIL("a lesson without a test started one");
    } catch (const AppError &error) {
        // The message comes from converting the lesson's Null test column to text.
        QCOMPARE(error.message(), QString("Could not convert variant of type (Null) into type (String)"));
    }
    QVERIFY(!m_run->isRunning());
    QVERIFY(!m_run->result().isGradable());
    // The folder set by the Мощность start survives the failed start.
    QCOMPARE(m_run->state().TestDir, QString("\\testy\\power\\"));
}

// The expected slot is the first one without an answer (1 after none, 18 after 17). When all 40
// are answered it is the slot last opened, whether or not finish was pressed.
void TestTestRun::cutShortAndContinued_data()
{
    QTest::addColumn<int>("answeredBefore"); // slots answered before the program stopped
    QTest::addColumn<bool>("finishedBefore"); // "Закончить  тест" pressed, "Ок" not yet
    QTest::addColumn<int>("shownFirst");      // the slot the continued test opens

    QTest::newRow("stopped right after the draw") << 0 << false << 1;
    QTest::newRow("stopped after 17 answers") << 17 << false << 18;
    QTest::newRow("stopped with every slot answered: the slot last opened") << 40 << false << 40;
    QTest::newRow("stopped while the result was shown") << 40 << true << 40;
}

void TestTestRun::cutShortAndContinued()
{
    QFETCH(int, answeredBefore);
    QFETCH(bool, finishedBefore);
    QFETCH(int, shownFirst);

    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, answeredBefore);
    if (finishedBefore)
        QVERIFY(m_run->finish());
    const auto slotsBefore = m_run->state().TestSlot;
    // A test the run holds in memory is not reported as waiting.
    QVERIFY(!m_run->hasWaitingTest());

    // The program stops without a word; the same learner starts it again.
    m_run.reset();
    NextRun next = nextRun();
    QVERIFY(next.run->hasWaitingTest());
    QCOMPARE(next.run->resume(), shownFirst);
    QVERIFY(next.run->isRunning());
    // Question, key and chosen answer all come back from disk. wasOpened is true exactly for the
    // slots answered before the stop.
    for (int slot = 1; slot <= TestSession::SlotCount; ++slot) {
        QCOMPARE(next.run->state().TestSlot[slot].question, slotsBefore[slot].question);
        QCOMPARE(next.run->state().TestSlot[slot].correct, slotsBefore[slot].correct);
        QCOMPARE(next.run->state().TestSlot[slot].chosen, slotsBefore[slot].chosen);
        QCOMPARE(next.run->wasOpened(slot), slot <= answeredBefore);
    }
    // Its own test now: nothing else waits.
    QVERIFY(!next.run->hasWaitingTest());

    // The same every-third rule completes the test, so the total over slots 1–40 is 27 whatever
    // answeredBefore was.
    answer(*next.run, answeredBefore + 1, TestSession::SlotCount);
    const int right = rightAnswersUpTo(*next.run, TestSession::SlotCount);
    QCOMPARE(right, 27); // 40 answered, every third (13 slots) wrongly
    QVERIFY(next.run->finish());
    QCOMPARE(next.run->result().right, right);
    next.run->recordResult();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // 27 of 40 is 67.5 %, and the row holds 68.
    QCOMPARE(m_course->rows("SELECT urok, ocenka, fio, data FROM jurnal"),
             QStringList{"Закон Ома|68|Иванов|" + today});

    // Recorded: a third run finds nothing waiting.
    QVERIFY(!nextRun().run->hasWaitingTest());
}

void TestTestRun::continuingIsDeclined()
{
    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, 5);
    m_run.reset();

    NextRun next = nextRun();
    QVERIFY(next.run->hasWaitingTest());
    // Dropping the kept test lets start draw anew with the seed of nextRun, with no answer carried
    // over.
    next.run->dropWaitingTest();
    QVERIFY(!next.run->hasWaitingTest());
    next.run->start();
    for (int slot = 1; slot <= TestSession::SlotCount; ++slot)
        QCOMPARE(next.run->chosenAnswer(slot), 0);

    // What waits now is the new test, as far as it went.
    next.run->open(2);
    next.run->choose(4);
    const auto newDraw = next.run->state().TestSlot;
    next.run.reset();
    NextRun third = nextRun();
    QVERIFY(third.run->hasWaitingTest());
    // The result is 1, not 2, the slot last opened. As in cutShortAndContinued, the first slot
    // without an answer is the one opened.
    QCOMPARE(third.run->resume(), 1);
    QCOMPARE(third.run->chosenAnswer(2), 4);
    for (int slot = 1; slot <= TestSession::SlotCount; ++slot)
        QCOMPARE(third.run->state().TestSlot[slot].question, newDraw[slot].question);
}

void TestTestRun::whatLeavesATestWaiting_data()
{
    QTest::addColumn<QString>("name");
    // Space-separated words: finish, start, ok for recordResult, and closed for resultClosed.
    QTest::addColumn<QString>("steps"); // after a start and five answers
    QTest::addColumn<bool>("waiting");

    QTest::newRow("a test in progress waits") << "Иванов" << "" << true;
    QTest::newRow("finished, the result not yet recorded, waits") << "Иванов" << "finish" << true;
    QTest::newRow("recorded with Ок leaves nothing") << "Иванов" << "finish ok" << false;
    QTest::newRow("the result window closed leaves nothing") << "Иванов" << "finish closed" << false;
    // "Ок" then records nothing: the new test goes on.
    QTest::newRow("a new start while the result is shown waits, also after Ок")
        << "Иванов" << "finish start ok" << true;
    QTest::newRow("nor does closing the result window end the new test")
        << "Иванов" << "finish start closed" << true;
    QTest::newRow("a learner without a name keeps nothing") << "" << "" << false;
}

void TestTestRun::whatLeavesATestWaiting()
{
    QFETCH(QString, name);
    QFETCH(QString, steps);
    QFETCH(bool, waiting);

    m_session->setLearner(name, "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, 5);
    // SkipEmptyParts turns the empty steps of some rows into no step at all.
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "finish")
            QVERIFY(m_run->finish());
        else if (step == "start")
            m_run->start();
        else if (step == "ok")
            m_run->recordResult();
        else if (step == "closed")
            m_run->resultClosed();
    }
    // Dropping the run without finish or recordResult plays the program stopping.
    m_run.reset();
    QCOMPARE(nextRun(name).run->hasWaitingTest(), waiting);
}

void TestTestRun::keptTestThatNoLongerFitsItsFolder()
{
    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, 10);
    m_run.reset();

    // The teacher cut the test down to one question meanwhile.
    m_course->writeFile("testy/om/otwet.txt", "C\r\n");
    NextRun next = nextRun();
    QVERIFY(next.run->hasWaitingTest());
    // The ten kept answers belong to questions of the five-line key. With only one line left,
    // resume gives 0 and the run holds a new draw: every slot has question 1 and no answer.
    QCOMPARE(next.run->resume(), 0);
    QVERIFY(next.run->isRunning());
    for (int slot = 1; slot <= TestSession::SlotCount; ++slot) {
        QCOMPARE(next.run->state().TestSlot[slot].question, 1);
        QCOMPARE(next.run->chosenAnswer(slot), 0);
    }
}

void TestTestRun::keptTestWhoseKeyIsGoneWaits()
{
    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, 10);
    m_run.reset();

    // The exact key bytes are saved so the restored key still fits the kept draw.
    const QByteArray key = m_course->readFile("testy/om/otwet.txt");
    QVERIFY(QFile::remove(m_course->filePath("testy/om/otwet.txt")));
    NextRun next = nextRun();
    // While the key is missing, resume throws, the run does not start and the kept test stays
    // waiting. Once the key is back, resume opens 11, the slot after the ten answered.
    QVERIFY_THROWS_EXCEPTION(AppError, next.run->resume());
    QVERIFY(!next.run->isRunning());
    QVERIFY(next.run->hasWaitingTest());

    m_course->writeFile("testy/om/otwet.txt", key);
    QCOMPARE(next.run->resume(), 11);
}

void TestTestRun::damagedKeptTestIsNotOffered()
{
    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");
    m_run->start();
    answer(*m_run, 1, 10);
    m_run.reset();

    const QString kept = QDir(m_course->path()).filePath(".korvelta-progress");
    const QStringList files = QDir(kept).entryList(QDir::Files);
    // One test kept so far gives exactly one file in the course's progress folder. It is then
    // overwritten with JSON text cut off mid-key.
    QCOMPARE(files.size(), 1);
    m_course->writeFile(".korvelta-progress/" + files.at(0), "{\"kind\": \"korvelta-test\", \"version\": 1, \"slo");
    NextRun next = nextRun();
    QVERIFY(!next.run->hasWaitingTest());
    next.run->start();
    QVERIFY(next.run->isRunning());
    // The unreadable kept file is neither offered nor reported. The new start keeps its own test
    // without a failure.
    QCOMPARE(next.run->takeKeepingFailure(), std::nullopt);
}

void TestTestRun::keepingThatFailsIsToldOncePerTest()
{
    // Neither the course folder nor the user's data can take the test.
    m_course->writeFile(".korvelta-progress", "in the way");
    // A plain file stands at each path where a progress folder would go, and the data folder is
    // pointed at the course's data folder.
    m_course->writeFile("data/progress", "in the way");
    m_run->progress().setDataFolder(m_course->filePath("data"));
    m_session->setLearner("Иванов", "ПИ-21");
    m_session->openTopic("Закон Ома");

    m_run->start();
    const std::optional<QString> failure = m_run->takeKeepingFailure();
    QVERIFY(failure);
    // The message starts with fixed text and an opening parenthesis. On failure, the whole message
    // is printed.
    QVERIFY2(failure->startsWith("Ход теста не удаётся сохранить на диске ("), qPrintable(*failure));
    answer(*m_run, 1, 3);
    // The failure is handed out once. Saving the answers of the same test raises no new report.
    QCOMPARE(m_run->takeKeepingFailure(), std::nullopt);
    // The test itself goes on in memory.
    QVERIFY(m_run->finish());
    // Slots 1–3 were answered with slot 3 wrong, which gives 2.
    QCOMPARE(m_run->result().right, 2);

    m_run->start();
    // A new start is a new test, so the failure is reported again.
    QVERIFY(m_run->takeKeepingFailure());
}

QTEST_GUILESS_MAIN(TestTestRun)

#include "tst_testrun.moc"
