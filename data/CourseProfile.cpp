#include "CourseProfile.h"

#include "CourseSchemeHandler.h"
#include "MhtArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

// Holds every request for a local file to what the course allows, whatever
// page makes it and whatever the engine's own rules would let through.
class CourseProfile::RequestGuard final : public QWebEngineUrlRequestInterceptor
{
public:
    RequestGuard(const CourseProfile &course, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_course(course)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() && !m_course.mayLoadFile(url))
            info.block(true);
    }

private:
    const CourseProfile &m_course;
};

CourseProfile::CourseProfile(const QString &courseFolder, QObject *parent)
    : QObject(parent)
    , m_access(courseFolder)
{
    // Without a storage name: nothing of the pages is kept on disk.
    m_profile = new QWebEngineProfile(this);
    QWebEngineSettings *settings = m_profile->settings();
    // A file: page reads no other local file, nor a web address's answer.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The view shows course pages only, no file dropped on it. (Addresses of
    // schemes the engine does not know reach CoursePage on a click alone.)
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    m_pages = new CourseSchemeHandler(m_access, m_profile);
    m_profile->installUrlSchemeHandler(CourseSchemeHandler::schemeName(), m_pages);
    m_profile->setUrlRequestInterceptor(new RequestGuard(*this, m_profile));
}

CourseProfile::~CourseProfile()
{
    // Its guard asks this object; both go first.
    delete m_profile;
}

QUrl CourseProfile::urlToShow(const QString &diskPath)
{
    const QString address = m_access.addressOf(diskPath);
    // A lesson file the course names outside its folder is still shown, by
    // the engine itself, as a page that reads no other file.
    if (address.isNull())
        return showFile(diskPath);
    const CourseFileAccess::File file = m_access.resolve(address);
    if (file.path.isEmpty() || !file.key.isEmpty())
        return CourseSchemeHandler::fileUrl(address);
    if (MhtArchive::isArchiveName(file.address)) {
        // Archives WebEngine shows whole stay with its own loader. The handler
        // keeps the archive parsed here for the page's own requests.
        const MhtArchive *archive = m_pages->archive(file.path);
        if (archive && !archive->loadsNatively())
            return CourseSchemeHandler::pageUrl(file.address, *archive);
    } else if (CourseSchemeHandler::isPage(file.address)) {
        return CourseSchemeHandler::fileUrl(file.address);
    }
    return showFile(file.path);
}

bool CourseProfile::mayLoadFile(const QUrl &url) const
{
    const QString path = QDir::cleanPath(url.toLocalFile());
    return m_shownFiles.contains(path) || m_access.allows(path);
}

QUrl CourseProfile::showFile(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_shownFiles.insert(absolute);
    return QUrl::fromLocalFile(absolute);
}
