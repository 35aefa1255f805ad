#include "Components.h"
#include "FixtureFile.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "RoleCourse.h"
#include "ServerControl.h"
#include "TableCursor.h"
#include "TestCourse.h"
#include "TestWindowButtons.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "WidgetTestMain.h"

#include <QAction>
#include <QDate>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// 40 slots as an SQL array: `first` in the first, `rest` in the others.
QString fortySlots(const QString &first, const QString &rest)
{
    QStringList items{first};
    for (int i = 2; i <= 40; ++i)
        items << rest;
    return QStringLiteral("ARRAY[%1]").arg(items.join(','));
}

// Sets the learners' password for libpq while it lives, as ~/.pgpass or
// PGPASSWORD does on a classroom machine.
class LearnersPassword final
{
public:
    explicit LearnersPassword(const QString &password) { qputenv("PGPASSWORD", password.toUtf8()); }
    ~LearnersPassword() { qunsetenv("PGPASSWORD"); }
    LearnersPassword(const LearnersPassword &) = delete;
    LearnersPassword &operator=(const LearnersPassword &) = delete;
};

} // namespace

// A course on a server that learners cannot rewrite: what the learners' role
// may and may not do, the server's grading and its refusals, the program run
// from the learners' folder, and the teacher's password as the teacher's role.
class TestServerRoles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void learnersRoleHoldsOnlyItsRights_data();
    void learnersRoleHoldsOnlyItsRights();
    void gradingRefusesWhatNoTestHolds_data();
    void gradingRefusesWhatNoTestHolds();
    void learnersFolderHoldsNoKeyAndNoPassword();
    void learnerRunsTheProgram();
    void serverAwayAtTheFinishKeepsTheAnswers();
    void unnamedLearnerIsToldAtTheStart();
    void teacherPasswordIsTheTeachersRole();
    void uploadWithoutLearnersSaysWhatTheyHold();

private:
    // Starts the program in the learners' folder, named "Иванов" of "ПИ-21", on the tested lesson.
    void startLearnersProgram();
    QStringList journal() const
    {
        return m_course->rows("SELECT urok, data, ocenka, fio, gruppa FROM jurnal ORDER BY \"код\"");
    }
    void finish() { component<QPushButton>(Form13, "BitBtn42")->click(); }

    std::unique_ptr<RoleCourse> m_course;
    std::unique_ptr<LearnersPassword> m_password;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::unique_ptr<ProgramWindows> m_windows;
};

void TestServerRoles::init()
{
    if (TestCourse::serverConnectionString().isEmpty())
        QSKIP("no test server: KORVELTA_TEST_PG is not set (scripts/test.sh starts one)");
    m_course = std::make_unique<RoleCourse>();
    QString output;
    QCOMPARE(m_course->runTool({"upload", "--learners", m_course->learners()}, &output), 0);
    QVERIFY2(output.contains("2 lessons, 0 journal rows, 1 passwords, 1 test keys"), qPrintable(output));
    QCOMPARE(m_course->runTool({"learner-folder", m_course->learnersFolder(), "--learners", m_course->learners()},
                               &output),
             0);
}

void TestServerRoles::cleanup()
{
    m_windows.reset();
    m_messages.reset();
    m_password.reset();
    m_course.reset();
}

void TestServerRoles::learnersRoleHoldsOnlyItsRights_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");

    const QString lesson = "'" + RoleCourse::TestedLesson + "'";
    const QString grade = QStringLiteral("SELECT * FROM korvelta_grade('attempt-0123456789', %1, 'Иванов', 'ПИ-21', %2, %3)")
                              .arg(lesson, fortySlots("1", "1"), fortySlots("1", "0"));
    QTest::newRow("read the lessons") << "SELECT count(*) FROM urok" << true;
    QTest::newRow("record a visit") << "SELECT korvelta_visit(" + lesson + ", 'Иванов', 'ПИ-21')" << true;
    QTest::newRow("ask how many questions") << "SELECT korvelta_questions(" + lesson + ")" << true;
    QTest::newRow("have a test graded") << grade << true;

    QTest::newRow("read the journal") << "SELECT * FROM jurnal" << false;
    QTest::newRow("add a journal row") << "INSERT INTO jurnal (urok, ocenka) VALUES ('x', 100)" << false;
    QTest::newRow("raise a mark") << "UPDATE jurnal SET ocenka = 100" << false;
    QTest::newRow("delete journal rows") << "DELETE FROM jurnal" << false;
    QTest::newRow("empty the journal") << "TRUNCATE jurnal" << false;
    QTest::newRow("read the password") << "SELECT pas FROM pas" << false;
    QTest::newRow("read the keys") << "SELECT * FROM korvelta_test_key" << false;
    QTest::newRow("read the gradings") << "SELECT * FROM korvelta_grading" << false;
    QTest::newRow("read the answers kept") << "SELECT * FROM otvety" << false;
    QTest::newRow("delete the answers kept") << "DELETE FROM otvety" << false;
    QTest::newRow("change a key") << "UPDATE korvelta_test_key SET answer = 1" << false;
    QTest::newRow("change a lesson") << "UPDATE urok SET test = NULL" << false;
    QTest::newRow("add a lesson") << "INSERT INTO urok (urok) VALUES ('x')" << false;
    QTest::newRow("delete the lessons") << "DELETE FROM urok" << false;
    QTest::newRow("find a lesson's test") << "SELECT korvelta_lesson_test(" + lesson + ")" << false;
    QTest::newRow("call the folder rule") << "SELECT korvelta_test_folder('a\\b')" << false;
    QTest::newRow("take a function over")
        << "CREATE OR REPLACE FUNCTION korvelta_questions(lesson TEXT) RETURNS INTEGER LANGUAGE sql AS 'SELECT 1'"
        << false;
    QTest::newRow("put a table of its own in front") << "CREATE TABLE public.jurnal2 (x int)" << false;
    QTest::newRow("set the journal's numbering") << "SELECT setval(pg_get_serial_sequence('jurnal', 'код'), 1)"
                                                 << false;
}

