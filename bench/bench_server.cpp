/*
 * Measures a classroom writing to one course at once: thirty writer processes from
 * KORVELTA_TEST_WRITER on a server database and on a local SQLite file, thirty learners grading a
 * test through a restricted role, and a 100,000-row journal opened from the server. ServerCourse,
 * FileCourse and GradingCourse each build a throwaway course folder in the constructor and remove
 * what they made on the server in the destructor. runAtOnce is the shared timer: it starts every
 * writer, waits for all to report ready, releases them together and times until the last ends.
 * Server cases print a note and report nothing when KORVELTA_TEST_PG is empty.
 */
#include "BenchCases.h"
#include "BenchConnection.h"
#include "CourseSchema.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseUpload.h"
#include "TableCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

// A classroom on one journal: thirty copies writing at once, on the server and
// on one local SQLite file, and the teacher's journal opened from the server.
// The server is the private one that scripts/bench.sh starts (KORVELTA_TEST_PG).
namespace {

constexpr int Writers = 30;
constexpr int RowsEach = 200;
constexpr int JournalRowCount = 100000;

// The value is trimmed, so whitespace alone counts as no server.
QString serverString()
{
    return qEnvironmentVariable("KORVELTA_TEST_PG").trimmed();
}

// A course folder whose database is a fresh one on the bench server, dropped at the end.
class ServerCourse final
{
    Q_DISABLE_COPY_MOVE(ServerCourse)

public:
    // The process id and case name in the database name keep runs and cases apart. The connection
    // file points the folder at that database, and the kept connection creates its schema.
    explicit ServerCourse(const QString &name)
        : m_database(QStringLiteral("korvelta_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(name))
    {
        BenchConnection(QStringLiteral("bench-admin"), serverString())
            .exec(QStringLiteral("CREATE DATABASE %1").arg(m_database));
        m_connectionString = serverString() + QStringLiteral(" dbname=") + m_database;
        QFile file(m_dir.filePath(QString(CourseSchema::ConnectionFile)));
        file.open(QIODevice::WriteOnly);
        file.write(m_connectionString.toUtf8() + '\n');
        file.close();
        m_connection = std::make_unique<BenchConnection>(QStringLiteral("bench-course"), m_connectionString);
        CourseDatabase::createSchema(m_connection->name());
    }
    // The course's own connection goes first, so its session is not one the drop must end.
    ~ServerCourse()
    {
        m_connection.reset();
        try {
            BenchConnection(QStringLiteral("bench-admin"), serverString())
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        } catch (const AppError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
    }
    QString path() const { return m_dir.path(); }
    const BenchConnection &connection() const { return *m_connection; }

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_connectionString;
    std::unique_ptr<BenchConnection> m_connection;
};

// A course folder with an empty db1.sqlite.
class FileCourse final
{
    Q_DISABLE_COPY_MOVE(FileCourse)

public:
    // The schema goes in through a connection that is closed and removed at once, so no connection
    // of this process stays on the file during the writers' run.
    FileCourse()
    {
        const QString path = m_dir.filePath(QString(CourseSchema::DatabaseFile));
        QFile(path).open(QIODevice::WriteOnly);
        CourseDatabase::openSqlite(QStringLiteral("bench-file"), path);
        CourseDatabase::createSchema(QStringLiteral("bench-file"));
        QSqlDatabase::database(QStringLiteral("bench-file"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-file"));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Seconds from "go" until the last of the writers started with these
// arguments has finished; 0 when one failed.
double runAtOnce(const std::vector<QStringList> &arguments)
{
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QStringList &list : arguments) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(KORVELTA_TEST_WRITER), list);
        writers.push_back(std::move(process));
    }
    // Each writer must send exactly "ready\n" within 60 s. After one failure the && skips waiting
    // on the rest, and the function returns 0.
    bool ready = true;
    for (auto &writer : writers)
        ready = ready && writer->waitForReadyRead(60000) && writer->readAllStandardOutput() == "ready\n";
    // The clock starts after all writers are ready, leaving process start-up out.
    QElapsedTimer timer;
    timer.start();
    for (auto &writer : writers)
        writer->write("go\n");
    bool ok = ready;
    // Each writer gets up to 300 s and is then killed; a run counts only if every writer exited
    // normally with code 0.
    for (auto &writer : writers) {
        if (!writer->waitForFinished(300000))
            writer->kill();
        ok = ok && writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0;
    }
    // The time is read before the extra waits, which only let killed writers end before their
    // QProcess objects go. With 6,000 rows in 2.5 s the case reports 2,400 rows/s.
    const double seconds = timer.nsecsElapsed() / 1e9;
    for (auto &writer : writers)
        writer->waitForFinished(5000);
    return ok ? seconds : 0;
}

double writeAtOnce(const QString &folder, int rowsEach = RowsEach)
{
    std::vector<QStringList> arguments;
    for (int w = 0; w < Writers; ++w)
        arguments.push_back({folder, QStringLiteral("writer-%1").arg(w), QString::number(rowsEach)});
    return runAtOnce(arguments);
}

// A course on the bench server with a teacher's and a learners' role, its
// test's key filed there by the upload: as a college runs a classroom.
class GradingCourse final
{
    Q_DISABLE_COPY_MOVE(GradingCourse)

public:
    // The tag is the process id. Both roles and the database carry it, and the database is owned
    // by the teacher's role.
    GradingCourse()
        : m_tag(QStringLiteral("%1").arg(QCoreApplication::applicationPid()))
    {
        BenchConnection admin(QStringLiteral("bench-admin"), serverString());
        admin.exec(QStringLiteral("CREATE ROLE korvelta_bench_teacher_%1 LOGIN PASSWORD 'teacher'").arg(m_tag));
        admin.exec(QStringLiteral("CREATE ROLE korvelta_bench_class_%1 LOGIN PASSWORD 'class'").arg(m_tag));
        admin.exec(QStringLiteral("CREATE DATABASE korvelta_bench_grading_%1 OWNER korvelta_bench_teacher_%1").arg(m_tag));

        // The course starts as a local SQLite file with one lesson and its key. A connection file
        // naming the teacher's role is written before CourseUpload runs with the learners' role
        // name.
        const QDir folder(m_dir.path());
        const QString sqlite = QStringLiteral("bench-grading-file");
        QFile(folder.filePath(CourseSchema::DatabaseFile)).open(QIODevice::WriteOnly);
        CourseDatabase::openSqlite(sqlite, folder.filePath(CourseSchema::DatabaseFile));
        CourseDatabase::createSchema(sqlite);
        QSqlQuery(QSqlDatabase::database(sqlite, false))
            .exec(QStringLiteral("INSERT INTO urok (urok, test) VALUES ('Закон Ома', 'testy\\om\\otwet.txt')"));
        QSqlDatabase::database(sqlite, false).close();
        QSqlDatabase::removeDatabase(sqlite);
        folder.mkpath(QStringLiteral("testy/om"));
        QFile key(folder.filePath(QStringLiteral("testy/om/otwet.txt")));
        key.open(QIODevice::WriteOnly);
        // Each key letter is 'A' + question mod 5: question 1 is B, question 5 is A.
        for (int question = 1; question <= 50; ++question)
            key.write(QByteArray(1, char('A' + question % 5)) + "\r\n");
        key.close();
        QFile connection(folder.filePath(CourseSchema::ConnectionFile));
        connection.open(QIODevice::WriteOnly);
        connection.write(role(QStringLiteral("teacher")).toUtf8() + '\n');
        connection.close();

        CourseUpload upload(m_dir.path());
        upload.run(false, QStringLiteral("korvelta_bench_class_%1").arg(m_tag));
    }
    // The database goes before the roles, since PostgreSQL refuses to drop a role that still owns
    // a database; errors are printed, not thrown.
    ~GradingCourse()
    {
        try {
            BenchConnection admin(QStringLiteral("bench-admin"), serverString());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS korvelta_bench_grading_%1 WITH (FORCE)").arg(m_tag));
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS korvelta_bench_class_%1").arg(m_tag));
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS korvelta_bench_teacher_%1").arg(m_tag));
        } catch (const AppError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
    }
    QString path() const { return m_dir.path(); }
    // The course database as the teacher's or the learners' role reaches it.
    QString role(const QString &who) const
    {
        // %1 is the tag and %2 the role word. Any word but teacher gives the learners' role, so
        // teacher yields user korvelta_bench_teacher_<tag> with password teacher.
        return serverString() + QStringLiteral(" dbname=korvelta_bench_grading_%1 user=korvelta_bench_%2_%1 password=%2")
                                    .arg(m_tag, who == QLatin1String("teacher") ? who : QStringLiteral("class"));
    }
    // The count is read as the teacher on a connection of its own; it is -1 when the query fails
    // or returns no row.
    qint64 count(const QString &table) const
    {
        BenchConnection teacher(QStringLiteral("bench-grading-count"), role(QStringLiteral("teacher")));
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("bench-grading-count"), false));
        return query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && query.next()
            ? query.value(0).toLongLong()
            : -1;
    }

private:
    QTemporaryDir m_dir;
    QString m_tag;
};

void gradingAtOnce(const BenchReport &report)
{
    if (serverString().isEmpty()) {
        std::fprintf(stderr, "server-grading: KORVELTA_TEST_PG is not set\n");
        return;
    }
    GradingCourse course;
    // The floor: the same thirty copies each writing one journal row at once, as the teacher's role.
    const double plain = writeAtOnce(course.path(), 1);
    // Each learner gets --grade, the learners' connection string, the lesson and its own name.
    std::vector<QStringList> learners;
    for (int w = 0; w < Writers; ++w) {
        learners.push_back({QStringLiteral("--grade"), course.role(QStringLiteral("class")), QStringLiteral("Закон Ома"),
                            QStringLiteral("learner-%1").arg(w)});
    }
    const double graded = runAtOnce(learners);
    // The check expects 60 journal rows, 30 from the plain run and 30 graded, and one
    // korvelta_grading row per learner.
    const qint64 rows = course.count(QStringLiteral("jurnal"));
    const qint64 gradings = course.count(QStringLiteral("korvelta_grading"));
    // Any failed run or wrong count means nothing is reported.
    if (graded <= 0 || plain <= 0 || rows != 2 * Writers || gradings != Writers) {
        std::fprintf(stderr, "server-grading: %lld journal rows and %lld gradings, not %d and %d\n", rows, gradings,
                     2 * Writers, Writers);
        return;
    }
    // graded is in seconds: 0.9 s gives 900 ms and 33.3 rows/s, and against a 0.3 s plain run a
    // ratio of 3 x.
    report({QStringLiteral("30 learners finish at once: the last row recorded after"), graded * 1000,
            QStringLiteral("ms"), QString()});
    report({QStringLiteral("graded and recorded rows per second"), Writers / graded, QStringLiteral("rows/s"),
            QString()});
    report({QStringLiteral("ratio to 30 plain journal rows at once"), graded / plain, QStringLiteral("x"), QString()});
}

void journalWriters(const BenchReport &report)
{
    // A failed run reports 0 rows/s instead of dividing by zero.
    const double rows = Writers * RowsEach;
    if (!serverString().isEmpty()) {
        ServerCourse course(QStringLiteral("writers"));
        const double seconds = writeAtOnce(course.path());
        report({QStringLiteral("30 writers x 200 rows, server"), seconds > 0 ? rows / seconds : 0,
                QStringLiteral("rows/s"), QString()});
    } else {
        std::fprintf(stderr, "server-writers: KORVELTA_TEST_PG is not set, the server figure is left out\n");
    }
    FileCourse file;
    const double seconds = writeAtOnce(file.path());
    report({QStringLiteral("30 writers x 200 rows, local SQLite WAL"), seconds > 0 ? rows / seconds : 0,
            QStringLiteral("rows/s"), QString()});
}

void journalOpenFromServer(const BenchReport &report)
{
    if (serverString().isEmpty()) {
        std::fprintf(stderr, "server-journal: KORVELTA_TEST_PG is not set\n");
        return;
    }
    // The insert below draws i from 0 to 99,999, one row each. The grade is 0 when i mod 5 is
    // under 3, else (i·37) mod 101, so i = 4 gets 47.
    ServerCourse course(QStringLiteral("journal"));
    // The same mix as the local journal benchmark: 1000 learners in 20 groups, 60 % visits.
    course.connection().exec(QStringLiteral(
        "INSERT INTO jurnal (urok, data, ocenka, fio, gruppa) "
        "SELECT 'Тема ' || (i % 60) || ': законы электрических цепей', "
        "to_char(DATE '2025-09-01' + (i % 300), 'YYYY-MM-DD'), "
        "CASE WHEN i % 5 < 3 THEN 0 ELSE (i * 37) % 101 END, "
        "'Ученик ' || (i % 1000), 'ПИ-' || (i % 20) "
        "FROM generate_series(0, %1) AS i").arg(JournalRowCount - 1));
    // Fresh planner statistics are taken after the bulk insert, before the timed open.
    course.connection().exec(QStringLiteral("VACUUM ANALYZE jurnal"));

    // The folder is opened by path alone; its connection file is what names the server database.
    CourseDatabase::openFolder(QStringLiteral("bench-teacher"), course.path());
    {
        TableCursor journal(QStringLiteral("Tjurnal"), QStringLiteral("jurnal"), CourseDatabase::journalColumns());
        journal.setConnectionName(QStringLiteral("bench-teacher"));
        journal.setDateColumns({QStringLiteral("data")});
        // Three opens, each after a close, keeping the quickest; recordCount in the label shows
        // whether every row arrived.
        double open = 1e300;
        for (int run = 0; run < 3; ++run) {
            journal.close();
            open = std::min(open, fastestMs(1, [&] { journal.open(); }));
        }
        report({QStringLiteral("open from the server, %1 rows").arg(journal.recordCount()), open,
                QStringLiteral("ms"), QString()});
    }
    QSqlDatabase::database(QStringLiteral("bench-teacher"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-teacher"));
}

} // namespace

// server-writers also measures SQLite without a server; the other two need one.
std::vector<BenchCase> serverBenchCases()
{
    return {{QStringLiteral("server-writers"), journalWriters},
            {QStringLiteral("server-journal"), journalOpenFromServer},
            {QStringLiteral("server-grading"), gradingAtOnce}};
}
