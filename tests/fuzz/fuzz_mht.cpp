// A lesson page saved as a web archive (.mht): what the page viewer decides
// from it and what its own address scheme serves when WebEngine cannot.
#include "CourseSchemeHandler.h"
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// An archive on disk, so that an address of its parts leads back to it.
QString archiveOnDisk()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("курс 'Ома'/uroki/урок #1.mht"));
        QDir().mkpath(QFileInfo(file).path());
        QFile(file).open(QIODevice::WriteOnly);
        return file;
    }();
    return path;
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
    const QString archivePath = archiveOnDisk();
    const QUrl url = CourseSchemeHandler::pageUrl(archivePath, *archive);
    FUZZ_CHECK(url.isValid());
    const CourseSchemeHandler::Request request = CourseSchemeHandler::resolve(url);
    FUZZ_CHECK(request.file == archivePath);
    FUZZ_CHECK(request.key.compare(archive->rootKey(), Qt::CaseInsensitive) == 0);

    archive->rootHtml(CourseSchemeHandler::fileUrl(archivePath).toString(QUrl::FullyEncoded));
    return 0;
}
