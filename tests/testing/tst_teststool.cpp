/*
 * Runs the command-line tool as a separate process in a fresh course folder laid out by init, one
 * data row per command line. Each row checks the exit code, text in the combined output, files
 * that must or must not exist afterwards, and that a failing run leaves the key of the made folder
 * as it was. In the rows, 0 means done, 1 a bad command line, 2 a bank or folder that cannot be
 * read or found, 3 errors in its content, and 4 a destination that already holds a test or file or
 * cannot be created.
 */
#include "CourseSchema.h"
#include "TestCourse.h"
#include "TestFolder.h"

#include <QProcess>
#include <QtTest>

// korvelta-tests as a teacher runs it in a course folder: its commands, its
// messages and its exit codes.
class TestTestsTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void run_data();
    void run();

private:
    std::unique_ptr<TestCourse> m_course;
};

void TestTestsTool::init()
{
    m_course = std::make_unique<TestCourse>(false);
    // Two well-formed questions, each with options A and B and an ANSWER line.
    m_course->writeFile("good.txt", "Единица тока?\nA. ампер\nB. вольт\nANSWER: A\n\n"
                                    "Единица напряжения?\nA. ампер\nB. вольт\nANSWER: B\n");
    m_course->writeFile("bad.txt", "Первый\nA. 1\nF. 2\nANSWER: A\n\n"
                                   "Второй\nA. 1\nB. 2\nANSWER: C\n");
    // A folder written in the generated form with one question. It stands as an existing test for
    // the import refusals and as the source for check and export.
    TestFolder::write(m_course->filePath("made"), {{"Вопрос", {"да", "нет"}, 2, 0}}, false);
    // A key and a page not in the generated form, which export refuses with code 3.
    m_course->writeFile("handmade/otwet.txt", "A\r\n");
    m_course->writeFile("handmade/1.htm", "<html><body>Вопрос? A) да B) нет</body></html>");
    // The key's second line is empty, and check reports it as broken/otwet.txt:2.
    m_course->writeFile("broken/otwet.txt", "A\r\n\r\n");
    m_course->writeFile("broken/1.htm", "<html></html>");
    m_course->writeFile("broken/2.htm", "<html></html>");
    // A plain file, so file.txt/new cannot be created as a folder.
    m_course->writeFile("file.txt", "not a folder");
    m_course->writeFile("bank.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                                    "<question type=\"multichoice\"><name><text>Схема</text></name>"
                                    "<questiontext format=\"html\"><text><![CDATA[<p>Что это? "
                                    "<img src=\"@@PLUGINFILE@@/scheme.png\"></p>]]></text>"
                                    "<file name=\"scheme.png\" path=\"/\" encoding=\"base64\">cGljdHVyZQ==</file>"
                                    "</questiontext><single>true</single>"
                                    "<answer fraction=\"100\"><text>резистор</text></answer>"
                                    "<answer fraction=\"0\"><text>лампа</text></answer></question>\n"
                                    "<question type=\"truefalse\"><name><text>Земля</text></name></question>\n"
                                    "</quiz>\n");
    // Two categories with one question each, so keeping one category writes 1.htm and no 2.htm.
    m_course->writeFile("cats.gift", "$CATEGORY: $course$/top/Электричество\n\nТок? {=ампер ~вольт}\n\n"
                                     "$CATEGORY: $course$/top/Механика\n\nПуть? {=метр ~литр}\n");
    m_course->writeFile("six.gift", "Шесть? {=1 ~2 ~3 ~4 ~5 ~6}\n\nДва? {=да ~нет}\n");
    // A folder with a file-like name: unreadable as a bank, and holding no key for check.
    QVERIFY(QDir(m_course->path()).mkdir("dir.txt"));
}

void TestTestsTool::cleanup()
{
    m_course.reset();
}

