#pragma once

#include "Grading.h"
#include "TestProgress.h"
#include "TestSession.h"

#include <QString>

#include <array>
#include <optional>

class Course;
class CourseServer;
class CourseSession;

// A test in the course, from its start to its record in the journal: the
// folder is the test of the lesson current at the start, the answers are
// given slot by slot, the finish grades the slots, and the result is recorded
// for the learner. Where the course's server grades, the key stays there: the
// start asks it how many questions the test has, and the finish sends it the
// questions drawn and the answers given, and it grades and records them at
// once. The test window and the result window show it and forward their buttons.
class TestRun final
{
    Q_DISABLE_COPY_MOVE(TestRun)

public:
    TestRun(const Course &course, CourseSession &session);

    // The course whose tests run: its folder holds the question pages.
    const Course &course() const { return m_course; }

    // The state of the test, kept for the whole run and between tests.
    const TestSession &state() const { return m_test; }
    TestSession &state() { return m_test; }
    bool isRunning() const { return m_test.running; }

    // "Начать  тест": a new draw from the current lesson's test folder, every
    // answer cleared. A step that fails throws and leaves the earlier steps
    // done: the counts 0, the answers cleared, and (when the lesson names a
    // test) the new folder.
    void start();
    // A number button: the slot becomes current; returns the page of its question.
    QString open(int slot);
    // The slot an arrow key opens: the next (+1) or previous (-1) one.
    int neighbourSlot(int step) const { return m_test.neighbourSlot(step); }
    // The answer chosen in a slot, 0 for none.
    int chosenAnswer(int slot) const;
    // An answer button: the current slot's answer (none before the first open).
    void choose(int answer);
    // "Закончить  тест": grades the running test, or again the one last
    // finished; false, with nothing changed, when there is none to grade.
    // Where the server grades, an AppError with its text leaves the test as
    // it was: a finish once the server is back records it once.
    bool finish();

    // The counts of the last finish.
    TestResult result() const;
    // "Ок" on the result: records the percent for the learner; nothing when a
    // start since the finish has cleared the counts, or when the server
    // recorded the result as it graded it.
    void recordResult();

    // A test cut short. From the draw until its result is recorded or its
    // result window closed, a named learner's test is kept on disk at every
    // step (TestProgress), so that a machine that stops loses no answer.

    // A test of the current learner in the current lesson, kept by an earlier
    // run or another copy, waiting to be continued. The test this run keeps is not.
    bool hasWaitingTest() const;
    // The waiting test comes back as it was left, running; returns the slot to
    // show: the first without an answer (the one last opened when all have one).
    // Throws like a start when the key cannot be read, and leaves the kept test
    // for later. A kept test that no longer fits the test folder is dropped and
    // a new test started instead; 0 is returned then.
    int resume();
    // The waiting test is dropped: a new start follows.
    void dropWaitingTest();
    // Whether the slot was opened during this test, also before it was cut short.
    bool wasOpened(int slot) const;
    // The result window closed without "Ок": nothing of the finished test is kept.
    void resultClosed();
    // Why the test in progress could not be kept on disk; told once a test.
    std::optional<QString> takeKeepingFailure();
    TestProgress &progress() { return m_progress; }

private:
    using OpenedSlots = std::array<bool, TestSession::SlotCount + 1>;

    // The key of a start or of a test continued: the server's where it
    // grades, the test folder's key file otherwise.
    void loadKey();
    bool finishOnServer();
    std::optional<TestIdentity> currentIdentity() const;
    void startKeeping(const std::optional<TestIdentity> &identity, const OpenedSlots &opened);
    void keepProgress();
    void stopKeeping();

    const Course &m_course;
    CourseSession &m_session;
    TestSession m_test;
    // Set at the start of a test that the server grades.
    CourseServer *m_server = nullptr;
    // The lesson the test was started for: its result is recorded under it.
    QString m_lesson;
    // Names the next grading to the server, so that one asked again after its
    // reply was lost is not recorded twice.
    QString m_attempt;
    bool m_recorded = false;

    TestProgress m_progress;
    // Whose test this run keeps on disk, while it keeps one.
    std::optional<TestIdentity> m_kept;
    OpenedSlots m_opened{};
    bool m_keepingFailed = false;
    std::optional<QString> m_keepingFailure;
};
