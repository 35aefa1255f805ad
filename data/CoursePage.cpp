#include "CoursePage.h"

#include "CourseProfile.h"
#include "CourseSchemeHandler.h"

#include <QChildEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QWebEngineNewWindowRequest>

#include <utility>

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace

CoursePage::CoursePage(std::shared_ptr<CourseProfile> course, QObject *parent)
    : QWebEnginePage(course->profile(), parent)
    , m_course(std::move(course))
{
    // No window is made for a page (createWindow); a web address the user
    // asked to open in one goes to the browser.
    connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest &request) {
        if (request.isUserInitiated() && isWebAddress(request.requestedUrl()))
            QDesktopServices::openUrl(request.requestedUrl());
    });
}

CoursePage::~CoursePage() = default;

void CoursePage::show(const QString &diskPath)
{
    load(m_course->urlToShow(diskPath));
}

void CoursePage::watchInputOf(QObject *view)
{
    view->installEventFilter(this);
    for (QObject *child : view->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

CoursePage::Navigation CoursePage::navigation(const QUrl &url, NavigationType type, bool courseFile, bool userInput)
{
    if (url.scheme() == QLatin1String(CourseSchemeHandler::schemeName()))
        return url.host() == CourseSchemeHandler::hostName() ? Navigation::Show : Navigation::Refuse;
    if (url.isLocalFile())
        return courseFile ? Navigation::Show : Navigation::Refuse;
    // A script's move to another address is a link click to the engine too.
    if (isWebAddress(url) && type == NavigationTypeLinkClicked && userInput)
        return Navigation::OpenInBrowser;
    return Navigation::Refuse;
}

bool CoursePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // What a frame loads is held by the course scheme and the profile's guard.
    if (!isMainFrame)
        return true;
    const bool courseFile = url.isLocalFile() && m_course->mayLoadFile(url);
    switch (navigation(url, type, courseFile, hasUserInput())) {
    case Navigation::Show:
        return true;
    case Navigation::OpenInBrowser:
        // One click opens one address.
        m_userInput.invalidate();
        QDesktopServices::openUrl(url);
        return false;
    case Navigation::Refuse:
        break;
    }
    return false;
}

QWebEnginePage *CoursePage::createWindow(WebWindowType)
{
    return nullptr;
}

bool CoursePage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The view draws the page in a widget it makes when the page first shows.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
        m_userInput.start();
        break;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            m_userInput.start();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

bool CoursePage::hasUserInput() const
{
    return m_userInput.isValid() && !m_userInput.hasExpired(UserInputMs);
}