void TestTestsTool::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("made");      // a file there afterwards
    QTest::addColumn<QString>("notMade");   // a path not there afterwards

    QTest::newRow("no arguments") << QStringList() << 1 << QStringList{"usage: korvelta-tests import"} << ""
                                  << "";
    QTest::newRow("unknown command") << QStringList{"convert", "good.txt", "new"} << 1 << QStringList{"usage:"}
                                     << "" << "new";
    QTest::newRow("import without a folder") << QStringList{"import", "good.txt"} << 1 << QStringList{"usage:"}
                                             << "" << "";
    QTest::newRow("unknown option") << QStringList{"import", "good.txt", "new", "--fast"} << 1
                                    << QStringList{"usage:"} << "" << "new";
    QTest::newRow("check takes no --force") << QStringList{"check", "made", "--force"} << 1
                                            << QStringList{"usage:"} << "" << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << QStringList{"Exit codes: 0 done, 1 usage"} << "" << "";

    QTest::newRow("import") << QStringList{"import", "good.txt", "testy/new"} << 0
                            << QStringList{"testy/new: записано вопросов: 2"} << "testy/new/2.htm" << "";
    QTest::newRow("import: the bank is missing") << QStringList{"import", "missing.txt", "new"} << 2
                                                 << QStringList{"missing.txt: файл не читается"} << "" << "new";
    QTest::newRow("import: the bank is a folder") << QStringList{"import", "dir.txt", "new"} << 2
                                                  << QStringList{"dir.txt: файл не читается"} << "" << "new";
    QTest::newRow("import: every error of the bank, nothing written")
        << QStringList{"import", "bad.txt", "new"} << 3
        << QStringList{"bad.txt:3: вариант F не на своём месте", "bad.txt:9: ANSWER: C",
                       "korvelta-tests: ошибок: 2; ничего не записано."}
        << "" << "new";
    QTest::newRow("import: the folder holds a test")
        << QStringList{"import", "good.txt", "made"} << 4
        << QStringList{"made: в папке уже есть тест", "korvelta-tests import good.txt made --force"} << ""
        << "made/2.htm";
    // --force is accepted before the command as well as after it.
    QTest::newRow("import: --force replaces the test") << QStringList{"--force", "import", "good.txt", "made"} << 0
                                                       << QStringList{"made: записано вопросов: 2"} << "made/2.htm"
                                                       << "";
    // "." is the course folder itself, full of fixture files with no key, so even --force does not
    // write into it.
    QTest::newRow("import: a folder of other files, even with --force")
        << QStringList{"import", "good.txt", ".", "--force"} << 4 << QStringList{"папка не пуста, а теста в ней нет"}
        << "" << "1.htm";
    QTest::newRow("import: the folder cannot be made") << QStringList{"import", "good.txt", "file.txt/new"} << 4
                                                       << QStringList{"file.txt: папка не создаётся"} << "" << "";

    QTest::newRow("import: Moodle XML, its picture beside the pages")
        << QStringList{"import", "bank.xml", "testy/xml"} << 0
        << QStringList{QStringLiteral("testy/xml: записано вопросов: 1 (страницы 1.htm … 1.htm и %1), рисунков: 1.")
                           .arg(CourseSchema::AnswerKeyFile),
                       "bank.xml:4: «Земля»: вопрос «верно/неверно» пропущен"}
        << "testy/xml/scheme.png" << "";
    QTest::newRow("import: a question of six options is left out, the rest written")
        << QStringList{"import", "six.gift", "six"} << 0
        << QStringList{"six: записано вопросов: 1", "six.gift:1: 6 вариантов ответа"} << "six/1.htm" << "six/2.htm";
    QTest::newRow("import: --category keeps one category")
        << QStringList{"import", "cats.gift", "cat", "--category", "Электричество"} << 0
        << QStringList{"cat: записано вопросов: 1", "cats.gift: вопросов вне категории «Электричество»: 1"}
        << "cat/1.htm" << "cat/2.htm";
    // The full category path with = selects as the bare name does in the row above.
    QTest::newRow("import: --category=PATH") << QStringList{"import", "--category=$course$/top/Механика", "cats.gift", "cat"}
                                             << 0 << QStringList{"cat: записано вопросов: 1"} << "cat/1.htm"
                                             << "cat/2.htm";
    QTest::newRow("import: a category the bank does not have")
        << QStringList{"import", "cats.gift", "cat", "--category", "Оптика"} << 3
        << QStringList{"cats.gift: в банке нет категории «Оптика»; в нём есть: Электричество; Механика"} << "" << "cat";
    // The hint quotes the category and adds --force, and made already holds a test.
    QTest::newRow("import: the hint to replace repeats the category")
        << QStringList{"import", "cats.gift", "made", "--category", "Механика"} << 4
        << QStringList{"korvelta-tests import cats.gift made --category \"Механика\" --force"} << "" << "";
    QTest::newRow("import: --category without a path") << QStringList{"import", "cats.gift", "cat", "--category"} << 1
                                                       << QStringList{"usage:"} << "" << "cat";
    QTest::newRow("import: --category twice")
        << QStringList{"import", "cats.gift", "cat", "--category", "a", "--category", "b"} << 1 << QStringList{"usage:"}
        << "" << "cat";
    QTest::newRow("check takes no --category") << QStringList{"check", "made", "--category", "a"} << 1
                                               << QStringList{"usage:"} << "" << "";
    QTest::newRow("check: key and pages agree") << QStringList{"check", "made"} << 0
                                                << QStringList{"made: файл ответов и страницы вопросов согласованы."}
                                                << "" << "";
    QTest::newRow("check: problems by line") << QStringList{"check", "broken"} << 3
                                             << QStringList{"broken/otwet.txt:2: строка без ответа"} << "" << "";
    QTest::newRow("check: no such folder") << QStringList{"check", "nothing"} << 2
                                           << QStringList{"nothing: папки нет"} << "" << "";
    QTest::newRow("check: no key") << QStringList{"check", "dir.txt"} << 2
                                   << QStringList{"dir.txt: в папке нет файла ответов otwet.txt"} << "" << "";

    QTest::newRow("export") << QStringList{"export", "made", "out.txt"} << 0
                            << QStringList{"out.txt: записано вопросов: 1."} << "out.txt" << "";
    // The output format follows the file name: .xml gives the XML header checked in run.
    QTest::newRow("export: Moodle XML, chosen by the name") << QStringList{"export", "made", "out.xml"} << 0
                                                           << QStringList{"out.xml: записано вопросов: 1."} << "out.xml"
                                                           << "";
    QTest::newRow("export: pages made by hand") << QStringList{"export", "handmade", "out.txt"} << 3
                                                << QStringList{"handmade/1.htm: страница другого вида"} << ""
                                                << "out.txt";
    QTest::newRow("export: the bank exists") << QStringList{"export", "made", "good.txt"} << 4
                                             << QStringList{"good.txt: файл уже есть", "export made good.txt --force"}
                                             << "" << "";
    QTest::newRow("export: --force replaces the bank") << QStringList{"export", "made", "good.txt", "--force"} << 0
                                                       << QStringList{"good.txt: записано вопросов: 1."} << "" << "";
    QTest::newRow("export: no such folder") << QStringList{"export", "nothing", "out.txt"} << 2
                                            << QStringList{"nothing: папки нет"} << "" << "out.txt";
}

