#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

class TableCursor;

// What a course on a PostgreSQL server does on the server itself, once
// korvelta-db upload has installed its grading there: tests graded against
// keys that only the teacher's role reads, visits and results recorded with
// the server's date, and the teacher signed in as the role that owns the
// course's tables. A course uploaded without it keeps today's ways: grades()
// says which. The server's own text comes back as AppError.
class CourseServer final
{
    Q_DISABLE_COPY_MOVE(CourseServer)

public:
    struct Grade
    {
        int right = 0;
        int wrong = 0;
        int percent = 0;
    };

    // `connectionName` is the open connection of the data module's tables
    // (lessons, journal, passwords, in that order); `connectionString` the
    // course's db1.connection, which a sign-in follows for everything but the role.
    CourseServer(const QString &connectionName, const QString &connectionString, const QList<TableCursor *> &tables);
    ~CourseServer();

    // The installation of the grading on a server: its tables and functions,
    // in the schema of the course's tables (korvelta-db upload).
    static void install(const QString &connectionName);

    // Whether the server grades: asked once it answers, then remembered.
    bool grades();
    // Whether the connection's role may read the journal: the teacher's may,
    // a learner's may not (its copy opens the lesson table only).
    static bool readsJournal(const QString &connectionName);

    // The number of questions of the test of the lesson titled `lesson`.
    int questionCount(const QString &lesson);
    // Grades and records one finished test; the same `attempt` asked again
    // returns the first answer and records nothing more.
    Grade grade(const QString &attempt, const QString &lesson, const QString &learner, const QString &group,
                const QVector<int> &questions, const QVector<int> &answers);
    void recordVisit(const QString &lesson, const QString &learner, const QString &group);

    // Files the answer key in `keyFile` under the folder of the lesson test
    // value `testValue`, replacing one filed before. Run within a transaction;
    // AppError when the key cannot be read or is empty or too long.
    static void storeKey(const QString &connectionName, const QString &testValue, const QString &keyFile);
    // The same in a transaction of its own, on the connection in use (the
    // editor's: a test attached to a lesson goes to the server at once).
    void storeKeyNow(const QString &testValue, const QString &keyFile);

    // The role that owns the course's tables: the teacher's.
    QString tablesOwner();
    // Connects as the tables' owner with `password` and opens the tables again
    // on that connection. False, with nothing changed, when the server refuses
    // the password; AppError for any other failure.
    bool signInTeacher(const QString &password);
    // Back to the course's own connection (a wrong password after a right one).
    void signOutTeacher();
    bool teacherSignedIn() const { return !m_teacherConnection.isEmpty(); }
    // The signed-in teacher's new password, stored as a SCRAM verifier made
    // here: the password itself never reaches the server.
    void changeTeacherPassword(const QString &password);

    // The connection every call uses now: the course's, or the teacher's.
    QString connectionName() const;

private:
    void reopenTables(const QString &connectionName);

    QString m_connectionName;
    QString m_connectionString;
    QList<TableCursor *> m_tables;
    QString m_teacherConnection;
    QString m_teacherRole;
    std::optional<bool> m_grades;
};
