#include "TestRun.h"

#include "AppError.h"
#include "Course.h"
#include "CourseSchema.h"
#include "CourseServer.h"
#include "CourseSession.h"

#include <QUuid>

#include <utility>

TestRun::TestRun(const Course &course, CourseSession &session)
    : m_course(course)
    , m_session(session)
    , m_progress(course.appDir())
{
}

namespace {

QString newAttempt()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

void TestRun::start()
{
    // The answers of this run's earlier test are cleared: it is not kept either.
    stopKeeping();
    m_test.seedGenerator();
    m_test.clearForStart();
    // The folder is that of the lesson current now, not when the window was opened.
    m_test.setTestDir(m_session.currentLessonValue(CourseSchema::Lesson::Test));
    loadKey();
    m_test.drawSlots();
    startKeeping(currentIdentity(), {});
}

void TestRun::loadKey()
{
    m_recorded = false;
    m_server = m_session.gradingServer();
    // Said before the learner answers forty questions, not at the finish.
    if (m_server && m_session.learnerName().isEmpty()) {
        throw AppError(QStringLiteral("Тест оценивается только для ученика, назвавшего себя: введите ФИО на начальном "
                                      "экране"));
    }
    m_lesson = m_session.currentLessonTitle();
    if (m_server)
        m_test.useServerKey(m_server->questionCount(m_lesson));
    else
        m_test.readKey(m_course.appDir());
    m_attempt = newAttempt();
}

QString TestRun::open(int slot)
{
    m_test.open(slot);
    if (slot >= 1 && slot <= TestSession::SlotCount)
        m_opened[slot] = true;
    keepProgress();
    return m_test.pagePath(m_course.appDir(), slot);
}

int TestRun::chosenAnswer(int slot) const
{
    return slot >= 1 && slot <= TestSession::SlotCount ? m_test.TestSlot[slot].chosen : 0;
}

void TestRun::choose(int answer)
{
    m_test.choose(answer);
    keepProgress();
}

bool TestRun::finish()
{
    if (m_server)
        return finishOnServer();
    return m_test.finish();
}

bool TestRun::finishOnServer()
{
    if (!m_test.canFinish())
        return false;
    QVector<int> questions;
    QVector<int> answers;
    for (int slot = 1; slot <= TestSession::SlotCount; ++slot) {
        questions << m_test.TestSlot[slot].question;
        answers << m_test.TestSlot[slot].chosen;
    }
    const CourseServer::Grade grade = m_server->grade(m_attempt, m_lesson, m_session.learnerName(),
                                                      m_session.learnerGroup(), questions, answers);
    m_test.applyGrade(grade.right, grade.wrong);
    m_recorded = true;
    // Recorded: the finished test waits for nobody.
    stopKeeping();
    // Grading the finished test again is an attempt of its own.
    m_attempt = newAttempt();
    return true;
}

TestResult TestRun::result() const
{
    return {m_test.RightCount, m_test.WrongCount};
}

void TestRun::recordResult()
{
    const TestResult graded = result();
    if (!graded.isGradable())
        return;
    // The server recorded the result as it graded it.
    if (!m_recorded) {
        QVector<JournalRows::SlotAnswer> answers;
        for (int slot = 1; slot <= TestSession::SlotCount; ++slot) {
            const TestSlotState &state = m_test.TestSlot[slot];
            answers.append({state.question, state.chosen, state.isRight()});
        }
        m_session.recordTestResult(graded.percent(), answers);
    }
    // Recorded: the finished test waits for nobody.
    if (!m_test.running)
        stopKeeping();
}

std::optional<TestIdentity> TestRun::currentIdentity() const
{
    // Without a name nothing is recorded, and nothing is kept either.
    const QVariant test = m_session.currentLessonValue(CourseSchema::Lesson::Test);
    if (m_session.learnerName().isEmpty() || test.isNull())
        return std::nullopt;
    return TestIdentity{m_session.learnerName(), m_session.learnerGroup(), m_session.currentLessonTitle(),
                        test.toString()};
}

bool TestRun::hasWaitingTest() const
{
    const std::optional<TestIdentity> identity = currentIdentity();
    return identity && identity != m_kept && m_progress.find(*identity).has_value();
}

int TestRun::resume()
{
    const std::optional<TestIdentity> identity = currentIdentity();
    const std::optional<KeptTest> kept = identity ? m_progress.find(*identity) : std::nullopt;
    if (!kept) {
        start();
        return 0;
    }
    stopKeeping();
    // The steps of a start up to the key; the draw is the kept one.
    m_test.clearForStart();
    m_test.setTestDir(m_session.currentLessonValue(CourseSchema::Lesson::Test));
    loadKey();
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        if (kept->drawn.at(i).question > m_test.questionCount) {
            m_progress.drop(*identity);
            start();
            return 0;
        }
    }
    for (int i = 1; i <= TestSession::SlotCount; ++i)
        m_test.TestSlot[i] = kept->drawn.at(i);
    m_test.CurrentSlot = kept->currentSlot;
    m_test.running = true;
    startKeeping(identity, kept->opened);

    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        if (m_test.TestSlot[i].chosen == 0)
            return i;
    }
    return kept->currentSlot > 0 ? kept->currentSlot : 1;
}

void TestRun::dropWaitingTest()
{
    if (const std::optional<TestIdentity> identity = currentIdentity())
        m_progress.drop(*identity);
}

bool TestRun::wasOpened(int slot) const
{
    return slot >= 1 && slot <= TestSession::SlotCount && m_opened[slot];
}

void TestRun::resultClosed()
{
    // A test started since the finish goes on being kept.
    if (!m_test.running)
        stopKeeping();
}

std::optional<QString> TestRun::takeKeepingFailure()
{
    return std::exchange(m_keepingFailure, std::nullopt);
}

void TestRun::startKeeping(const std::optional<TestIdentity> &identity, const OpenedSlots &opened)
{
    m_opened = opened;
    m_kept = identity;
    m_keepingFailed = false;
    keepProgress();
}

void TestRun::keepProgress()
{
    if (!m_kept)
        return;
    KeptTest test;
    test.identity = *m_kept;
    for (int i = 1; i <= TestSession::SlotCount; ++i)
        test.drawn[i] = m_test.TestSlot[i];
    test.opened = m_opened;
    test.currentSlot = m_test.CurrentSlot;
    try {
        m_progress.keep(test);
    } catch (const AppError &error) {
        if (!m_keepingFailed) {
            m_keepingFailed = true;
            m_keepingFailure = QStringLiteral("Ход теста не удаётся сохранить на диске (%1). Тест можно продолжать, "
                                              "но если работа программы прервётся, ответы будут потеряны.")
                                   .arg(error.message());
        }
    }
}

void TestRun::stopKeeping()
{
    if (m_kept)
        m_progress.drop(*m_kept);
    m_kept.reset();
}
