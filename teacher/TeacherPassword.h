#pragma once

#include <QString>

class CourseServer;
class TableCursor;

// The editing password. On a course in db1.sqlite it is the hash in the first
// row of pas. On a course whose server grades, it is the password of the role
// that owns the course's tables: it is checked by signing in as that role, so
// that the editor then works with the teacher's rights, and pas is not used.
class TeacherPassword final
{
    Q_DISABLE_COPY_MOVE(TeacherPassword)

public:
    // `server`: the course's server, null for a course in db1.sqlite.
    TeacherPassword(TableCursor &passwords, CourseServer *server);

    // "Ок": whether `typed` opens the editing tools. On a server a wrong one
    // also signs out a teacher signed in before.
    bool open(const QString &typed);
    // "Сменить пароль": whether `typed` may set a new password.
    bool verify(const QString &typed);
    // Stores the new password; AppError when it cannot be stored.
    void change(const QString &password);

private:
    bool onServer() const;

    TableCursor &m_passwords;
    CourseServer *m_server;
};
