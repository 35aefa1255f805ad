#pragma once

#include "JournalRows.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class Course;
class CourseServer;
class TableCursor;

// The commands of the main window that a lesson row can offer, each governed
// by one column of the row.
enum class LessonCommand { Picture, Video, Narration, Test, Page, Program };

struct LessonCommandState
{
    LessonCommand command;
    bool available;
};

// The course's rules that the windows share: who the learner is, what goes
// into the journal for a visit and for a test, what a lesson row offers, and
// how a topic's lesson row comes and goes. It needs no window; the windows call it.
class CourseSession final
{
    Q_DISABLE_COPY_MOVE(CourseSession)

public:
    explicit CourseSession(const Course &course);

    // The lesson and journal tables of the data module, made after the first
    // windows, and the course's server for a course on one (null otherwise).
    void attachTables(TableCursor &lessons, TableCursor &journal, CourseServer *server = nullptr);
    // The server, when it grades the course's tests and records its journal
    // itself; null for a course in db1.sqlite and one uploaded without grading.
    // Throws AppError with the server's text when it cannot be asked.
    CourseServer *gradingServer() const;

    // The learner identity as typed on the start screen; journal rows are
    // written only while the name is not empty.
    void setLearner(const QString &name, const QString &group);
    QString learnerName() const { return m_learnerName; }
    QString learnerGroup() const { return m_learnerGroup; }

    // Makes the lesson titled `topic` current; with no match the row that was
    // current stays, and every later step uses it.
    void openTopic(const QString &topic);
    // The commands in the order the main window sets them, each available when
    // its column of the current lesson row is set.
    QVector<LessonCommandState> lessonCommands() const;
    static QString columnOf(LessonCommand command);
    // A column of the current lesson row, Null when it holds none.
    QVariant currentLessonValue(const QString &column) const;
    // The current lesson row's file named in `column`, when the column is not
    // Null and the file exists.
    std::optional<QString> existingLessonFile(const QString &column) const;
    QString currentLessonTitle() const;
    // Whether the current lesson's test can be taken: its test file exists;
    // or, where the server grades, the test names the answer key that the
    // learners' copy of the course does not hold, and its folder exists.
    bool testAvailable() const;

    // A visit to a topic (score 0) and a finished test (its percent) of the
    // named learner, dated today; nothing without a name. Where the server
    // grades, it records the visits itself, with its own date, and the tests
    // as it grades them (TestRun).
    void recordVisit(const QString &topic);
    // The answers of the test's slots are kept beside its row, where the
    // course's database has a place for them.
    void recordTestResult(int percent, const QVector<JournalRows::SlotAnswer> &answers = {});

    // A new lesson row holding only its title, posted at once; it stays the
    // current row. Throws when it cannot be posted (the row stays pending).
    void addTopicRow(const QString &title);
    // Deletes the lesson row titled `title`, if there is one.
    void removeTopicRow(const QString &title);

private:
    TableCursor &lessons() const;
    TableCursor &journal() const;
    void recordInJournal(const QString &lesson, int score);

    const Course &m_course;
    TableCursor *m_lessons = nullptr;
    TableCursor *m_journal = nullptr;
    CourseServer *m_server = nullptr;
    // Whether the database keeps answers: asked once.
    mutable std::optional<bool> m_keepsAnswers;
    QString m_learnerName;
    QString m_learnerGroup;
};
