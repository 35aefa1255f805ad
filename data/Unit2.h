#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Course;
class CourseServer;
class TableCursor;

// The data module: the one connection to the course database and the three
// table cursors every window works through.
class TDataModule2 final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDataModule2)

public:
    // Opens the course's database and its tables; each failure is shown and
    // start-up goes on. Throws AppError only when there is no database engine.
    explicit TDataModule2(const Course &course, QObject *parent = nullptr);
    ~TDataModule2() override;

    TableCursor *Turok;
    TableCursor *Tjurnal;
    TableCursor *Tpas;

    QString connectionName() const { return m_connectionName; }
    // The course's server, for a course whose tables are on one (null for
    // db1.sqlite): its grading, and the teacher's sign-in.
    CourseServer *server() const { return m_server.get(); }

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    QString m_connectionName;
    // A learner's role on a server may read the lessons only.
    bool m_readsAll = true;
    std::unique_ptr<CourseServer> m_server;
};

extern TDataModule2 *DataModule2;
