#pragma once

#include <QString>
#include <QStringView>

#include <memory>

class QFile;

// Which files of a course folder its pages may be given. A course folder
// comes from elsewhere (a USB stick, a share), and its pages' scripts run
// with the learner's rights: they get regular files whose real path
// (symbolic links followed) lies inside the folder, and never the files the
// program keeps there for itself, nor hidden ones.
class CourseFileAccess final
{
public:
    // What an address names: a file a page may have and, for a part of a web
    // archive, the part's key after the archive's address.
    struct File
    {
        QString path;    // the real path; empty when the address names nothing a page may have
        QString address; // the file's own address, its names as on disk: "/uroki/urok1.htm"
        QString key;     // "/C:/Doc/urok2.files/image001.png" after "/uroki/urok2.mht"; empty for a whole file
    };

    explicit CourseFileAccess(const QString &folder);

    // The folder with its symbolic links resolved; empty when it does not exist.
    const QString &folder() const { return m_folder; }

    // What an address (a path inside the folder from '/', decoded) names, its
    // names found in any letter case, as the Windows courses write them. What
    // follows a file's name is a part key, which only a web archive has. A
    // refused file is answered like a missing one.
    File resolve(const QString &address) const;

    // The address of a file on disk, its names as written: null when the file
    // lies outside the folder, written outside or reached through a link that
    // leads out. A missing file has one when written under the folder.
    // Whether a page may have the file is resolve()'s to say.
    QString addressOf(const QString &diskPath) const;

    // Whether a page may have the file at `path`, written any way: a regular
    // file, its real path in the folder, neither its name nor its real one the
    // program's own or hidden.
    bool allows(const QString &path) const;

    // Opens a file that resolve() gave, checking once more what was opened:
    // the path may have been replaced by a link since. Null when refused.
    std::unique_ptr<QFile> open(const QString &path) const;

    // Whether a file's name is one the program keeps in a course for itself
    // (CourseSchema::PrivateFiles), in any letter case, or such a name with
    // what is written beside it: the database's journal, write-ahead log and
    // shared memory, the topic tree's backup, a copy being written.
    static bool isPrivateName(QStringView name);

private:
    // The checks on a real path: in the folder, no hidden name below it, not the program's own.
    bool allowsRealPath(const QString &real) const;

    QString m_folder; // real path
    QString m_given;  // as handed in, made absolute
};
