#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A course on the test server set up the way a college sets one up: a
// teacher's and a learners' login role with passwords, a database that the
// teacher's role owns, and a course folder whose db1.sqlite holds a lesson with
// a test of ten questions (the key A, B, C, D, E, A, ...) and one without, and
// whose db1.connection names the teacher. Everything is removed again at the end.
class RoleCourse final
{
public:
    static inline const QString TestedLesson = QStringLiteral("Закон Ома");
    static inline const QString LessonWithoutTest = QStringLiteral("Без теста");
    static constexpr int Questions = 10;
    // The key's right answer of a question (1 to 5).
    static int rightAnswer(int question) { return (question - 1) % 5 + 1; }

    RoleCourse();
    ~RoleCourse();
    RoleCourse(const RoleCourse &) = delete;
    RoleCourse &operator=(const RoleCourse &) = delete;

    QString folder() const { return m_dir.filePath(QStringLiteral("course")); }
    QString learnersFolder() const { return m_dir.filePath(QStringLiteral("learners")); }
    QString teacher() const { return m_teacher; }
    QString learners() const { return m_learners; }
    QString teacherPassword() const { return QStringLiteral("учитель-1"); }
    QString learnersPassword() const { return QStringLiteral("class-2"); }
    // The course database as `role` with `password` reaches it.
    QString connectionString(const QString &role, const QString &password) const;

    // Runs korvelta-db in `folder` (the course's when empty); its exit code and output.
    int runTool(const QStringList &arguments, QString *output = nullptr, const QString &folder = QString()) const;

    // Runs one statement as a role: empty when it ran, else the server's text.
    QString execAs(const QString &role, const QString &password, const QString &sql) const;
    // Rows of a query on the course database as the server's superuser, each
    // row's values joined by '|'.
    QStringList rows(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_teacher;
    QString m_learners;
};
