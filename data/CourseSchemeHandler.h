#pragma once

#include "CourseFileAccess.h"
#include "MhtArchive.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <memory>

// Serves a course's pages, and the files they show, from one address:
// korvelta://course/<path in the course folder>. Pages of one origin change
// in the page process they share; between file: pages and an address scheme
// of our own, every lesson click built a new document host, several times
// slower. A web archive (.mht) saved by Word is served part by part under its
// own address, korvelta://course/<archive's path>/<part key>, so that the
// relative and file:///C:/ references of its page find its pictures.
// Only what CourseFileAccess allows is served; anything else is not found.
class CourseSchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseSchemeHandler)

public:
    static QByteArray schemeName();
    // The one host: every course page has the origin korvelta://course.
    static QString hostName();

    explicit CourseSchemeHandler(const CourseFileAccess &access, QObject *parent = nullptr);
    ~CourseSchemeHandler() override;

    // The address that shows the file at `address` (CourseFileAccess::addressOf).
    static QUrl fileUrl(const QString &address);
    // The address that shows the archive's page.
    static QUrl pageUrl(const QString &archiveAddress, const MhtArchive &archive);

    // What an address names: a file of the course that a page may have, and
    // for a part of a web archive the part's key. Empty for anything else.
    CourseFileAccess::File resolve(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The archive at `path` (a real path resolve() gave), parsed once while
    // the file stays unchanged: the viewer asks before it shows a page, and
    // the page then asks for itself and for its pictures one by one. Null
    // when the file is no archive.
    const MhtArchive *archive(const QString &path);

    // Whether the file is an HTML page (.htm, .html).
    static bool isPage(const QString &path);
    // The content type a course file is served with, by its name (by its
    // first bytes, `content`, when the name tells nothing); `content` is the
    // whole file for an HTML page. A page that declares no character set and
    // reads as UTF-8 is said to be UTF-8: WebEngine guesses that for file:
    // pages only.
    static QByteArray contentType(const QString &name, const QByteArray &content);

private:
    // What is looked at of a file whose name does not tell its type.
    static constexpr qint64 ContentSniffBytes = 4096;

    void replyPart(QWebEngineUrlRequestJob *job, const MhtArchive &mht, const CourseFileAccess::File &file);
    void replyFile(QWebEngineUrlRequestJob *job, const CourseFileAccess::File &file);

    const CourseFileAccess m_access;
    // The archive last asked for.
    QString m_cachedPath;
    QDateTime m_cachedTime;
    std::unique_ptr<MhtArchive> m_cached;
};
