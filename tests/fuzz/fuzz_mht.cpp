// A lesson page saved as a web archive (.mht): what the page viewer decides
// from it and what its own address scheme serves when WebEngine cannot.
#include "CourseSchemeHandler.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// An archive in a course folder on disk, so that an address of its parts leads back to it.
struct ArchiveOnDisk
{
    QString course;
    QString path; // its real path
};

const ArchiveOnDisk &archiveOnDisk()
{
    static QTemporaryDir dir;
    static const ArchiveOnDisk made = [] {
        const QString course = dir.filePath(QStringLiteral("курс 'Ома'"));
        const QString file = course + QStringLiteral("/uroki/урок #1.mht");
        QDir().mkpath(QFileInfo(file).path());
        QFile(file).open(QIODevice::WriteOnly);
        return ArchiveOnDisk{course, QFileInfo(file).canonicalFilePath()};
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<MhtArchive> archive = MhtArchive::parse(FuzzSupport::bytes(data, size));
    if (!archive)
        return 0;

    // The page is always one of the archive's parts.
    FUZZ_CHECK(archive->part(archive->rootKey()) != nullptr);
    if (archive->loadsNatively())
        return 0; // WebEngine loads the file itself, in its own process

    // The address the viewer loads leads the scheme handler back to the page.
    const ArchiveOnDisk &disk = archiveOnDisk();
    const CourseFileAccess access(disk.course);
    const QString address = access.addressOf(disk.path);
    const QUrl url = CourseSchemeHandler::pageUrl(address, *archive);
    FUZZ_CHECK(url.isValid());
    const CourseFileAccess::File file = CourseSchemeHandler(access).resolve(url);
    FUZZ_CHECK(file.path == disk.path);
    FUZZ_CHECK(file.key.compare(archive->rootKey(), Qt::CaseInsensitive) == 0);

    archive->rootHtml(CourseSchemeHandler::fileUrl(address).toString(QUrl::FullyEncoded));
    return 0;
}
