#include "Course.h"
#include "CourseDatabase.h"
#include "CourseSession.h"
#include "JournalPruning.h"
#include "JournalRows.h"
#include "JournalSummary.h"
#include "TableCursor.h"
#include "TestAnswers.h"
#include "TestCourse.h"
#include "TestRun.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QtTest>

#include <functional>
#include <memory>

using Deletion = std::function<void(TableCursor &)>;
Q_DECLARE_METATYPE(Deletion)

// The answers of graded tests as the course's database keeps them, on a file
// and on the test server: kept by every finish, deleted with their journal
// rows, read back by the item analysis, and written by korvelta-db analysis.
class TestTestAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void finishKeepsEverySlot();
    void deletionsTakeTheirAnswers_data();
    void deletionsTakeTheirAnswers();
    void analysisOfTheCourse();
    void summariesTellAZeroTestFromAVisit();
    void toolWritesTheAnalysis();

private:
    // A journal row and, unless `slots` is 0, that many answers (question i,
    // answer A, right when i is odd); returns the row's key.
    qint64 addTest(const QString &fio, const QString &gruppa, int ocenka, const QString &urok, const QString &date,
                   int slotCount);
    int answersOf(qint64 row) const { return m_course->scalar("SELECT count(*) FROM otvety WHERE kod = ?", {row}).toInt(); }

    std::unique_ptr<TestCourse> m_course;
};

void TestTestAnswers::initTestCase_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

void TestTestAnswers::init()
{
    QFETCH_GLOBAL(bool, onServer);
    if (onServer && TestCourse::serverConnectionString().isEmpty())
        QSKIP("no test server: KORVELTA_TEST_PG is not set (scripts/test.sh starts one)");
    m_course = std::make_unique<TestCourse>(onServer ? TestCourse::Backend::PostgreSql : TestCourse::Backend::Sqlite);
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Закон Ома', 'testy\\om\\otwet.txt')");
    // A second lesson on the same test, named with other separators and letter case.
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Закон Ома, повтор', 'Testy/OM/1.htm')");
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Мощность', 'testy\\power\\otwet.txt')");
    QByteArray key;
    for (int question = 1; question <= 10; ++question)
        key += "A\r\n";
    m_course->writeFile("testy/om/otwet.txt", key);
    m_course->writeFile("testy/power/otwet.txt", "B\r\n");
}

void TestTestAnswers::cleanup()
{
    m_course.reset();
}

qint64 TestTestAnswers::addTest(const QString &fio, const QString &gruppa, int ocenka, const QString &urok,
                                const QString &date, int slotCount)
{
    m_course->addJournalRow(fio, gruppa, ocenka, urok, date);
    const qint64 row = m_course->scalar("SELECT max(\"код\") FROM jurnal").toLongLong();
    for (int slot = 1; slot <= slotCount; ++slot) {
        m_course->exec("INSERT INTO otvety (kod, slot, vopros, otvet, verno) VALUES (?, ?, ?, 1, ?)",
                       {row, slot, slot, slot % 2});
    }
    return row;
}

void TestTestAnswers::finishKeepsEverySlot()
{
    const Course folder(m_course->path());
    auto lessons = m_course->openLessons();
    auto journal = m_course->openJournal();
    CourseSession session(folder);
    session.attachTables(*lessons, *journal);
    session.setLearner("Иванов", "ПИ-21");
    session.openTopic("Закон Ома");
    TestRun run(folder, session);
    run.state().seedSource = [] { return 3u; };
    run.start();
    for (int slot = 1; slot <= 40; slot += 3) {
        run.open(slot);
        run.choose(slot % 2 ? 1 : 4); // A is right, D is not
    }
    QVERIFY(run.finish());
    run.recordResult();

    const qint64 row = m_course->scalar("SELECT max(\"код\") FROM jurnal").toLongLong();
    QStringList expected;
    for (int slot = 1; slot <= 40; ++slot) {
        const TestSlotState &state = run.state().TestSlot[slot];
        expected << QStringLiteral("%1|%2|%3|%4").arg(slot).arg(state.question).arg(state.chosen).arg(int(state.isRight()));
    }
    QCOMPARE(m_course->rows(QStringLiteral("SELECT slot, vopros, otvet, verno FROM otvety WHERE kod = %1 ORDER BY slot")
                                .arg(row)),
             expected);
    QCOMPARE(m_course->scalar("SELECT ocenka FROM jurnal WHERE \"код\" = ?", {row}).toInt(), run.result().percent());
}

