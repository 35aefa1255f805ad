#pragma once

#include <QString>

#include <functional>

class QWebEngineView;
class QWidget;

// The page viewer's engine. It lives in a module of its own, loaded once the
// start screen is on the screen: the web engine's libraries alone take longer
// to load than the rest of the program takes to start.
class PageEngine
{
public:
    struct View
    {
        QWidget *widget = nullptr;
        QWebEngineView *view = nullptr; // the same object as `widget`
    };

    virtual ~PageEngine() = default;

    // A new view, child of `parent`, that shows the pages of the course in
    // `courseFolder`, web archives too: they reach no file outside the folder
    // and none the program keeps there for itself. Views of one folder share
    // one page process.
    virtual View createView(QWidget *parent, const QString &courseFolder) = 0;
    // Shows the .htm, .html or .mht file at `diskPath` in a view made by createView().
    virtual void navigate(QWebEngineView *view, const QString &diskPath) = 0;

    // What a search of the page found: how many matches, and which of them
    // (from 1) is the current one; 0 and 0 when nothing matched.
    struct Found
    {
        int matches = 0;
        int current = 0;
    };
    // Marks every match of `text` in the view's page, letters of either case
    // alike, and moves to the next match after the current one (the previous
    // one when `backward`); the same text again goes on from there. `done`
    // gets what was found, later. An empty text takes the marks away.
    virtual void findText(QWebEngineView *view, const QString &text, bool backward,
                          std::function<void(Found)> done) = 0;
    // Shows the view's pages at `factor` times the size they ask for.
    virtual void setZoomFactor(QWebEngineView *view, double factor) = 0;
    // The size the view shows its pages at now: Ctrl and the mouse wheel change it too.
    virtual double zoomFactor(QWebEngineView *view) = 0;
};

// The module's one exported function; it returns the same engine every time.
using PageEngineEntry = PageEngine *(*)();
#define KORVELTA_PAGE_ENGINE_ENTRY "korvelta_page_engine"
