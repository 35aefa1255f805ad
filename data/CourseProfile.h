#pragma once

#include "CourseFileAccess.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class CourseSchemeHandler;
class QWebEngineProfile;

// What the page views of one course folder share: a web profile of their own
// (kept in memory only), whose address scheme serves the folder's pages and
// whose pages reach no local file beyond the course's own. Pages the engine
// loads itself (web archives it shows whole, files of other kinds, a lesson
// page outside the folder) are file: pages that read no other file.
class CourseProfile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseProfile)

public:
    explicit CourseProfile(const QString &courseFolder, QObject *parent = nullptr);
    ~CourseProfile() override;

    QWebEngineProfile *profile() const { return m_profile; }
    const CourseFileAccess &access() const { return m_access; }

    // The address that shows the file at `diskPath`: the course's pages and
    // the web archives the engine cannot show whole from the course scheme,
    // anything else as a file: page (remembered as the program's own choice).
    // A file of the course that no page may have is answered as not found.
    QUrl urlToShow(const QString &diskPath);

    // Whether a file: address may be shown or loaded: a file the program
    // showed itself, or a file of the course that a page may have.
    bool mayLoadFile(const QUrl &url) const;

private:
    class RequestGuard;

    QUrl showFile(const QString &path);

    CourseFileAccess m_access;
    QWebEngineProfile *m_profile = nullptr;
    CourseSchemeHandler *m_pages = nullptr;
    QSet<QString> m_shownFiles;
};