void TestTestAnswers::deletionsTakeTheirAnswers_data()
{
    QTest::addColumn<Deletion>("deletion");
    QTest::addColumn<QStringList>("left"); // the learners whose rows and answers stay

    QTest::newRow("the navigator's delete of the current row")
        << Deletion([](TableCursor &journal) {
               journal.first();
               journal.remove();
           })
        << QStringList{"Петров", "Сидоров", "Смирнов"};
    QTest::newRow("\"Удалить все записи\" with a filter on")
        << Deletion([](TableCursor &journal) {
               journal.setFilter({{"fio", "Петров"}});
               journal.setFiltered(true);
               JournalPruning::deleteAllInView(journal);
           })
        << QStringList{"Иванов", "Сидоров", "Смирнов"};
    // The 0 % test goes with the visits, as it always did, and its answers with it.
    QTest::newRow("\"Удалить записи без оценок\"")
        << Deletion(
               [](TableCursor &journal) { JournalPruning::deleteRowsWithoutMarks(journal, {}, false); })
        << QStringList{"Иванов", "Смирнов"};
}

void TestTestAnswers::deletionsTakeTheirAnswers()
{
    QFETCH(Deletion, deletion);
    QFETCH(QStringList, left);

    const qint64 ivanov = addTest("Иванов", "ПИ-21", 50, "Закон Ома", "2026-03-01", 40);
    const qint64 petrov = addTest("Петров", "ПИ-21", 0, "Закон Ома", "2026-03-02", 40);
    const qint64 sidorov = addTest("Сидоров", "ПИ-21", 0, "Мощность", "2026-03-03", 0);
    const qint64 smirnov = addTest("Смирнов", "ЭК-3", 80, "Мощность", "2026-03-04", 40);
    {
        auto journal = m_course->openJournal();
        deletion(*journal);
    }
    QCOMPARE(m_course->rows("SELECT fio FROM jurnal ORDER BY fio"), left);
    const std::pair<const char *, qint64> rows[] = {{"Иванов", ivanov}, {"Петров", petrov}, {"Смирнов", smirnov}};
    for (const auto &[fio, row] : rows)
        QCOMPARE(answersOf(row), left.contains(QString::fromUtf8(fio)) ? 40 : 0);
    QCOMPARE(answersOf(sidorov), 0);

    // A deletion by any other way takes them too.
    m_course->exec("DELETE FROM jurnal");
    QCOMPARE(m_course->scalar("SELECT count(*) FROM otvety").toInt(), 0);
}

