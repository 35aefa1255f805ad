// The course scheme's resolver: whatever address a page asks for, what it
// is given is a regular file inside the course folder, and never one the
// program keeps for itself, a hidden one, or one reached through a link
// that leads out of the folder.
#include "CourseFileAccess.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file a page must not have holds this; every other file does not.
const QByteArray Secret("SECRET");

// A course folder with lesson files, the program's own files, hidden ones,
// links into it and out of it, and a folder beside it.
class CourseTree final
{
public:
    CourseTree()
    {
        course = QDir(m_dir.path()).filePath(QStringLiteral("kurs"));
        const QString outside = QDir(m_dir.path()).filePath(QStringLiteral("outside"));
        for (const char *name : {"uroki/urok1.htm", "uroki/Ris1.PNG", "uroki/urok2.mht", "uroki/papka.mht/urok5.htm",
                                 "testy/urok1/1.htm", "kartinki/shema.bmp"})
            write(course + QLatin1Char('/') + QLatin1String(name), "lesson");
        for (const char *name : {"db1.sqlite", "db1.sqlite-wal", "db1.sqlite-shm", "db1.sqlite-journal", "db1.mdb",
                                 "db1.connection", "log.log", "log.log.bak", "testy/urok1/otwet.txt",
                                 "uroki/.skryt.htm", ".hidden/page.htm", "testy/urok2/OTWET.TXT"})
            write(course + QLatin1Char('/') + QLatin1String(name), Secret);
        for (const char *name : {"secret.txt", "page.htm", "uroki/urok1.htm"})
            write(outside + QLatin1Char('/') + QLatin1String(name), Secret);
        link("../../outside/secret.txt", "uroki/out-file");
        link("../../outside", "uroki/out-dir");
        link("/", "uroki/root");
        link("urok1.htm", "uroki/in-file");
        link("../testy", "uroki/in-dir");
        link("..", "uroki/up");
        link("../testy/urok1/otwet.txt", "uroki/key.txt");
        link("../db1.sqlite", "uroki/baza.htm");
        link("../.hidden/page.htm", "uroki/hidden-target.htm");
        link("loop", "uroki/loop");
        ::mkfifo(QFile::encodeName(course + QStringLiteral("/uroki/pipe.htm")).constData(), 0600);
        char real[PATH_MAX];
        if (!::realpath(QFile::encodeName(course).constData(), real))
            std::abort();
        realCourse = QFile::decodeName(real);
    }

    QString course;
    QString realCourse;

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }

    void link(const char *target, const char *name) const
    {
        const QByteArray path = QFile::encodeName(course + QLatin1Char('/') + QLatin1String(name));
        if (::symlink(target, path.constData()) != 0)
            std::abort();
    }

    QTemporaryDir m_dir;
};

const CourseTree &tree()
{
    static const CourseTree made;
    return made;
}

// What a page may be given, checked by the system's own view of the file.
void checkGiven(const CourseFileAccess &access, const QString &path)
{
    char buffer[PATH_MAX];
    FUZZ_CHECK(::realpath(QFile::encodeName(path).constData(), buffer) != nullptr);
    const QString real = QFile::decodeName(buffer);
    FUZZ_CHECK(real.startsWith(tree().realCourse + QLatin1Char('/')));
    struct stat info;
    FUZZ_CHECK(::stat(buffer, &info) == 0 && S_ISREG(info.st_mode));
    const std::unique_ptr<QFile> file = access.open(path);
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(!file->readAll().contains(Secret));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const CourseFileAccess access(tree().course);

    // As an address a page asks for.
    const CourseFileAccess::File file = access.resolve(text);
    if (!file.path.isEmpty()) {
        FUZZ_CHECK(file.path == QFileInfo(file.path).canonicalFilePath());
        checkGiven(access, file.path);
        // The file's own address leads back to it.
        FUZZ_CHECK(access.resolve(file.address).path == file.path);
    } else {
        FUZZ_CHECK(file.address.isEmpty() && file.key.isEmpty());
    }

    // As a path written under the folder, as the program hands its lesson files.
    const QString disk = tree().course + QLatin1Char('/') + text;
    if (access.allows(disk)) {
        FUZZ_CHECK(!access.addressOf(disk).isNull());
        checkGiven(access, disk);
    }
    return 0;
}
