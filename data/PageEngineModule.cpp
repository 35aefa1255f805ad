// The page viewer's engine module: everything that needs the web engine.
#include "CoursePage.h"
#include "CourseProfile.h"
#include "CourseSchemeHandler.h"
#include "DisplayGraphics.h"
#include "PageEngine.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <map>
#include <memory>

namespace {

class WebPageEngine final : public PageEngine
{
public:
    WebPageEngine()
    {
        // Read when the engine starts, which is after this.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        // All course pages in one page process: they are the course's own
        // files, and the test window's pages need no process of their own.
        addFlag(flags, "--renderer-process-limit", "=1");
        // The engine keeps a second launcher ready for helper processes
        // without a sandbox, which pages do not need: 15 MB. Such a helper,
        // should one be wanted, is started without it.
        addFlag(flags, "--no-unsandboxed-zygote");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        // A screen reader reads a page only from the tree the engine builds
        // for it. Told so, the engine builds that tree while an assistive
        // technology is active (Qt's accessibility switched on by it) and not
        // otherwise; untold, the engine of Debian 12 never builds it. Read
        // once, when the first view is made.
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
        // Without a graphics driver OpenGL is drawn in software anyway; the
        // engine's own software drawing is then the faster and leaner one.
        // Only before the engine's first view.
        if (!DisplayGraphics::hasDriver()) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            // The engine then prints its whole set-up on every start; QT_LOGGING_RULES still shows it.
            QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        }
        // The engine takes schemes only before its first object exists.
        const QByteArray name = CourseSchemeHandler::schemeName();
        if (QWebEngineUrlScheme::schemeByName(name).name().isEmpty()) {
            QWebEngineUrlScheme scheme(name);
            // With a host, every course page has the one origin korvelta://course.
            scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
            // Secure, so that it shows without warnings about insecure
            // content, and read by its own pages' requests and fetch(). Not
            // local: a local scheme's pages may load any file: address, and
            // with file: pages barred from other files they could not even
            // load their own pictures.
            QWebEngineUrlScheme::Flags schemeFlags =
                QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
            schemeFlags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
            scheme.setFlags(schemeFlags);
            QWebEngineUrlScheme::registerScheme(scheme);
        }
    }

    View createView(QWidget *parent, const QString &courseFolder) override
    {
        auto *view = new QWebEngineView(parent);
        auto *page = new CoursePage(profileOf(courseFolder), view);
        view->setPage(page);
        page->watchInputOf(view);
        return {view, view};
    }

    void navigate(QWebEngineView *view, const QString &diskPath) override
    {
        if (auto *page = qobject_cast<CoursePage *>(view->page()))
            page->show(diskPath);
    }

    void findText(QWebEngineView *view, const QString &text, bool backward, std::function<void(Found)> done) override
    {
        const QWebEnginePage::FindFlags flags = backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags();
        view->page()->findText(text, flags, [done = std::move(done)](const QWebEngineFindTextResult &result) {
            if (done)
                done({result.numberOfMatches(), result.activeMatch()});
        });
    }

    void setZoomFactor(QWebEngineView *view, double factor) override
    {
        view->setZoomFactor(factor);
    }

    double zoomFactor(QWebEngineView *view) override
    {
        return view->zoomFactor();
    }

private:
    // Adds `name` (with `value`) to the engine's flags unless the user gave it.
    static void addFlag(QByteArray &flags, const char *name, const char *value = "")
    {
        if (flags.contains(name))
            return;
        flags += flags.isEmpty() ? "" : " ";
        flags += QByteArray(name) + value;
    }

    // One profile per course folder, shared by its views (the main window's
    // and the test window's) and kept while one of their pages is: the
    // profile goes after the last page, as the engine wants.
    std::shared_ptr<CourseProfile> profileOf(const QString &courseFolder)
    {
        const QString key = CourseFileAccess(courseFolder).folder();
        if (std::shared_ptr<CourseProfile> known = m_profiles[key].lock())
            return known;
        std::shared_ptr<CourseProfile> made(new CourseProfile(courseFolder), [](CourseProfile *profile) {
            profile->deleteLater();
        });
        m_profiles[key] = made;
        return made;
    }

    std::map<QString, std::weak_ptr<CourseProfile>> m_profiles;
};

} // namespace

extern "C" Q_DECL_EXPORT PageEngine *korvelta_page_engine()
{
    static WebPageEngine engine;
    return &engine;
}
