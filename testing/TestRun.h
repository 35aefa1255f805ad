#pragma once

#include "Grading.h"
#include "TestSession.h"

#include <QString>

class Course;
class CourseSession;

// A test in the course, from its start to its record in the journal: the
// folder is the test of the lesson current at the start, the answers are
// given slot by slot, the finish grades the slots, and the result is recorded
// for the learner. The test window and the result window show it and forward
// their buttons to it.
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
    // The answer chosen in a slot, 0 for none.
    int chosenAnswer(int slot) const;
    // An answer button: the current slot's answer (none before the first open).
    void choose(int answer);
    // "Закончить  тест": grades the running test, or again the one last
    // finished; false, with nothing changed, when there is none to grade.
    bool finish();

    // The counts of the last finish.
    TestResult result() const;
    // "Ок" on the result: records the percent for the learner; nothing when a
    // start since the finish has cleared the counts.
    void recordResult();

private:
    const Course &m_course;
    CourseSession &m_session;
    TestSession m_test;
};
