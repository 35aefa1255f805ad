#include "CourseSchemeHandler.h"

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

QString CourseSchemeHandler::hostName()
{
    return QStringLiteral("course");
}

CourseSchemeHandler::CourseSchemeHandler(const CourseFileAccess &access, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_access(access)
{
}

CourseSchemeHandler::~CourseSchemeHandler() = default;

namespace {

// Every character but the unreserved ones and '/' is escaped, quotes too: the
// address of an archive is written into its page's HTML.
QByteArray encodedAddress(const QString &address)
{
    return CourseSchemeHandler::schemeName() + "://" + CourseSchemeHandler::hostName().toLatin1()
        + QUrl::toPercentEncoding(address, "/");
}

bool hasSuffix(const QString &path, QLatin1String one, QLatin1String other)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(one, Qt::CaseInsensitive) == 0 || suffix.compare(other, Qt::CaseInsensitive) == 0;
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

QUrl CourseSchemeHandler::fileUrl(const QString &address)
{
    return QUrl::fromEncoded(encodedAddress(address));
}

QUrl CourseSchemeHandler::pageUrl(const QString &archiveAddress, const MhtArchive &archive)
{
    return fileUrl(archiveAddress + archive.rootKey());
}

CourseFileAccess::File CourseSchemeHandler::resolve(const QUrl &url) const
{
    if (url.scheme() != QLatin1String(schemeName()) || url.host() != hostName())
        return {};
    return m_access.resolve(url.path(QUrl::FullyDecoded));
}

const MhtArchive *CourseSchemeHandler::archive(const QString &path)
{
    const QDateTime modified = QFileInfo(path).lastModified();
    if (!m_cached || m_cachedPath != path || m_cachedTime != modified) {
        const std::unique_ptr<QFile> file = m_access.open(path);
        m_cached = file ? MhtArchive::parse(file->readAll()) : nullptr;
        m_cachedPath = path;
        m_cachedTime = modified;
    }
    return m_cached.get();
}

bool CourseSchemeHandler::isPage(const QString &path)
{
    return hasSuffix(path, QLatin1String("htm"), QLatin1String("html"));
}

QByteArray CourseSchemeHandler::contentType(const QString &name, const QByteArray &content)
{
    if (isPage(name))
        return !declaresCharset(content) && isUtf8WithLetters(content)
            ? QByteArrayLiteral("text/html; charset=utf-8")
            : QByteArrayLiteral("text/html");
    static const QMimeDatabase types;
    return types.mimeTypeForFileNameAndData(name, content).name().toLatin1();
}

void CourseSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // What may not be served is answered as what is not there.
    const CourseFileAccess::File file = resolve(job->requestUrl());
    if (file.path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Only an archive's address has a part key after the file.
    const MhtArchive *mht = MhtArchive::isArchiveName(file.address) ? archive(file.path) : nullptr;
    if (mht)
        replyPart(job, *mht, file);
    else if (!file.key.isEmpty())
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    else
        replyFile(job, file);
}

void CourseSchemeHandler::replyFile(QWebEngineUrlRequestJob *job, const CourseFileAccess::File &file)
{
    std::unique_ptr<QFile> opened = m_access.open(file.path);
    if (!opened) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Read on the engine's own thread while the job lasts, so that a large
    // file is not held in memory whole. The type goes by the name asked for.
    if (!isPage(file.address)) {
        const QByteArray type = contentType(file.address, opened->peek(ContentSniffBytes));
        QFile *device = opened.release();
        device->setParent(job);
        job->reply(type, device);
        return;
    }
    auto *page = new QBuffer(job);
    page->setData(opened->readAll());
    job->reply(contentType(file.address, page->data()), page);
}

void CourseSchemeHandler::replyPart(QWebEngineUrlRequestJob *job, const MhtArchive &mht,
                                    const CourseFileAccess::File &file)
{
    const QString &key = file.key;
    if (key.isEmpty()) {
        // The page stands among its parts, where its relative references point.
        job->redirect(pageUrl(file.address, mht));
        return;
    }
    const bool page = key.compare(mht.rootKey(), Qt::CaseInsensitive) == 0;
    const MhtArchive::Part *part = mht.part(page ? mht.rootKey() : key);
    if (!part) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(page ? mht.rootHtml(QString::fromLatin1(encodedAddress(file.address))) : part->data);
    QByteArray type = part->mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : part->mimeType;
    if (!part->charset.isEmpty())
        type += "; charset=" + part->charset;
    job->reply(type, buffer);
}
