/*
 * Times the item analysis of a test taken 20,000 times with every answer kept, on a file and on
 * the bench server, and what writing forty answers adds to a journal row. AnsweredCourse builds
 * the whole course in its constructor: the schema, the generated rows and the key file. It drops
 * its server database in its destructor. Each case opens the folder under its own connection name
 * and samples with fastestMs. It then closes and removes that connection while the course still
 * exists.
 */
#include "BenchCases.h"
#include "BenchConnection.h"
#include "Samples.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "JournalRows.h"
#include "TableCursor.h"
#include "TestAnswers.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

// What keeping every answer costs: the item analysis of a test taken 20,000
// times (800,000 answers) on a file and on the server, and the answers
// written with a finished test.
namespace {

// Tests × Slots makes the 800,000 answer rows; Questions bounds the question numbers and is the
// key file's line count.
constexpr int Tests = 20000;
constexpr int Slots = 40;
constexpr int Questions = 120;

// A course whose one test was taken Tests times by 600 learners in 20 groups,
// every answer kept; in the folder's db1.sqlite, or in a database of its own
// on the bench server.
class AnsweredCourse final
{
    Q_DISABLE_COPY_MOVE(AnsweredCourse)

public:
    // m_server stays empty for a file course, which tells the destructor there is nothing to drop;
    // the process id in the database name keeps two bench runs on one server apart.
    explicit AnsweredCourse(bool onServer)
        : m_server(onServer ? qEnvironmentVariable("KORVELTA_TEST_PG").trimmed() : QString())
        , m_database(QStringLiteral("korvelta_bench_answers_%1").arg(QCoreApplication::applicationPid()))
    {
        QString connectionString;
        if (onServer) {
            BenchConnection(QStringLiteral("bench-answers-admin"), m_server)
                .exec(QStringLiteral("CREATE DATABASE %1").arg(m_database));
            connectionString = m_server + QStringLiteral(" dbname=") + m_database;
            QFile file(QDir(m_dir.path()).filePath(QStringLiteral("db1.connection")));
            file.open(QIODevice::WriteOnly);
            file.write(connectionString.toUtf8() + '\n');
        } else {
            QFile(sqlitePath()).open(QIODevice::WriteOnly);
        }
        BenchConnection course(QStringLiteral("bench-answers-fill"), sqlitePath(), connectionString);
        CourseDatabase::createSchema(course.name());
        course.exec(QStringLiteral("INSERT INTO urok (urok, test) VALUES ('Закон Ома', 'testy\\\\om\\\\otwet.txt')"));
        // Rows with a column i from 1 to the count put in %1, from generate_series on the server
        // and a recursive CTE in SQLite; series.arg(Tests) gives 1 … 20,000.
        const QString series = onServer ? QStringLiteral("generate_series(1, %1) AS s(i)")
                                        : QStringLiteral("(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                                         "FROM c WHERE i < %1) SELECT i FROM c) AS s");
        // One journal row per test, its code i matching kod in the answers; grade (i·7) mod 101,
        // so i = 23 gets 60. Doubled percent signs pass through arg, and replace makes them SQL's
        // modulo afterwards. In the answer insert below, i − 1 = (kod − 1)·40 + slot − 1: i = 45
        // gives kod 2, slot 5, question 1 + (1·7 + 4·13) mod 120 = 60, and answer 5, which is not
        // right.
        course.exec(QStringLiteral("INSERT INTO jurnal (\"код\", urok, data, ocenka, fio, gruppa) "
                                   "SELECT i, 'Закон Ома', '2026-0' || (1 + i % 9) || '-1' || (i % 10), (i * 7) %% 101, "
                                   "'Ученик ' || (i % 600), 'ПИ-' || (i % 20) FROM %1")
                        .arg(series.arg(Tests))
                        .replace(QLatin1String("%%"), QLatin1String("%")));
        // Slot s of test t: question (t·7 + s·13) mod 120 + 1, answer (t + s) mod 6, right when it is 1.
        course.exec(QStringLiteral("INSERT INTO otvety (kod, slot, vopros, otvet, verno) "
                                   "SELECT 1 + (i - 1) / %2, 1 + (i - 1) %% %2, 1 + ((i - 1) / %2 * 7 + (i - 1) %% %2 * 13) %% %3, "
                                   "((i - 1) / %2 + (i - 1) %% %2) %% 6, CASE WHEN ((i - 1) / %2 + (i - 1) %% %2) %% 6 = 1 THEN 1 ELSE 0 END "
                                   "FROM %1")
                        .arg(series.arg(Tests * Slots))
                        .arg(Slots)
                        .arg(Questions)
                        .replace(QLatin1String("%%"), QLatin1String("%")));
        // Planner statistics are refreshed after the bulk insert, before any timed query runs.
        if (onServer)
            course.exec(QStringLiteral("VACUUM ANALYZE"));
        // The key is 120 lines of A, one per question.
        QDir(m_dir.path()).mkpath(QStringLiteral("testy/om"));
        QFile key(QDir(m_dir.path()).filePath(QStringLiteral("testy/om/otwet.txt")));
        key.open(QIODevice::WriteOnly);
        key.write(QByteArray("A\r\n").repeated(Questions));
    }
    // A file course leaves only the temporary folder, which m_dir removes. A server database is
    // dropped WITH (FORCE), which ends sessions still attached, and a failure is printed rather
    // than thrown out of the destructor.
    ~AnsweredCourse()
    {
        if (m_server.isEmpty())
            return;
        try {
            BenchConnection(QStringLiteral("bench-answers-admin"), m_server)
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        } catch (const AppError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
    }
    QString path() const { return m_dir.path(); }
    QString sqlitePath() const { return QDir(m_dir.path()).filePath(QStringLiteral("db1.sqlite")); }

private:
    QTemporaryDir m_dir;
    QString m_server;
    QString m_database;
};

// Each run takes one timing of the full path, listing the tests and analysing the first, and one
// of a forward-only SELECT of the answers whose values are summed so every row is read. The ratio
// is median over median: 600 ms against 200 ms reports 3 x.
void analysisOf(const BenchReport &report, bool onServer, const QString &where)
{
    AnsweredCourse course(onServer);
    const QString connection = QStringLiteral("bench-answers");
    CourseDatabase::openFolder(connection, course.path());
    Samples open, bare;
    int attempts = 0;
    for (int run = 0; run < benchRuns(); ++run) {
        open.add(fastestMs(1, [&] {
            const QVector<TestAnswers::Test> tests = TestAnswers::tests(connection);
            attempts = TestAnswers::analyse(connection, course.path(), tests.value(0), {}).whole().attempts;
        }));
        bare.add(fastestMs(1, [&] {
            QSqlQuery query(CourseDatabase::connection(connection));
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT kod, vopros, otvet, verno FROM otvety ORDER BY kod, slot"));
            qint64 sum = 0;
            while (query.next())
                sum += query.value(0).toLongLong() + query.value(1).toInt() + query.value(2).toInt() + query.value(3).toInt();
            Q_UNUSED(sum)
        }));
    }
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    // A wrong count only prints a warning; the timings are still reported.
    if (attempts != Tests)
        std::fprintf(stderr, "analysis: %d attempts read, not %d\n", attempts, Tests);
    reportSamples(report, QStringLiteral("open the analysis, %1 tests of 40 answers, %2").arg(Tests).arg(where), open,
                  QStringLiteral("< 1000 ms"));
    reportSamples(report, QStringLiteral("  bare SELECT of every answer"), bare, QString());
    report({QStringLiteral("  ratio"), open.median() / bare.median(), QStringLiteral("x"), QString()});
}

void analysisOpen(const BenchReport &report)
{
    analysisOf(report, false, QStringLiteral("SQLite"));
    if (qEnvironmentVariableIsEmpty("KORVELTA_TEST_PG")) {
        std::fprintf(stderr, "analysis: KORVELTA_TEST_PG is not set, the server figure is left out\n");
        return;
    }
    analysisOf(report, true, QStringLiteral("server"));
}

// A finish recorded with its forty answers against the row alone, on a file
// whose journal already holds the answers of 20,000 tests.
void answersRecorded(const BenchReport &report)
{
    AnsweredCourse course(false);
    const QString connection = QStringLiteral("bench-answers-record");
    CourseDatabase::openFolder(connection, course.path());
    {
        // Scoped so the cursor is gone before its connection is removed.
        std::unique_ptr<TableCursor> journal(JournalRows::newCursor(nullptr));
        journal->setConnectionName(connection);
        journal->open();
        QVector<JournalRows::SlotAnswer> answers;
        // The answer is slot mod 6, right only when that is 1: slot 7 gives 1, right; slot 6 gives
        // 0.
        for (int slot = 1; slot <= Slots; ++slot)
            answers.append({slot, slot % 6, slot % 6 == 1});
        Samples withAnswers, rowAlone;
        // The two writes alternate and each adds a journal row, so both kinds meet about the same
        // table size.
        for (int run = 0; run < 3 * benchRuns(); ++run) {
            withAnswers.add(fastestMs(1, [&] {
                JournalRows::appendTest(*journal, QDate::currentDate(), QStringLiteral("Иванов"), QStringLiteral("ПИ-21"),
                                        QStringLiteral("Закон Ома"), 50, answers, true);
            }));
            rowAlone.add(fastestMs(1, [&] {
                JournalRows::append(*journal, QDate::currentDate(), QStringLiteral("Иванов"), QStringLiteral("ПИ-21"),
                                    QStringLiteral("Закон Ома"), 50);
            }));
        }
        reportSamples(report, QStringLiteral("record a finished test with its 40 answers"), withAnswers, QString());
        reportSamples(report, QStringLiteral("  the journal row alone"), rowAlone, QString());
        // This is the difference of medians: 12 ms with answers against 4 ms alone gives 8 ms.
        report({QStringLiteral("  the answers add"), withAnswers.median() - rowAlone.median(), QStringLiteral("ms"),
                QStringLiteral("< 20 ms")});
    }
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

std::vector<BenchCase> analysisBenchCases()
{
    return {{QStringLiteral("analysis-open"), analysisOpen}, {QStringLiteral("answers-recorded"), answersRecorded}};
}
