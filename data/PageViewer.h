#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class PageFindBar;
class QAction;
class QShortcut;
class QWebEngineView;

// The embedded page viewer: shows a local .htm, .html or .mht file named by a
// backslash path built from the application folder. Its engine is loaded
// after the program's first window has painted itself; a page asked for
// before then shows as soon as the engine is there. Its pages reach no file
// outside the course folder it is handed (see PageEngine::createView).
// Under the page, a find bar; the size pages are shown at is the viewer's
// own and stays from page to page for as long as the program runs.
class PageViewer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageViewer)

public:
    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    // The course folder whose pages the viewer shows; before the first page.
    // Without one, the viewer's pages reach no local file but their own.
    void setCourseFolder(const QString &folder);

    // Returns at once; the page loads in the background.
    void Navigate(const QString &path);

    // The engine's view, made now (the engine loaded first) when it was not
    // yet; null when the engine's module cannot be loaded.
    QWebEngineView *view();

    // "Найти на странице" (Ctrl+F), "Крупнее" (Ctrl++), "Мельче" (Ctrl+-)
    // and "Обычный размер" (Ctrl+0): their keys work anywhere in the window
    // that shows this viewer; a window may list them in a menu as well.
    QList<QAction *> pageCommands() const;

    // Opens the find bar under the page; Esc anywhere in the viewer closes it.
    void showFindBar();
    // Null until the bar was first opened.
    PageFindBar *findBar() const { return m_findBar; }

    // One step larger, one step smaller, or back to the size the page asks for;
    // from the size the page is shown at, however it got there.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    double zoomFactor() const;

private:
    bool makeView();
    void setZoomFactor(double factor);

    QWebEngineView *m_view = nullptr;
    QWidget *m_viewWidget = nullptr; // the same object as m_view
    QString m_courseFolder;
    PageFindBar *m_findBar = nullptr;
    QShortcut *m_closeFindBar = nullptr;
    QList<QAction *> m_commands;
    double m_zoomFactor; // the last one set, kept for a view made later
    QString m_waitingPage; // asked for before the view existed, as a disk path
    bool m_engineAwaited = false;
};