void TestServerRoles::learnersRoleHoldsOnlyItsRights()
{
    QFETCH(QString, sql);
    QFETCH(bool, allowed);

    const QStringList before = journal();
    const QString error = m_course->execAs(m_course->learners(), m_course->learnersPassword(), sql);
    QVERIFY2(error.isEmpty() == allowed, qPrintable(error.isEmpty() ? QString("allowed") : error));
    if (!allowed) {
        QCOMPARE(journal(), before);
        QCOMPARE(m_course->rows("SELECT count(*) FROM korvelta_test_key"), QStringList{"10"});
        QCOMPARE(m_course->rows("SELECT count(*) FROM urok WHERE test IS NOT NULL"), QStringList{"1"});
    }
}

void TestServerRoles::gradingRefusesWhatNoTestHolds_data()
{
    QTest::addColumn<QString>("call");  // the arguments after the attempt
    QTest::addColumn<QString>("reason"); // a part of the server's text

    const QString lesson = "'" + RoleCourse::TestedLesson + "'";
    const QString learner = ", 'Иванов', 'ПИ-21', ";
    QTest::newRow("a question the test does not hold")
        << lesson + learner + fortySlots("11", "1") + ", " + fortySlots("1", "1") << "вопроса 11 нет в тесте";
    QTest::newRow("question 0") << lesson + learner + fortySlots("0", "1") + ", " + fortySlots("1", "1") << "вопроса 0 нет";
    QTest::newRow("a letter after E") << lesson + learner + fortySlots("1", "1") + ", " + fortySlots("6", "1")
                                      << "ответ 6 не из A–E";
    QTest::newRow("a negative letter") << lesson + learner + fortySlots("1", "1") + ", " + fortySlots("-1", "1")
                                       << "ответ -1 не из A–E";
    QTest::newRow("more slots than the test's")
        << lesson + learner + "array_fill(1, ARRAY[41]), array_fill(1, ARRAY[41])" << "в тесте 40 вопросов";
    QTest::newRow("fewer answers than questions")
        << lesson + learner + fortySlots("1", "1") + ", array_fill(1, ARRAY[39])" << "в тесте 40 вопросов";
    QTest::newRow("a missing answer") << lesson + learner + fortySlots("1", "1") + ", " + fortySlots("NULL", "1")
                                      << "не из A–E";
    QTest::newRow("text where numbers belong") << lesson + learner + "'{a,b}', " + fortySlots("1", "1")
                                               << "invalid input syntax";
    QTest::newRow("a lesson without a test")
        << "'" + RoleCourse::LessonWithoutTest + "'" + learner + fortySlots("1", "1") + ", " + fortySlots("1", "1")
        << "нет теста";
    QTest::newRow("a lesson that is not there") << "'Нет такого'" + learner + fortySlots("1", "1") + ", " + fortySlots("1", "1")
                                               << "не найден";
    // Unnamed, a grading would read the key without a trace in the journal.
    QTest::newRow("no learner's name") << lesson + ", '', 'ПИ-21', " + fortySlots("1", "1") + ", " + fortySlots("1", "1")
                                       << "ФИО";
}

void TestServerRoles::gradingRefusesWhatNoTestHolds()
{
    QFETCH(QString, call);
    QFETCH(QString, reason);

    const QString error = m_course->execAs(m_course->learners(), m_course->learnersPassword(),
                                           "SELECT * FROM korvelta_grade('attempt-0123456789', " + call + ")");
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(journal(), QStringList());
    QCOMPARE(m_course->rows("SELECT count(*) FROM korvelta_grading"), QStringList{"0"});
}

