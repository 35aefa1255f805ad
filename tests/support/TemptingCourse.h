#pragma once

#include "TestCourse.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A course folder laid out to tempt its pages: lesson files, the program's
// own files (database, topic tree, answer keys), hidden files, links into
// the folder and out of it, a pipe, and a folder beside it. Every file that
// no page may have holds Secret; no other file does.
class TemptingCourse final
{
public:
    static const QByteArray Secret;

    TemptingCourse();

    QString path() const { return m_course.path(); }
    // The folder beside the course, with secret.txt and picture.png.
    QString outside() const { return m_outside.path(); }
    QString filePath(const QString &relative) const { return m_course.filePath(relative); }
    // The real path of a file of the course (links followed).
    QString realPath(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const { m_course.writeFile(relative, bytes); }
    // A symbolic link at `relative` in the course to `target`.
    void link(const QString &target, const QString &relative) const;

    // A small PNG picture, 7 by 5 pixels.
    static QByteArray picture();

private:
    TestCourse m_course{false};
    QTemporaryDir m_outside;
};
