#include "CoursePage.h"

#include "CourseProfile.h"

#include <utility>

CoursePage::CoursePage(std::shared_ptr<CourseProfile> course, QObject *parent)
    : QWebEnginePage(course->profile(), parent)
    , m_course(std::move(course))
{
}

CoursePage::~CoursePage() = default;

void CoursePage::show(const QString &diskPath)
{
    load(m_course->urlToShow(diskPath));
}
