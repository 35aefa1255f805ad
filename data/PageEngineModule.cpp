// The page viewer's engine module: everything that needs the web engine.
#include "CourseSchemeHandler.h"
#include "DisplayGraphics.h"
#include "PageEngine.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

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
            // Local like file: pages, and like them allowed to show local
            // files and to read their own, without warnings about insecure content.
            scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                            | QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
            QWebEngineUrlScheme::registerScheme(scheme);
        }
    }

    View createView(QWidget *parent) override
    {
        auto *view = new QWebEngineView(parent);
        pagesOf(view);
        return {view, view};
    }

    void navigate(QWebEngineView *view, const QString &diskPath) override
    {
        const QString absolute = QFileInfo(diskPath).absoluteFilePath();
        if (QFileInfo(diskPath).suffix().compare(QLatin1String("mht"), Qt::CaseInsensitive) == 0) {
            // Archives WebEngine shows by itself, and files that are no
            // archive, stay with its own loader. The handler keeps the archive
            // parsed here for the page's own requests.
            const MhtArchive *archive = pagesOf(view)->archive(absolute);
            if (archive && !archive->loadsNatively()) {
                view->load(CourseSchemeHandler::pageUrl(absolute, *archive));
                return;
            }
        } else if (CourseSchemeHandler::isPage(diskPath)) {
            view->load(CourseSchemeHandler::fileUrl(absolute));
            return;
        }
        view->load(QUrl::fromLocalFile(diskPath));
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

    // One handler per profile, owned by it; both viewers share the profile.
    static CourseSchemeHandler *pagesOf(QWebEngineView *view)
    {
        QWebEngineProfile *profile = view->page()->profile();
        auto *handler = const_cast<CourseSchemeHandler *>(
            static_cast<const CourseSchemeHandler *>(profile->urlSchemeHandler(CourseSchemeHandler::schemeName())));
        if (!handler) {
            handler = new CourseSchemeHandler(profile);
            profile->installUrlSchemeHandler(CourseSchemeHandler::schemeName(), handler);
        }
        return handler;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT PageEngine *korvelta_page_engine()
{
    static WebPageEngine engine;
    return &engine;
}
