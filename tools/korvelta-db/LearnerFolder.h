#pragma once

#include <QString>
#include <QStringList>

// The copy of a course on a server that the learners' machines run: every
// file of the course folder but the answer keys (otwet.txt, in any letter
// case), the local database and its leftovers (db1.sqlite, db1.mdb and their
// companions), the tree file's backup, hidden files and links; and a
// db1.connection that names the learners' role, the host and database as
// the teacher's, and no password. The copy is made beside the destination
// and renamed into it, so a failed copy leaves nothing half made.
namespace LearnerFolder {

struct Outcome
{
    int files = 0;
    QStringList skipped; // links and other files not copied, one line each
};

// `course`: the teacher's course folder, which holds db1.connection.
// `destination`: a new or empty folder. AppError (kind FileOpen when the
// course cannot be read, FileCreate when the copy cannot be written).
Outcome write(const QString &course, const QString &destination, const QString &learners);

// Whether a file of the course stays off the learners' machines.
bool isWithheld(const QString &relativePath);

} // namespace LearnerFolder
