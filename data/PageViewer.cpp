#include "PageViewer.h"

#include "LessonPaths.h"
#include "PageEngine.h"
#include "PageEngineLoader.h"
#include "PageFindBar.h"
#include "PageZoom.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

PageViewer::PageViewer(QWidget *parent)
    : QWidget(parent)
    , m_zoomFactor(PageZoom::Normal)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const struct
    {
        const char *name;
        QString text;
        QList<QKeySequence> keys;
        void (PageViewer::*command)();
    } commands[] = {
        {"findInPage", QStringLiteral("Найти на странице"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
         &PageViewer::showFindBar},
        // Ctrl+= is Ctrl++ without Shift on keyboards that put + above =.
        {"zoomIn", QStringLiteral("Крупнее"), {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         &PageViewer::zoomIn},
        {"zoomOut", QStringLiteral("Мельче"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &PageViewer::zoomOut},
        {"zoomNormal", QStringLiteral("Обычный размер"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &PageViewer::resetZoom},
    };
    for (const auto &command : commands) {
        auto *action = new QAction(command.text, this);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcuts(command.keys);
        connect(action, &QAction::triggered, this, command.command);
        m_commands << action;
    }
    addActions(m_commands);
}

PageViewer::~PageViewer() = default;

void PageViewer::setCourseFolder(const QString &folder)
{
    if (m_view && folder != m_courseFolder) {
        // The view's pages belong to the folder it was made for; the size
        // they were shown at stays for the next view.
        m_zoomFactor = zoomFactor();
        // The page's name for screen readers goes to the next view.
        setAccessibleName(m_viewWidget->accessibleName());
        setAccessibleDescription(m_viewWidget->accessibleDescription());
        delete m_viewWidget;
        m_viewWidget = nullptr;
        m_view = nullptr;
    }
    m_courseFolder = folder;
}

void PageViewer::Navigate(const QString &path)
{
    const QString disk = LessonPaths::toDisk(path);
    if (m_findBar)
        m_findBar->pageChanged();
    if (m_view) {
        PageEngineLoader::engine()->navigate(m_view, disk);
        return;
    }
    m_waitingPage = disk;
    if (PageEngineLoader::attempted()) {
        makeView();
    } else if (!m_engineAwaited) {
        m_engineAwaited = true;
        PageEngineLoader::afterFirstPaint(this, [this] { makeView(); });
    }
}

QWebEngineView *PageViewer::view()
{
    makeView();
    return m_view;
}

QList<QAction *> PageViewer::pageCommands() const
{
    return m_commands;
}

void PageViewer::showFindBar()
{
    // Made on first use: most runs never search, and the start screen waits for nothing.
    if (!m_findBar) {
        m_findBar = new PageFindBar(
            [this](const QString &text, bool backward, std::function<void(PageEngine::Found)> done) {
                PageEngine *engine = m_view ? PageEngineLoader::engine() : nullptr;
                if (engine)
                    engine->findText(m_view, text, backward, std::move(done));
                else if (done)
                    done({});
            },
            this);
        layout()->addWidget(m_findBar);
        // Esc closes the bar wherever in the viewer the keys are, in the page
        // too; only while the bar is open, so that a page has Esc otherwise.
        m_closeFindBar = new QShortcut(QKeySequence(Qt::Key_Escape), this, m_findBar, &PageFindBar::closeBar,
                                       Qt::WidgetWithChildrenShortcut);
        connect(m_findBar, &PageFindBar::closed, this, [this] {
            m_closeFindBar->setEnabled(false);
            if (m_viewWidget)
                m_viewWidget->setFocus(Qt::OtherFocusReason);
        });
    }
    m_closeFindBar->setEnabled(true);
    m_findBar->open();
}

void PageViewer::zoomIn()
{
    setZoomFactor(PageZoom::larger(zoomFactor()));
}

void PageViewer::zoomOut()
{
    setZoomFactor(PageZoom::smaller(zoomFactor()));
}

void PageViewer::resetZoom()
{
    setZoomFactor(PageZoom::Normal);
}

double PageViewer::zoomFactor() const
{
    // The engine's own: Ctrl and the mouse wheel zoom the page as well.
    return m_view ? PageEngineLoader::engine()->zoomFactor(m_view) : m_zoomFactor;
}

void PageViewer::setZoomFactor(double factor)
{
    m_zoomFactor = factor;
    if (m_view)
        PageEngineLoader::engine()->setZoomFactor(m_view, factor);
}

bool PageViewer::makeView()
{
    if (m_view)
        return true;
    PageEngine *engine = PageEngineLoader::engine();
    if (!engine)
        return false;
    const PageEngine::View made = engine->createView(this, m_courseFolder);
    // The name and description given to the viewer are its page's, which a
    // screen reader reads; the viewer itself only holds the page in place.
    made.widget->setAccessibleName(accessibleName());
    made.widget->setAccessibleDescription(accessibleDescription());
    setAccessibleName(QString());
    setAccessibleDescription(QString());
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, made.widget, 1);
    made.widget->show();
    m_view = made.view;
    m_viewWidget = made.widget;
    if (m_zoomFactor != PageZoom::Normal)
        engine->setZoomFactor(m_view, m_zoomFactor);
    if (!m_waitingPage.isEmpty())
        engine->navigate(m_view, std::exchange(m_waitingPage, QString()));
    return true;
}
