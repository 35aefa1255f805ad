#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

#include <memory>

class CourseProfile;

// The page of a course's page view: the view shows the course's pages only.
// A link to a web address (http, https, mailto) that the user clicks opens in
// the desktop's browser; a page's script moves the view to no other address
// and opens no window. What a page loads into itself is held by the course
// scheme and the profile's guard (CourseProfile).
class CoursePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoursePage)

public:
    enum class Navigation { Show, OpenInBrowser, Refuse };

    explicit CoursePage(std::shared_ptr<CourseProfile> course, QObject *parent = nullptr);
    ~CoursePage() override;

    // Shows the file at `diskPath` (see CourseProfile::urlToShow).
    void show(const QString &diskPath);

    // Takes a click or a key in `view` (the page's view and the widgets it
    // makes) as the user's: only such a one opens a link in the browser.
    void watchInputOf(QObject *view);

    // What the view does with an address asked for in its main frame.
    // `courseFile`: a file: address that CourseProfile::mayLoadFile() allows;
    // `userInput`: the user clicked or typed in the view just before.
    static Navigation navigation(const QUrl &url, NavigationType type, bool courseFile, bool userInput);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How long after a click a link still counts as clicked: the engine asks
    // a few milliseconds after it, later on a busy machine.
    static constexpr qint64 UserInputMs = 2000;

    bool hasUserInput() const;

    std::shared_ptr<CourseProfile> m_course;
    QElapsedTimer m_userInput;
};
