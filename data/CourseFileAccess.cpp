#include "CourseFileAccess.h"

#include "CourseSchema.h"
#include "LessonPaths.h"
#include "MhtArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isHiddenName(QStringView name)
{
    return name.startsWith(QLatin1Char('.'));
}

// `path` written below `root`, as an address from '/'; null when it is not below it.
QString addressBelow(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.size() <= root.size() || !path.startsWith(root))
        return QString();
    if (root.endsWith(QLatin1Char('/')))
        return path.mid(root.size() - 1);
    return path.at(root.size()) == QLatin1Char('/') ? path.mid(root.size()) : QString();
}

bool hasHiddenName(const QString &address)
{
    for (const QStringView name : QStringView(address).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (isHiddenName(name))
            return true;
    }
    return false;
}

bool hasDotSegment(const QString &path)
{
    for (const QStringView name : QStringView(path).split(QLatin1Char('/'))) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return true;
    }
    return false;
}

// The entry of `dir` that `name` names, in any letter case; a name written
// with Windows separators (from an address's %5C) may name several levels.
// Null when there is none. Never a step up or a stay.
QString entryOf(const QString &dir, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QString();
    if (QFileInfo::exists(dir + QLatin1Char('/') + name))
        return name;
    const QString match = LessonPaths::entryIgnoringCase(dir, name);
    if (!match.isEmpty())
        return match;
    if (!name.contains(QLatin1Char('\\')))
        return QString();
    QString path;
    QString at = dir;
    for (const QString &piece : name.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        const QString found = entryOf(at, piece);
        if (found.isNull())
            return QString();
        path += path.isEmpty() ? found : QLatin1Char('/') + found;
        at += QLatin1Char('/') + found;
    }
    return path;
}

// The real path of what `fd` is open on; empty where the system does not say.
QString openedPath(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(PATH_MAX + 1, Qt::Uninitialized);
    const ssize_t size = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (size <= 0 || size >= target.size())
        return QString();
    target.truncate(size);
    return QFile::decodeName(target);
}

} // namespace

CourseFileAccess::CourseFileAccess(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    m_folder = info.canonicalFilePath();
    m_given = QDir::cleanPath(info.absoluteFilePath());
}

CourseFileAccess::File CourseFileAccess::resolve(const QString &address) const
{
    if (m_folder.isEmpty())
        return {};
    QString walked = m_folder;
    QString own;
    qsizetype at = 0;
    while (at < address.size()) {
        if (address.at(at) == QLatin1Char('/')) {
            ++at;
            continue;
        }
        qsizetype end = address.indexOf(QLatin1Char('/'), at);
        if (end < 0)
            end = address.size();
        const QString found = entryOf(walked, address.mid(at, end - at));
        if (found.isNull())
            return {};
        walked += QLatin1Char('/') + found;
        own += QLatin1Char('/') + found;
        const QFileInfo info(walked);
        if (info.isFile()) {
            // What follows a file's name is a part of it, which only an archive has.
            const QString key = address.mid(end);
            if (!key.isEmpty() && !MhtArchive::isArchiveName(walked))
                return {};
            if (hasHiddenName(own) || isPrivateName(info.fileName()))
                return {};
            const QString real = info.canonicalFilePath();
            if (!allowsRealPath(real))
                return {};
            return {real, own, key};
        }
        if (!info.isDir())
            return {};
        at = end;
    }
    return {}; // a folder
}

QString CourseFileAccess::addressOf(const QString &diskPath) const
{
    // The system reads a name only up to a NUL, Qt not at all: neither says where it leads.
    if (m_folder.isEmpty() || diskPath.isEmpty() || diskPath.contains(QChar(0)))
        return QString();
    const QString real = QFileInfo(diskPath).canonicalFilePath();
    const QString realAddress = addressBelow(m_folder, real);
    // Written under the folder, but a link leads out of it.
    if (!real.isEmpty() && realAddress.isNull())
        return QString();
    // The address keeps the names as written, links inside the folder too, so
    // that a page's relative references go where they go from its file: path.
    // A path that steps up may step out through a link: its real path tells.
    const QString absolute = QFileInfo(diskPath).absoluteFilePath();
    if (!hasDotSegment(absolute)) {
        const QString clean = QDir::cleanPath(absolute);
        for (const QString &root : {m_given, m_folder}) {
            const QString address = addressBelow(root, clean);
            if (!address.isNull())
                return address;
        }
    }
    return realAddress;
}

bool CourseFileAccess::allows(const QString &path) const
{
    const QString address = addressOf(path);
    if (address.isNull() || hasHiddenName(address) || isPrivateName(QFileInfo(path).fileName()))
        return false;
    return allowsRealPath(QFileInfo(path).canonicalFilePath());
}

std::unique_ptr<QFile> CourseFileAccess::open(const QString &path) const
{
    if (path.contains(QChar(0)))
        return nullptr;
    // Not blocking: a pipe put in the file's place must not hold the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat opened;
    bool allowed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (allowed) {
        QString real = openedPath(fd);
        if (real.isEmpty()) {
            // Without /proc: the real path now, if it still leads to the file opened.
            real = QFileInfo(path).canonicalFilePath();
            struct stat now;
            allowed = ::stat(QFile::encodeName(real).constData(), &now) == 0 && now.st_dev == opened.st_dev
                && now.st_ino == opened.st_ino;
        }
        allowed = allowed && allowsRealPath(real);
    }
    const int flags = allowed ? ::fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return nullptr;
    return file;
}

bool CourseFileAccess::isPrivateName(QStringView name)
{
    for (const QLatin1String own : CourseSchema::PrivateFiles) {
        if (name.size() < own.size() || name.left(own.size()).compare(own, Qt::CaseInsensitive) != 0)
            continue;
        if (name.size() == own.size())
            return true;
        const QChar next = name.at(own.size());
        if (next == QLatin1Char('-') || next == QLatin1Char('.'))
            return true;
    }
    return false;
}

bool CourseFileAccess::allowsRealPath(const QString &real) const
{
    if (real.contains(QChar(0)))
        return false;
    const QString address = addressBelow(m_folder, real);
    if (address.isNull() || hasHiddenName(address) || isPrivateName(QFileInfo(real).fileName()))
        return false;
    struct stat info;
    return ::stat(QFile::encodeName(real).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
