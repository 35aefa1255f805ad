#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Copies a course folder's db1.sqlite into the server database that the
// folder's db1.connection names, and installs there the grading of its tests:
// the three tables are created where missing, the grading's tables and
// functions put in, and every test key the lessons name filed. The whole is
// one transaction, so the server ends with all of the file's rows or with
// what it held before. With a learners' role, the teacher's role (the one the
// connection names) becomes the owner of the course's tables and the
// learners' role may read the lessons, record visits and have tests graded,
// and nothing else.
class CourseUpload final
{
    Q_DISABLE_COPY_MOVE(CourseUpload)

public:
    enum class Outcome { Copied, RefusedJournalHasRows };

    struct Counts
    {
        int lessons = 0;
        int journal = 0;
        int answers = 0;
        int passwords = 0;
        int keys = 0;
    };

    // Opens db1.sqlite and the server; AppError when either cannot be opened.
    explicit CourseUpload(const QString &folder);
    ~CourseUpload();

    // Without `force`, a server journal that already has rows is left alone.
    // `learners`: the learners' role, empty for one role with every right.
    // AppError when the copy fails or the role cannot be used (the server is
    // then as it was).
    Outcome run(bool force, const QString &learners = QString());

    Counts copied() const { return m_copied; }
    qint64 serverJournalRows() const { return m_serverJournalRows; }
    // The teacher's role: the one the folder's db1.connection names.
    QString teacherRole() const { return m_teacherRole; }
    // Lessons whose test key could not be filed, one line each.
    QStringList notes() const { return m_notes; }

private:
    int copyTable(const QString &table, const QStringList &columns, const QString &order);
    void checkLearnersRole(const QString &learners);
    void fileKeys();
    void grantRights(const QString &learners);

    QString m_folder;
    QString m_file;
    QString m_server;
    Counts m_copied;
    qint64 m_serverJournalRows = 0;
    QString m_teacherRole;
    QStringList m_notes;
};
