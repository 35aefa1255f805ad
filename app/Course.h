#pragma once

#include "TopicTreeFile.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class TableCursor;

// The course folder the program runs in, and the steps that open it: the
// import of a folder made for the Windows program, the database and its
// tables, the topic tree file. It is the one place that knows the folder;
// the windows' AppDir is filled from it.
class Course final
{
    Q_DISABLE_COPY_MOVE(Course)

public:
    // Runs one step of the opening: what it throws is shown, and the next step goes on.
    using StepRunner = std::function<void(const std::function<void()> &step)>;
    using Notify = std::function<void(const QString &)>;

    // The folder the program was started in, or was moved to by the course chooser.
    static QString currentFolder();

    explicit Course(const QString &folder = currentFolder());

    // The folder, as paths are joined to it (AppDir).
    const QString &appDir() const { return m_folder; }
    // One of the course's own files, in the form the page viewer and the
    // messages are handed paths: AppDir + "\" + name.
    QString file(QLatin1String name) const;
    // The same file on disk.
    QString fileOnDisk(QLatin1String name) const;
    // The tables are on a server: the folder holds db1.connection.
    bool isOnServer() const;

    // Opens the course's database in the steps the program shows one by one:
    // a folder of the Windows program (db1.mdb only) is imported first, and
    // `notify` told the outcome; then the connection; then each table. A step
    // that fails is reported by `run`, and the program goes on with what opened.
    // The first table is the lessons; the others (the journal and the
    // password) are not opened for a learner's role on a server, which may not
    // read them: then the result is false.
    bool openDatabase(const QString &connectionName, const QList<TableCursor *> &tables, const StepRunner &run,
                      const Notify &notify) const;
    // The course's db1.connection, as the server is reached (empty for a course in db1.sqlite).
    QString connectionString() const;

    // Reads the topic tree file and remembers what it read: the base that a
    // later save compares the file on disk with. Throws AppError when the file
    // cannot be read at all.
    TopicTreeFile::ReadResult readTopicTree();
    // The editor added or removed a topic: this copy's tree is to be saved.
    void noteTopicTreeChanged();

    // What saving did with the tree file.
    enum class TreeSave {
        Unchanged,  // this copy changed nothing: the file was not touched
        Written,    // our tree, over the file as this copy read it
        Merged,     // the file had changed meanwhile: both changes are in it
        KeptBeside, // they clashed: ours (with their other changes) in the
                    // file, theirs whole in a dated copy beside it
    };
    // Writes the tree back when this copy changed it. When another copy changed
    // the file since it was read, the two are merged (TopicTreeMerge); what
    // cannot be merged stays in a dated copy of the other version beside the
    // file, and `notify` is told once which file holds what. A file read only
    // up to a bad line is first copied to a .bak file, and `notify` told where.
    // Throws AppError when a file cannot be read or written; the file is then
    // as it was.
    TreeSave saveTopicTree(const QVector<TopicNode> &nodes, const Notify &notify);
    QString topicTreePath() const;

private:
    // The tree file as this copy last read or wrote it.
    struct TreeBase
    {
        bool read = false;
        QByteArray bytes;
        QVector<TopicNode> nodes;
        bool incomplete = false; // read only up to a bad line
    };

    void backUpIncompleteTree(const QString &path, const Notify &notify) const;

    QString m_folder;
    TreeBase m_treeBase;
    bool m_treeChanged = false;
};
