#pragma once

#include "MhtArchive.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

// Serves the course's pages, and the files they show, from one address:
// korvelta://course/<path on disk>. Pages of one origin change in the page
// process they share; between file: pages and an address scheme of our own,
// every lesson click built a new document host, several times slower.
// A web archive (.mht) saved by Word is served part by part under its own
// path, korvelta://course/<archive path>/<part key>, so that the relative and
// file:///C:/ references of its page find its pictures.
class CourseSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseSchemeHandler)

public:
    static QByteArray schemeName();

    explicit CourseSchemeHandler(QObject *parent = nullptr);
    ~CourseSchemeHandler() override;

    // The address that shows the file at the absolute `diskPath`.
    static QUrl fileUrl(const QString &diskPath);
    // The address that shows the archive's page.
    static QUrl pageUrl(const QString &archivePath, const MhtArchive &archive);

    // What an address names on disk: the file, and for a part of a web
    // archive the part's key after the archive's path (empty for the archive
    // itself and for any other file). A name in another letter case than on
    // disk is found, as the Windows courses expect. `file` is empty when
    // nothing on disk matches.
    struct Request
    {
        QString file;
        QString key;
    };
    static Request resolve(const QUrl &url);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The archive at `path`, parsed once while the file stays unchanged: the
    // viewer asks before it shows a page, and the page then asks for itself
    // and for its pictures one by one. Null when the file is no archive.
    const MhtArchive *archive(const QString &path);

    // Whether the file is an HTML page (.htm, .html).
    static bool isPage(const QString &path);
    // The content type a course file is served with, by its name (by its
    // content when the name tells nothing); `page` is the whole file for an
    // HTML page. A page that declares no character set and reads as UTF-8 is
    // said to be UTF-8: WebEngine guesses that for file: pages only.
    static QByteArray contentType(const QString &path, const QByteArray &page);

private:
    static void replyPart(QWebEngineUrlRequestJob *job, const MhtArchive &mht, const Request &request);
    static void replyFile(QWebEngineUrlRequestJob *job, const QString &path);

    // The archive last asked for.
    QString m_cachedPath;
    QDateTime m_cachedTime;
    std::unique_ptr<MhtArchive> m_cached;
};
