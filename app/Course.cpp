#include "Course.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "CourseServer.h"
#include "LessonPaths.h"
#include "MdbImport.h"
#include "TableCursor.h"
#include "TopicTreeMerge.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString Course::currentFolder()
{
    return QDir::currentPath();
}

Course::Course(const QString &folder)
    : m_folder(folder)
{
}

QString Course::file(QLatin1String name) const
{
    return LessonPaths::join(m_folder, name);
}

QString Course::fileOnDisk(QLatin1String name) const
{
    return QDir(m_folder).filePath(name);
}

bool Course::isOnServer() const
{
    return QFileInfo::exists(fileOnDisk(CourseSchema::ConnectionFile));
}

QString Course::connectionString() const
{
    return isOnServer() ? CourseDatabase::readConnectionFile(fileOnDisk(CourseSchema::ConnectionFile)) : QString();
}

bool Course::openDatabase(const QString &connectionName, const QList<TableCursor *> &tables, const StepRunner &run,
                          const Notify &notify) const
{
    // A folder whose database is on the server has nothing to import.
    if (!isOnServer()) {
        run([&] {
            if (const std::optional<QString> imported = MdbImport().importFolder(m_folder))
                notify(*imported);
        });
    }
    // An unreachable server is the same "cannot be opened" case as a missing
    // file, with the server's own text. A connection lost later is made again
    // by the next command that needs it (CourseDatabase::connection).
    bool connected = false;
    run([&] {
        CourseDatabase::openFolder(connectionName, m_folder);
        connected = true;
    });
    bool readsAll = true;
    if (connected && isOnServer())
        run([&] { readsAll = CourseServer::readsJournal(connectionName); });
    // A course file made before the answers of tests were kept gets their
    // table; a file that cannot be written keeps none, as it takes no rows.
    if (connected && !isOnServer()) {
        try {
            CourseDatabase::createSchema(connectionName);
        } catch (const AppError &) {
        }
    }
    for (TableCursor *table : tables) {
        table->setConnectionName(connectionName);
        if (readsAll || table == tables.first())
            run([table] { table->open(); });
    }
    return readsAll;
}

QString Course::topicTreePath() const
{
    return LessonPaths::toDisk(file(CourseSchema::TreeFile));
}

TopicTreeFile::ReadResult Course::readTopicTree()
{
    m_treeBase = TreeBase();
    m_treeChanged = false;
    const QString path = topicTreePath();
    const QByteArray bytes = TopicTreeFile::readBytes(path);
    TopicTreeFile::ReadResult tree = TopicTreeFile::parse(bytes);
    m_treeBase = {true, bytes, tree.nodes, tree.error.has_value()};
    return tree;
}

void Course::noteTopicTreeChanged()
{
    m_treeChanged = true;
}

namespace {

// A name beside the tree file for another copy's version of it, dated now.
QString datedCopyPath(const QString &path)
{
    const QString dated = path + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString candidate = dated;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dated + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Another copy may write the file between our look at it and our rename; a few
// rounds of looking again are enough for copies that close by hand.
constexpr int SaveRounds = 5;

} // namespace

void Course::backUpIncompleteTree(const QString &path, const Notify &notify) const
{
    // The rest of a file read only up to a bad line would be lost by the write.
    const QString backup = path + CourseSchema::TreeBackupSuffix;
    QFile::remove(backup);
    if (!QFile::copy(path, backup))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(backup, QStringLiteral("Copy failed")),
                       ErrorKind::FileCreate);
    notify(QStringLiteral("Файл %1 был прочитан не полностью. Его прежнее содержимое сохранено в файле %2.")
               .arg(path, backup));
}

Course::TreeSave Course::saveTopicTree(const QVector<TopicNode> &nodes, const Notify &notify)
{
    // A copy that changed nothing leaves the file to the copies that did; on a
    // read-only share it has nothing to write at all.
    if (!m_treeChanged || (m_treeBase.read && nodes == m_treeBase.nodes))
        return TreeSave::Unchanged;

    const QString path = topicTreePath();
    for (int round = 0; round < SaveRounds; ++round) {
        const std::optional<QByteArray> disk = TopicTreeFile::readIfExists(path);
        QVector<TopicNode> written = nodes;
        TreeSave outcome = TreeSave::Written;
        const bool changedMeanwhile = disk && (!m_treeBase.read || *disk != m_treeBase.bytes);
        if (changedMeanwhile) {
            const TopicTreeFile::ReadResult theirs = TopicTreeFile::parse(*disk);
            // A file that cannot be read whole is not merged: its unread rest would be lost.
            if (theirs.error) {
                outcome = TreeSave::KeptBeside;
            } else {
                const TopicTreeMerge::Result merged = TopicTreeMerge::merge(m_treeBase.nodes, nodes, theirs.nodes);
                written = merged.nodes;
                outcome = merged.clashed ? TreeSave::KeptBeside : TreeSave::Merged;
            }
        } else if (disk && m_treeBase.incomplete) {
            backUpIncompleteTree(path, notify);
        }

        QString beside;
        if (outcome == TreeSave::KeptBeside) {
            beside = datedCopyPath(path);
            TopicTreeFile::writeBytes(beside, *disk);
        }
        const QByteArray bytes = TopicTreeFile::serialize(written);
        const bool replaced = TopicTreeFile::writeBytes(path, bytes, [&] {
            return TopicTreeFile::readIfExists(path) == disk;
        });
        if (!replaced) {
            if (!beside.isEmpty())
                QFile::remove(beside);
            continue;
        }
        if (outcome == TreeSave::KeptBeside) {
            notify(QStringLiteral("Пока программа была открыта, другая копия программы изменила список тем в файле "
                                  "%1, и не все её изменения удалось соединить с вашими. В файле %1 сохранён ваш "
                                  "список тем вместе с теми изменениями другой копии, которые с ним не расходятся. "
                                  "Список тем другой копии целиком сохранён в файле %2.")
                       .arg(path, beside));
        }
        m_treeBase = {true, bytes, written, false};
        m_treeChanged = false;
        return outcome;
    }
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(path, QStringLiteral("The file keeps being changed by another program")),
                   ErrorKind::FileCreate);
}