void TestTestsTool::run()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QStringList, said);
    QFETCH(QString, made);
    QFETCH(QString, notMade);
    // Read before the tool runs, so a failing row can be checked to have left this key unchanged.
    const QByteArray madeKey = m_course->readFile("made/otwet.txt");

    QProcess tool;
    // Relative paths in the arguments resolve against the course folder.
    tool.setWorkingDirectory(m_course->path());
    tool.start(QStringLiteral(KORVELTA_TESTS_TOOL), args);
    // A tool that hangs for more than 30 seconds fails the row.
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // Standard output and error are joined, so a row's text may appear on either stream.
    const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == code, qPrintable(QStringLiteral("exit code %1:\n%2").arg(tool.exitCode()).arg(output)));
    for (const QString &text : said)
        QVERIFY2(output.contains(text), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(text, output)));
    if (!made.isEmpty())
        QVERIFY(QFileInfo::exists(m_course->filePath(made)));
    if (!notMade.isEmpty())
        QVERIFY(!QFileInfo::exists(m_course->filePath(notMade)));
    if (code != 0)
        QCOMPARE(m_course->readFile("made/otwet.txt"), madeKey);
    if (made.endsWith(".xml"))
        QVERIFY(m_course->readFile(made).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>"));
    // The picture must hold exactly the bytes expected here.
    if (made.endsWith(".png"))
        QCOMPARE(m_course->readFile(made), QByteArray("picture"));
}

QTEST_GUILESS_MAIN(TestTestsTool)
#include "tst_teststool.moc"
