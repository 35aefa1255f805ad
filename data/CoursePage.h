#pragma once

#include <QWebEnginePage>

#include <memory>

class CourseProfile;

// The page of a course's page view, on the course's own profile: what it
// loads is held by the course scheme and the profile's guard (CourseProfile).
class CoursePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoursePage)

public:
    explicit CoursePage(std::shared_ptr<CourseProfile> course, QObject *parent = nullptr);
    ~CoursePage() override;

    // Shows the file at `diskPath` (see CourseProfile::urlToShow).
    void show(const QString &diskPath);

private:
    std::shared_ptr<CourseProfile> m_course;
};
