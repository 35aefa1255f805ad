#include "CourseSchemeHandler.h"

#include "LessonPaths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QWebEngineUrlRequestJob>

QByteArray CourseSchemeHandler::schemeName()
{
    return QByteArrayLiteral("korvelta");
}

CourseSchemeHandler::CourseSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

CourseSchemeHandler::~CourseSchemeHandler() = default;

namespace {

// Every character but the unreserved ones and '/' is escaped, quotes too: the
// address of an archive is written into its page's HTML.
QByteArray encodedAddress(const QString &path)
{
    return CourseSchemeHandler::schemeName() + "://course" + QUrl::toPercentEncoding(path, "/");
}

bool hasSuffix(const QString &path, QLatin1String one, QLatin1String other)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(one, Qt::CaseInsensitive) == 0 || suffix.compare(other, Qt::CaseInsensitive) == 0;
}

bool isArchiveName(const QString &path)
{
    return hasSuffix(path, QLatin1String("mht"), QLatin1String("mhtml"));
}

// Whether the page names its character set before its body (a meta tag or an
// XML declaration), or starts with a byte-order mark: WebEngine then knows it.
bool declaresCharset(const QByteArray &page)
{
    if (page.startsWith("\xEF\xBB\xBF") || page.startsWith("\xFF\xFE") || page.startsWith("\xFE\xFF"))
        return true;
    const qsizetype body = page.indexOf("<body");
    const QByteArray head = (body < 0 ? page : page.left(body)).toLower();
    return head.contains("charset") || (head.startsWith("<?xml") && head.left(head.indexOf("?>")).contains("encoding"));
}

bool isUtf8WithLetters(const QByteArray &page)
{
    bool ascii = true;
    for (const char c : page) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder(page);
    return !decoder.hasError();
}

} // namespace

QUrl CourseSchemeHandler::fileUrl(const QString &diskPath)
{
    return QUrl::fromEncoded(encodedAddress(diskPath));
}

QUrl CourseSchemeHandler::pageUrl(const QString &archivePath, const MhtArchive &archive)
{
    return fileUrl(archivePath + archive.rootKey());
}

CourseSchemeHandler::Request CourseSchemeHandler::resolve(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    QString resolved;
    qsizetype at = 0;
    while (at < path.size()) {
        if (path.at(at) == QLatin1Char('/')) {
            ++at;
            continue;
        }
        qsizetype end = path.indexOf(QLatin1Char('/'), at);
        if (end < 0)
            end = path.size();
        QString next = resolved + QLatin1Char('/') + path.mid(at, end - at);
        QFileInfo info(next);
        if (!info.exists()) {
            next = LessonPaths::toDisk(next);
            info = QFileInfo(next);
            if (!info.exists())
                return {};
        }
        if (info.isFile()) {
            // What follows a file's name is a part of it, which only an archive has.
            const QString key = path.mid(end);
            if (!key.isEmpty() && !isArchiveName(next))
                return {};
            return {next, key};
        }
        resolved = next;
        at = end;
    }
    return {}; // a folder
}

const MhtArchive *CourseSchemeHandler::archive(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!m_cached || m_cachedPath != path || m_cachedTime != modified) {
        m_cached = MhtArchive::read(path);
        m_cachedPath = path;
        m_cachedTime = modified;
    }
    return m_cached.get();
}

bool CourseSchemeHandler::isPage(const QString &path)
{
    return hasSuffix(path, QLatin1String("htm"), QLatin1String("html"));
}

QByteArray CourseSchemeHandler::contentType(const QString &path, const QByteArray &page)
{
    if (isPage(path))
        return !declaresCharset(page) && isUtf8WithLetters(page) ? QByteArrayLiteral("text/html; charset=utf-8")
                                                                 : QByteArrayLiteral("text/html");
    static const QMimeDatabase types;
    return types.mimeTypeForFile(path).name().toLatin1();
}

void CourseSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const Request request = resolve(job->requestUrl());
    if (request.file.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Only an archive's address has a part key after the file.
    const MhtArchive *mht = isArchiveName(request.file) ? archive(request.file) : nullptr;
    if (mht)
        replyPart(job, *mht, request);
    else if (!request.key.isEmpty())
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    else
        replyFile(job, request.file);
}

void CourseSchemeHandler::replyFile(QWebEngineUrlRequestJob *job, const QString &path)
{
    // Read on the engine's own thread while the job lasts, so that a large
    // file is not held in memory whole.
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(file->error() == QFileDevice::PermissionsError ? QWebEngineUrlRequestJob::RequestDenied
                                                                  : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (!isPage(path)) {
        job->reply(contentType(path, QByteArray()), file);
        return;
    }
    auto *page = new QBuffer(job);
    page->setData(file->readAll());
    delete file;
    job->reply(contentType(path, page->data()), page);
}

void CourseSchemeHandler::replyPart(QWebEngineUrlRequestJob *job, const MhtArchive &mht, const Request &request)
{
    const QString &key = request.key;
    if (key.isEmpty()) {
        // The page stands among its parts, where its relative references point.
        job->redirect(pageUrl(request.file, mht));
        return;
    }
    const bool page = key.compare(mht.rootKey(), Qt::CaseInsensitive) == 0;
    const MhtArchive::Part *part = mht.part(page ? mht.rootKey() : key);
    if (!part) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(page ? mht.rootHtml(QString::fromLatin1(encodedAddress(request.file))) : part->data);
    QByteArray type = part->mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : part->mimeType;
    if (!part->charset.isEmpty())
        type += "; charset=" + part->charset;
    job->reply(type, buffer);
}