void TestServerRoles::learnersFolderHoldsNoKeyAndNoPassword()
{
    QStringList files;
    QDirIterator it(m_course->learnersFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(m_course->learnersFolder()).relativeFilePath(it.next());
    files.sort();
    QStringList expected{"db1.connection", "log.log", "uroki/bez.htm", "uroki/om.htm", "zas.mht"};
    for (int question = 1; question <= RoleCourse::Questions; ++question)
        expected << QStringLiteral("testy/om/%1.htm").arg(question);
    expected.sort();
    QCOMPARE(files, expected);

    QFile connection(QDir(m_course->learnersFolder()).filePath("db1.connection"));
    QVERIFY(connection.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(connection.readAll());
    QVERIFY2(text.contains("user='" + m_course->learners() + "'"), qPrintable(text));
    QVERIFY2(!text.contains("password=") && !text.contains(m_course->teacher()), qPrintable(text));

    QString output;
    QCOMPARE(m_course->runTool({"learner-folder", m_course->learnersFolder(), "--learners", m_course->learners()},
                               &output),
             4);
    QVERIFY2(output.contains("not empty"), qPrintable(output));
}

void TestServerRoles::startLearnersProgram()
{
    m_password = std::make_unique<LearnersPassword>(m_course->learnersPassword());
    m_messages = std::make_unique<Messages::Recorder>();
    m_windows = std::make_unique<ProgramWindows>(m_course->learnersFolder());
    // The learner's role reads the lessons only: no box for the journal or the password.
    QCOMPARE(m_messages->errors, QStringList());
    QVERIFY(DataModule2->Turok->isActive());
    QVERIFY(!DataModule2->Tjurnal->isActive() && !DataModule2->Tpas->isActive());
    component<QLineEdit>(Form6, "Edit1")->setText("Иванов");
    component<QLineEdit>(Form6, "Edit2")->setText("ПИ-21");
    QVERIFY(DataModule2->Turok->locate("urok", RoleCourse::TestedLesson));
}

void TestServerRoles::learnerRunsTheProgram()
{
    // A learner's folder that still holds a key of its own is graded by the server's all the same.
    FixtureFile::write(QDir(m_course->learnersFolder()).filePath("testy/om/otwet.txt"),
                       QByteArray("A\r\n").repeated(RoleCourse::Questions));
    startLearnersProgram();
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    auto *tree = component<QTreeWidget>(Form1, "TreeView1");
    tree->setCurrentItem(tree->findItems(RoleCourse::TestedLesson, Qt::MatchExactly).value(0));
    QCOMPARE(m_messages->errors.join('|'), QString());
    QCOMPARE(journal(), QStringList{RoleCourse::TestedLesson + "|" + today + "|0|Иванов|ПИ-21"});

    Form1->nn5Click();
    QVERIFY(Form13->isVisible());
    component<QPushButton>(Form13, "BitBtn41")->click();
    QCOMPARE(m_messages->errors, QStringList());
    // The key is the server's: nothing of it reaches this machine.
    for (int slot = 1; slot <= 40; ++slot)
        QCOMPARE(int(m_windows->testRun().state().TestSlot[slot].correct), 0);
    for (int slot = 1; slot <= 24; ++slot) {
        numberButtons().at(slot - 1)->click();
        const int question = m_windows->testRun().state().TestSlot[slot].question;
        answerButtons().at(RoleCourse::rightAnswer(question) - 1)->click();
    }
    finish();
    QCOMPARE(m_messages->errors, QStringList());
    QVERIFY(Form5->isVisible());
    const QString graded = RoleCourse::TestedLesson + "|" + today + "|60|Иванов|ПИ-21";
    QCOMPARE(journal().mid(1), QStringList{graded});

    // Closing the result by its frame keeps the result; "Ок" then adds nothing.
    Form5->close();
    QCOMPARE(journal().mid(1), QStringList{graded});
    finish();
    Form5->findChild<QPushButton *>("Button1")->click();
    // The second finish graded the test again: an attempt of its own.
    QCOMPARE(journal().mid(1), (QStringList{graded, graded}));
    // Each grading keeps its forty answers beside its row, for the teacher alone.
    QCOMPARE(m_course->rows("SELECT count(*), sum(verno) FROM otvety"), QStringList{"80|48"});
    QCOMPARE(m_messages->errors, QStringList());
}

void TestServerRoles::serverAwayAtTheFinishKeepsTheAnswers()
{
    if (!ServerControl::available())
        QSKIP("KORVELTA_TEST_PG_CTL is not set: the server cannot be stopped");
    startLearnersProgram();
    Form1->nn5Click();
    component<QPushButton>(Form13, "BitBtn41")->click();
    for (int slot = 1; slot <= 40; ++slot) {
        numberButtons().at(slot - 1)->click();
        const int question = m_windows->testRun().state().TestSlot[slot].question;
        answerButtons().at(RoleCourse::rightAnswer(question) - 1)->click();
    }
    {
        ServerControl server;
        QVERIFY(server.stop());
        finish();
        QCOMPARE(m_messages->errors.size(), 1);
        // The test goes on, every answer in place, for a finish once the server is back.
        QVERIFY(m_windows->testRun().isRunning());
        QVERIFY(component<QWidget>(Form13, "Panel2")->isVisible());
        QVERIFY(!Form5->isVisible());
        QVERIFY(server.start());
    }
    m_messages->errors.clear();
    finish();
    QCOMPARE(m_messages->errors, QStringList());
    QCOMPARE(m_windows->testRun().result().right, 40);
    QCOMPARE(m_course->rows("SELECT ocenka FROM jurnal WHERE ocenka > 0"), QStringList{"100"});
}

void TestServerRoles::unnamedLearnerIsToldAtTheStart()
{
    startLearnersProgram();
    component<QLineEdit>(Form6, "Edit1")->clear();
    Form1->nn5Click();
    component<QPushButton>(Form13, "BitBtn41")->click();
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY2(m_messages->errors.at(0).contains("ФИО"), qPrintable(m_messages->errors.at(0)));
    QVERIFY(!m_windows->testRun().isRunning());
    QVERIFY(component<QPushButton>(Form13, "BitBtn41")->isEnabled());
}

void TestServerRoles::teacherPasswordIsTheTeachersRole()
{
    startLearnersProgram();
    auto *password = component<QLineEdit>(Form7, "Edit1");
    auto *editing = component<QAction>(Form1, "N1");

    password->setText("pas of the sqlite file");
    Form7->Button1Click();
    QCOMPARE(m_messages->infos, QStringList{"Пароль неверный"});
    QVERIFY(!editing->isVisible());
    QVERIFY(!DataModule2->Tjurnal->isActive());

    // The right one is the teacher's role's: the editor then works with its rights.
    password->setText(m_course->teacherPassword());
    Form7->Button1Click();
    QCOMPARE(m_messages->errors.join('|'), QString());
    QCOMPARE(m_messages->infos, QStringList{"Пароль неверный"});
    QVERIFY(editing->isVisible());
    QVERIFY(DataModule2->Tjurnal->isActive() && DataModule2->Tpas->isActive());
    QCOMPARE(DataModule2->Turok->value("urok").toString(), RoleCourse::TestedLesson);

    // A new password goes to the server as a SCRAM verifier.
    Form7->Button2Click();
    component<QLineEdit>(Form7, "Edit2")->setText("новый пароль");
    component<QLineEdit>(Form7, "Edit3")->setText("новый пароль");
    Form7->Button3Click();
    QCOMPARE(m_messages->errors.join('|'), QString());
    QCOMPARE(m_messages->infos.last(), QString("Пароль успешно изменен"));
    const QStringList stored =
        m_course->rows("SELECT rolpassword FROM pg_authid WHERE rolname = '" + m_course->teacher() + "'");
    QVERIFY2(stored.value(0).startsWith("SCRAM-SHA-256$"), qPrintable(stored.value(0)));
    QVERIFY(m_course->execAs(m_course->teacher(), "новый пароль", "SELECT 1").isEmpty());
    QVERIFY(!m_course->execAs(m_course->teacher(), m_course->teacherPassword(), "SELECT 1").isEmpty());

    // A wrong one later hides the editing again and leaves the learner's rights.
    password->setText(m_course->teacherPassword());
    Form7->Button1Click();
    QVERIFY(!editing->isVisible());
    QVERIFY(!DataModule2->Tjurnal->isActive());
    password->setText("новый пароль");
    Form7->Button1Click();
    QVERIFY(editing->isVisible());
}

void TestServerRoles::uploadWithoutLearnersSaysWhatTheyHold()
{
    QString output;
    QCOMPARE(m_course->runTool({"upload", "--force"}, &output), 0);
    QVERIFY2(output.contains("hold the teacher's rights"), qPrintable(output));
    QCOMPARE(m_course->runTool({"upload", "--learners", m_course->teacher(), "--force"}, &output), 4);
    QVERIFY2(output.contains("teacher's own role"), qPrintable(output));
    QCOMPARE(m_course->runTool({"upload", "--learners", "nobody_such_role", "--force"}, &output), 4);
    QVERIFY2(output.contains("has no role"), qPrintable(output));
}

KORVELTA_WIDGET_TEST_MAIN(TestServerRoles)

#include "tst_serverroles.moc"
