/*
 * Builds the learners' copy of a server course. write checks the source, prepares the learners'
 * connection string and checks the destination before touching the disk. It then copies every file
 * that isWithheld lets through into a ".partial" folder beside the destination and writes the new
 * connection file there. Finally it moves that folder into place. Any failure removes the partial
 * folder; errors of writing carry ErrorKind::FileCreate.
 */
#include "LearnerFolder.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace LearnerFolder {

namespace {

[[noreturn]] void cannotWrite(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason), ErrorKind::FileCreate);
}

// The teacher's connection string with user replaced by the learners' role and the password and
// passfile keys dropped, so nothing of the teacher's login reaches the copy.
QString learnersConnection(const QString &course, const QString &learners)
{
    const QString teacher =
        CourseDatabase::readConnectionFile(QDir(course).filePath(CourseSchema::ConnectionFile));
    // The learners' password comes from their own machine: ~/.pgpass, PGPASSWORD or a service file.
    return QStringLiteral("# The learners' connection to the course's server: their role, no password in it.\n")
        + CourseDatabase::rewrittenConnectionString(teacher, {{QStringLiteral("user"), learners}},
                                                    {QStringLiteral("password"), QStringLiteral("passfile")})
        + QLatin1Char('\n');
}

void copyFile(const QString &from, const QString &to)
{
    // Parent folders are made on demand; this is also how the copy's folders come into being, so
    // folders with no copied files are not recreated.
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        cannotWrite(QFileInfo(to).absolutePath(), QStringLiteral("the folder cannot be made"));
    if (!QFile::copy(from, to))
        cannotWrite(to, QStringLiteral("the file cannot be copied"));
}

} // namespace

// Paths are relative to the course folder with '/' separators. A segment starting with '.' hides
// the whole subtree, and the answer key is withheld at any depth, in any letter case. The
// database, access and connection files, and names that begin with one of them followed by '-'
// (such as db1.sqlite-wal), are withheld only in the top folder: "sub/db1.sqlite" has two parts
// and is copied.
bool isWithheld(const QString &relativePath)
{
    const QString name = QFileInfo(relativePath).fileName();
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part.startsWith(QLatin1Char('.')); }))
        return true;
    if (name.compare(CourseSchema::AnswerKeyFile, Qt::CaseInsensitive) == 0)
        return true;
    if (parts.size() != 1)
        return false;
    // The course folder's own files: the database stays with the teacher, and
    // the connection is written anew.
    for (const QLatin1String own : {CourseSchema::DatabaseFile, CourseSchema::AccessFile, CourseSchema::ConnectionFile}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0 || name.startsWith(QString(own) + QLatin1Char('-'), Qt::CaseInsensitive))
            return true;
    }
    return name.compare(QString(CourseSchema::TreeFile) + QStringLiteral(".bak"), Qt::CaseInsensitive) == 0;
}

Outcome write(const QString &course, const QString &destination, const QString &learners)
{
    const QDir source(course);
    if (!QFileInfo(source.filePath(CourseSchema::ConnectionFile)).isFile()) {
        throw AppError(QStringLiteral("%1 holds no %2: the learners' folder is for a course on a server")
                           .arg(QDir::toNativeSeparators(source.absolutePath()), CourseSchema::ConnectionFile),
                       ErrorKind::FileOpen);
    }
    const QString connection = learnersConnection(course, learners);
    const QFileInfo target(destination);
    // A destination that is a file, or a folder holding anything, hidden and system entries
    // included, is refused, so nothing of the user's is ever replaced.
    if (target.exists() && (!target.isDir() || !QDir(destination).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)))
        cannotWrite(destination, QStringLiteral("the folder is not empty"));
    // Not inside the course: the copy would copy itself.
    const QString sourcePath = QDir::cleanPath(source.canonicalPath()) + QLatin1Char('/');
    // Both paths get a trailing '/' before the comparison. With the course at /a/c, the target
    // /a/c/out is refused, while /a/cx is not taken for a folder inside it; a target equal to the
    // course is refused too.
    const QString targetPath = QDir::cleanPath(target.absoluteFilePath());
    if ((targetPath + QLatin1Char('/')).startsWith(sourcePath))
        cannotWrite(destination, QStringLiteral("the learners' folder cannot lie inside the course"));

    // The partial folder lies beside the target, so the final rename stays within one parent
    // folder. A leftover from an earlier failed run is removed first.
    const QString partial = targetPath + QStringLiteral(".partial");
    QDir(partial).removeRecursively();
    Outcome outcome;
    try {
        QDirIterator it(source.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo file = it.fileInfo();
            const QString relative = source.relativeFilePath(path);
            // Links are checked before isDir, so a link to a folder is reported and not followed.
            if (file.isSymLink()) {
                outcome.skipped << QStringLiteral("%1: a link, not copied").arg(relative);
                continue;
            }
            // Directories are skipped here; their files are copied one by one, and copyFile
            // creates the folders they need.
            if (file.isDir() || isWithheld(relative))
                continue;
            if (!file.isFile()) {
                outcome.skipped << QStringLiteral("%1: not a regular file, not copied").arg(relative);
                continue;
            }
            copyFile(path, QDir(partial).filePath(relative));
            ++outcome.files;
        }
        // The course's own connection file was withheld above; the learners' version is written in
        // its place. It is not counted in outcome.files.
        QSaveFile file(QDir(partial).filePath(CourseSchema::ConnectionFile));
        if (!file.open(QIODevice::WriteOnly) || file.write(connection.toUtf8()) < 0 || !file.commit())
            cannotWrite(file.fileName(), file.errorString());
        // Only an existing, empty target is removed, since the emptiness check above; rename
        // cannot move over an existing folder.
        if (target.exists() && !QDir().rmdir(targetPath))
            cannotWrite(destination, QStringLiteral("the empty folder cannot be replaced"));
        if (!QDir().rename(partial, targetPath))
            cannotWrite(destination, QStringLiteral("the copy cannot be moved into place"));
    } catch (...) {
        QDir(partial).removeRecursively();
        throw;
    }
    return outcome;
}

} // namespace LearnerFolder
