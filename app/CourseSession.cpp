#include "CourseSession.h"

#include "Course.h"
#include "CourseSchema.h"
#include "CourseServer.h"
#include "JournalRows.h"
#include "LessonPaths.h"
#include "TableCursor.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using CourseSchema::Lesson::Title;

CourseSession::CourseSession(const Course &course)
    : m_course(course)
{
}

void CourseSession::attachTables(TableCursor &lessons, TableCursor &journal, CourseServer *server)
{
    m_lessons = &lessons;
    m_journal = &journal;
    m_server = server;
}

CourseServer *CourseSession::gradingServer() const
{
    return m_server && m_server->grades() ? m_server : nullptr;
}

TableCursor &CourseSession::lessons() const
{
    if (!m_lessons)
        TableCursor::failClosed(QStringLiteral("Turok"));
    return *m_lessons;
}

TableCursor &CourseSession::journal() const
{
    if (!m_journal)
        TableCursor::failClosed(QStringLiteral("Tjurnal"));
    return *m_journal;
}

void CourseSession::setLearner(const QString &name, const QString &group)
{
    m_learnerName = name;
    m_learnerGroup = group;
}

void CourseSession::openTopic(const QString &topic)
{
    lessons().locate(Title, topic);
}

QString CourseSession::columnOf(LessonCommand command)
{
    using namespace CourseSchema::Lesson;
    switch (command) {
    case LessonCommand::Picture:
        return Picture;
    case LessonCommand::Video:
        return Video;
    case LessonCommand::Narration:
        return Narration;
    case LessonCommand::Test:
        return Test;
    case LessonCommand::Page:
        return Page;
    case LessonCommand::Program:
        return Program;
    }
    return QString();
}

QVector<LessonCommandState> CourseSession::lessonCommands() const
{
    QVector<LessonCommandState> states;
    for (LessonCommand command : {LessonCommand::Picture, LessonCommand::Video, LessonCommand::Narration,
                                  LessonCommand::Test, LessonCommand::Page, LessonCommand::Program})
        states.append({command, LessonPaths::isSet(currentLessonValue(columnOf(command)))});
    return states;
}

QVariant CourseSession::currentLessonValue(const QString &column) const
{
    return lessons().value(column);
}

std::optional<QString> CourseSession::existingLessonFile(const QString &column) const
{
    const auto path = LessonPaths::resolveLessonFile(m_course.appDir(), currentLessonValue(column));
    if (path && LessonPaths::fileExists(*path))
        return path;
    return std::nullopt;
}

bool CourseSession::testAvailable() const
{
    if (existingLessonFile(CourseSchema::Lesson::Test))
        return true;
    const auto named = LessonPaths::resolveLessonFile(m_course.appDir(), currentLessonValue(CourseSchema::Lesson::Test));
    if (!named || !m_server)
        return false;
    const QFileInfo key(LessonPaths::toDisk(*named));
    return key.fileName().compare(CourseSchema::AnswerKeyFile, Qt::CaseInsensitive) == 0 && key.dir().exists()
        && gradingServer();
}

QString CourseSession::currentLessonTitle() const
{
    return currentLessonValue(Title).toString();
}

void CourseSession::recordInJournal(const QString &lesson, int score)
{
    if (m_learnerName.isEmpty())
        return;
    JournalRows::append(journal(), QDate::currentDate(), m_learnerName, m_learnerGroup, lesson, score);
}

void CourseSession::recordVisit(const QString &topic)
{
    // The node's own text, not the lesson row's title: a topic that matches no
    // row is recorded under its own name.
    if (CourseServer *server = gradingServer(); server && !m_learnerName.isEmpty()) {
        server->recordVisit(topic, m_learnerName, m_learnerGroup);
        return;
    }
    recordInJournal(topic, 0);
}

void CourseSession::recordTestResult(int percent, const QVector<JournalRows::SlotAnswer> &answers)
{
    if (m_learnerName.isEmpty())
        return;
    if (answers.isEmpty()) {
        recordInJournal(currentLessonTitle(), percent);
        return;
    }
    if (!m_keepsAnswers)
        m_keepsAnswers = JournalRows::keepsAnswers(journal().connectionName());
    JournalRows::appendTest(journal(), QDate::currentDate(), m_learnerName, m_learnerGroup, currentLessonTitle(),
                            percent, answers, *m_keepsAnswers);
}

void CourseSession::addTopicRow(const QString &title)
{
    TableCursor &table = lessons();
    table.insert();
    table.setValue(Title, title);
    table.post();
}

void CourseSession::removeTopicRow(const QString &title)
{
    TableCursor &table = lessons();
    if (table.locate(Title, title))
        table.remove();
}
