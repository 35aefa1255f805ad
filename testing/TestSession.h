#pragma once

#include "AnswerKeyFile.h"
#include "CourseSchema.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <random>

// One of the 40 places of a test: which question it shows, that question's
// right answer when it was drawn, and the answer chosen (0 none, 1 to 5 = A to E).
struct TestSlotState
{
    int question = 0;
    quint8 correct = 0;
    quint8 chosen = 0;

    // A key line without an answer leaves the right answer 0; an empty slot must not match it.
    bool isRight() const { return chosen != 0 && chosen == correct; }
};

// The state of the test window, kept for the whole run and between tests, and
// the rules of starting, answering and finishing a test. The window calls the
// steps of a start one by one, so that a step that fails leaves the earlier
// ones done.
class TestSession final
{
public:
    static constexpr int SlotCount = 40;

    // Entries 1 to CourseSchema::MaxQuestions: the right answers (0 to 5) of the questions; entry 0 is unused.
    std::array<quint8, CourseSchema::MaxQuestions + 1> AnswerKey{};
    // Slots 1 to SlotCount; slot 0 is unused.
    std::array<TestSlotState, SlotCount + 1> TestSlot{};
    // The slot last opened with a number button; 0 before the first one.
    int CurrentSlot = 0;
    // Whether a slot was opened since the last start: CurrentSlot outlives a start.
    bool openedSinceStart = false;
    // "\" and the folder part of the lesson's test value, as text.
    QString TestDir;
    int RightCount = 0;
    int WrongCount = 0;
    // The number of questions of the last key read.
    int questionCount = 0;
    // From a successful start to the finish.
    bool running = false;
    // A test was finished and no start has been made since: its slots can be graded again.
    bool finished = false;

    // Where a start takes the generator's seed from; the clock unless a test says otherwise.
    std::function<quint32()> seedSource = clockSeed;
    static quint32 clockSeed();

    // The steps of a start, in order.
    void seedGenerator();
    // Counts to 0 and every chosen answer cleared.
    void clearForStart();
    // Takes the test folder from the lesson row's test value; a Null value cannot
    // be converted to text, and the folder stays as it was.
    void setTestDir(const QVariant &testValue);
    // Reads the key file into AnswerKey. A key that cannot be read, is empty or
    // is longer than CourseSchema::MaxQuestions stops the start with an AppError.
    void readKey(const QString &appDir);
    // Instead of reading the key: a key that a server keeps, of which only the
    // number of questions is known here (the slots then hold no right answers).
    // AppError for a number the test cannot hold.
    void useServerKey(int questions);
    // Fills every slot with a question drawn at random from 1 to questionCount; the test runs.
    void drawSlots();

    QString keyPath(const QString &appDir) const;
    // The key file on disk of the test that a lesson's test value names.
    static QString keyFileOf(const QString &appDir, const QString &testValue);
    // The page of a question of that test, as the test window shows it.
    static QString questionPage(const QString &appDir, const QString &testValue, int question);
    QString pagePath(const QString &appDir, int slot) const;

    // A number button: the slot becomes current.
    void open(int slot);
    // The slot the arrow keys go to, `step` slots from the current one (-1
    // back, +1 on), staying within 1 to SlotCount; the first slot while none
    // was opened since the start.
    int neighbourSlot(int step) const;
    // An answer button: the chosen answer of the current slot (none before the first open).
    void choose(int answer);

    // Grades the running test, or again the one last finished (with any answer
    // changed since), into RightCount and WrongCount, and stops it. False, with
    // nothing changed, before the first start and after a start that failed:
    // those slots hold no test of this run. A slot left unanswered is never right.
    bool finish();
    // Whether finish() has a test to grade.
    bool canFinish() const { return running || finished; }
    // The counts a server graded the slots to; the test stops as finish() stops it.
    void applyGrade(int right, int wrong);

private:
    void applyKey(const std::vector<quint8> &answers);

    std::mt19937 m_random;
};
