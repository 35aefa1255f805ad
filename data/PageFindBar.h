#pragma once

#include "PageEngine.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// The bar under a page that finds a word in it: every match is marked as the
// word is typed, Enter goes to the next match and Shift+Enter to the one
// before; closing the bar takes the marks away. It searches through the
// function it is handed, knowing nothing of what shows the page.
class PageFindBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageFindBar)

public:
    // Searches the page for a text (forward, or `backward`) and hands what it
    // found to the callback, later; an empty text takes the marks away.
    using Search = std::function<void(const QString &text, bool backward, std::function<void(PageEngine::Found)> done)>;

    explicit PageFindBar(Search search, QWidget *parent = nullptr);
    ~PageFindBar() override;

    // Shows the bar with its text selected, ready for a word.
    void open();
    // Hides the bar and takes the marks away.
    void closeBar();
    // Another page is shown: what was found belonged to the one before.
    void pageChanged();

    // "не найдено", "2 из 5", or empty before a search.
    QString status() const;

    static const QString NotFound;

signals:
    // The bar was closed: the keys go back to the page.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void showFound(PageEngine::Found found);

    Search m_search;
    QLineEdit *m_text;
    QLabel *m_status;
    // Only the answer to the latest search counts: the engine answers a
    // search overtaken by a newer one as if it had found nothing.
    unsigned m_latest = 0;
};