void TestTestAnswers::analysisOfTheCourse()
{
    addTest("Иванов", "ПИ-21", 50, "Закон Ома", "2026-03-01", 4);
    addTest("Петров", "ПИ-21", 25, "Закон Ома, повтор", "2026-03-05", 4);
    addTest("Сидоров", "ЭК-3", 50, "Закон Ома", "2026-03-10", 4);
    addTest("Смирнов", "ПИ-21", 100, "Мощность", "2026-03-01", 2);
    const QString connection = QStringLiteral("answers-analysis");
    CourseDatabase::openFolder(connection, m_course->path());
    {
        const QVector<TestAnswers::Test> tests = TestAnswers::tests(connection);
        QCOMPARE(tests.size(), qsizetype(2));
        QCOMPARE(tests.at(0).name, QString("testy\\om"));
        QCOMPARE(tests.at(0).lessons, (QStringList{"Закон Ома", "Закон Ома, повтор"}));
        QVERIFY(TestAnswers::names(tests.at(0), "TESTY/om/"));
        QVERIFY(!TestAnswers::names(tests.at(0), "testy\\power"));
        QCOMPARE(TestAnswers::key(connection, m_course->path(), tests.at(1)), QVector<int>{2});

        const auto attemptsOf = [&](const TestAnswers::Filter &filter) {
            return int(TestAnswers::attempts(connection, tests.at(0), filter).size());
        };
        QCOMPARE(attemptsOf({}), 3);
        QCOMPARE(attemptsOf({"ПИ-21", {}, {}}), 2);
        QCOMPARE(attemptsOf({{}, QDate(2026, 3, 5), {}}), 2);
        QCOMPARE(attemptsOf({{}, QDate(2026, 3, 2), QDate(2026, 3, 9)}), 1);

        const ItemAnalysis analysis = TestAnswers::analyse(connection, m_course->path(), tests.at(0), {});
        QCOMPARE(analysis.whole().attempts, 3);
        QCOMPARE(analysis.questions().size(), qsizetype(4));
        // The key comes from the test's key file: A for every question.
        QCOMPARE(analysis.questions().at(1).key, 1);
        QCOMPARE(analysis.questions().at(0).right, 3);
        QCOMPARE(analysis.questions().at(1).right, 0);
    }
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

void TestTestAnswers::summariesTellAZeroTestFromAVisit()
{
    addTest("Иванов", "ПИ-21", 0, "Закон Ома", "2026-03-01", 40);
    addTest("Иванов", "ПИ-21", 0, "Мощность", "2026-03-02", 0);
    auto journal = m_course->openJournal();
    const JournalSummary summary =
        JournalSummary::of(*journal, JournalRows::gradedRows(journal->connectionName()));
    QCOMPARE(summary.learners().size(), qsizetype(1));
    QCOMPARE(summary.learners().at(0).tests.size(), qsizetype(1));
    QCOMPARE(summary.learners().at(0).tests.at(0).urok, QString("Закон Ома"));
    QCOMPARE(summary.learners().at(0).tests.at(0).percent, 0);
}

void TestTestAnswers::toolWritesTheAnalysis()
{
    addTest("Иванов", "ПИ-21", 50, "Закон Ома", "2026-03-01", 4);
    addTest("Петров", "ПИ-21", 100, "Мощность", "2026-03-01", 2);
    const auto run = [this](const QStringList &arguments, QString *output) {
        QProcess tool;
        tool.setWorkingDirectory(m_course->path());
        tool.start(QStringLiteral(KORVELTA_DB_TOOL), arguments);
        const bool ended = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit;
        *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return ended ? tool.exitCode() : -1;
    };
    QString output;
    QCOMPARE(run({"analysis", "om.csv", "--test", "testy\\om"}, &output), 0);
    const QStringList lines = QString::fromUtf8(m_course->readFile("om.csv")).remove(QChar(0xFEFF)).split("\r\n");
    QVERIFY2(lines.value(0).startsWith("Тест;Вопрос;Показан;Верно;"), qPrintable(lines.value(0)));
    QCOMPARE(lines.value(1).section(';', 0, 3), QString("testy\\om;1;1;1"));
    QCOMPARE(lines.value(2).section(';', 0, 3), QString("testy\\om;2;1;0"));

    QCOMPARE(run({"analysis", "all.csv"}, &output), 0);
    QVERIFY2(output.contains("6 questions"), qPrintable(output));
    QCOMPARE(run({"analysis", "none.csv", "--test", "testy\\nothing"}, &output), 1);
    QVERIFY(!QFile::exists(m_course->filePath("none.csv")));
    QCOMPARE(run({"analysis", "om.csv", "--fio", "Иванов"}, &output), 1);
}

QTEST_GUILESS_MAIN(TestTestAnswers)

#include "tst_testanswers.moc"
