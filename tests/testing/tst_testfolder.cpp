/*
 * Checks how TestFolder writes a test folder of numbered question pages and an answer key, how it
 * checks and recognises one, and how TestFolderCommands imports banks into folders and exports
 * them back. Each check builds files inside a TestCourse. Refused or failed writes are proven
 * harmless by comparing a snapshot of every path and its bytes before and after. FileSizeLimit
 * makes writes fail as on a full disk by lowering the process file-size limit while it lives.
 * Round-trip checks import a bank, export the folder and import the result, expecting a
 * byte-identical folder.
 */
#include "AnswerKeyFile.h"
#include "AppError.h"
#include "CourseSchema.h"
#include "TestCourse.h"
#include "TestFolder.h"
#include "TestFolderCommands.h"
#include "TestPage.h"

#include <QDirIterator>
#include <QTextDocument>
#include <QtTest>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace {

using Snapshot = std::map<QString, QByteArray>;

// Every file and folder under `root` (hidden ones too), with the bytes of the files.
Snapshot snapshot(const QString &root)
{
    // A std::map keeps paths sorted, so two snapshots compare equal only if they hold the same
    // paths with the same bytes.
    Snapshot files;
    // Hidden and system entries are included, so a stray temporary or hidden file left by a failed
    // write still shows as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Keys are paths relative to root. Folders, and files that cannot be opened, are all
        // marked "<folder>" instead of bytes.
        files[QDir(root).relativeFilePath(path)] = it.fileInfo().isDir() || !file.open(QIODevice::ReadOnly)
            ? QByteArray("<folder>")
            : file.readAll();
    }
    return files;
}

QStringList names(const QString &folder)
{
    // Names are sorted, so the expected lists below are written in that sort order, with hidden
    // entries included.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The right answers 3, 1 and 2 give the key "C\r\nA\r\nB\r\n". The first text holds <, & and
// quotes to check escaping on the page.
const std::vector<BankQuestion> ThreeQuestions = {
    {"Что больше: 2 < 3 & \"4\"?", {"два", "три", "четыре"}, 3, 0},
    {"Единица тока?", {"ампер", "вольт"}, 1, 0},
    {"Единица сопротивления?", {"вольт", "ом", "ватт", "ампер", "джоуль"}, 2, 0},
};

// A question of a Moodle XML bank: HTML, a picture in the text and one in an option.
BankQuestion pictureQuestion()
{
    // The picture names in the text and in the option match the entries of Pictures, which
    // supplies their bytes.
    BankQuestion question;
    question.text = QStringLiteral("<p>Что на <b>схеме</b>?</p><img src=\"Схема_1.png\" alt=\"схема\">");
    question.options = QStringList{"резистор", "<img src=\"image.png\"> конденсатор"};
    // The right answer is the second option, so its key line is "B".
    question.right = 2;
    // With html set, the text and options are treated as markup.
    question.html = true;
    question.name = QStringLiteral("Схема");
    return question;
}

// Each entry pairs a file name with the bytes written for it. The bytes are short strings, enough
// to compare after a write or export.
const std::vector<BankPicture> Pictures = {{"Схема_1.png", "red picture"}, {"image.png", "blue picture"}};

// A page of two options, as an import writes it.
QByteArray twoOptionPage(int number)
{
    // The page number goes into both the page and its text. With two options, the key may only
    // name A or B for such a page.
    return TestPage::write(number, {QStringLiteral("Вопрос %1").arg(number), {"да", "нет"}, 1, 0});
}

// While it lives, a file cannot grow beyond `bytes`: writes past it fail as on
// a full disk, whoever runs the test.
class FileSizeLimit final
{
public:
    // Lowers the soft RLIMIT_FSIZE to `bytes` and keeps the old limits and SIGXFSZ handler to
    // restore later.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored so that a write past the limit fails with an error the code can
        // report, instead of ending the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit changes; the hard limit stays, so setting the saved limits back
        // works without extra privilege.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler comes back, so no write can meet the old
        // handler while the limit is low.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // Copies are forbidden, since each copy would restore the limit and handler again on
    // destruction.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

// Test folders written from questions, checked, and read back into a bank.
class TestTestFolder : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatTheTestWindowReads();
    void refusesAFolder_data();
    void refusesAFolder();
    void writesIntoAnEmptyFolder();
    void replacingKeepsTheOldTestsOtherFiles();
    void failedWriteLeavesEverythingAsItWas_data();
    void failedWriteLeavesEverythingAsItWas();
    void check_data();
    void check();
    void roundTrip_data();
    void roundTrip();
    void exportRefuses_data();
    void exportRefuses();
    void exportReplacesABankOnlyWhenTold();
    void picturesWrittenBesideThePages();
    void refusesAPictureName_data();
    void refusesAPictureName();
    void replacingPutsTheNewPictureInPlaceOfAnOldFile();
    void moodleRoundTrip();
    void exportRefusesAPicture_data();
    void exportRefusesAPicture();
    void exportTakesNothingFromOutsideTheFolder();
    void aikenExportOfHtmlQuestions();
};

void TestTestFolder::writesWhatTheTestWindowReads()
{
    TestCourse course(false);
    const QString folder = course.filePath("testy/новый тест");
    // An empty list of remarks means the write had nothing to report.
    QVERIFY(TestFolder::write(folder, ThreeQuestions, false).isEmpty());

    // Only the new folder may appear under testy; nothing else may be left behind there.
    QCOMPARE(names(course.filePath("testy")), QStringList{"новый тест"});
    QCOMPARE(names(folder), (QStringList{"1.htm", "2.htm", "3.htm", "otwet.txt"}));
    // Key lines end in CRLF and hold the letter of each right answer.
    QCOMPARE(course.readFile("testy/новый тест/otwet.txt"), QByteArray("C\r\nA\r\nB\r\n"));
    const AnswerKeyFile::ReadResult key = AnswerKeyFile::read(folder + "/otwet.txt");
    QCOMPARE(key.lineCount, 3);
    QCOMPARE(key.answers, (std::vector<quint8>{3, 1, 2}));

    const QByteArray page = course.readFile("testy/новый тест/1.htm");
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    // The page is rendered the way a rich-text viewer shows it. The escaped "<", "&" and quotes
    // must read as plain characters, with options labelled "A)" and so on, and the title taken
    // from the number.
    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(page));
    QStringList lines = shown.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    QCOMPARE(lines,
             (QStringList{"Что больше: 2 < 3 & \"4\"?", "A) два", "B) три", "C) четыре"}));
    QCOMPARE(shown.metaInformation(QTextDocument::DocumentTitle), QString("Вопрос 1"));

    // TestPage::read must recover each question's text and options from its page.
    for (int i = 0; i < 3; ++i) {
        auto read = TestPage::read(course.readFile(QStringLiteral("testy/новый тест/%1.htm").arg(i + 1)));
        QVERIFY(read);
        QCOMPARE(read->text, ThreeQuestions[i].text);
        QCOMPARE(read->options, ThreeQuestions[i].options);
    }
}

void TestTestFolder::refusesAFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("replace");
    // `test` is whether holdsTest should see a test in the folder; the write is expected to be
    // refused in every row.
    QTest::addColumn<bool>("test");

    // A folder that holds a test is refused when replace is not set. Names in capitals count as
    // test files.
    QTest::newRow("an answer key") << "otwet.txt" << false << true;
    QTest::newRow("an answer key named in capitals") << "OTWET.TXT" << false << true;
    QTest::newRow("a question page") << "7.htm" << false << true;
    QTest::newRow("a question page named in capitals") << "1.HTM" << false << true;
    // A folder with other files and no test is refused even when replace is set. "01.htm" is no
    // question page, as the check rows show.
    QTest::newRow("other files without a test") << "urok1.htm" << false << false;
    QTest::newRow("other files without a test, even to be replaced") << "01.htm" << true << false;
}

void TestTestFolder::refusesAFolder()
{
    QFETCH(QString, file);
    QFETCH(bool, replace);
    QFETCH(bool, test);
    TestCourse course(false);
    course.writeFile("testy/old/" + file, "old");
    const Snapshot before = snapshot(course.path());
    QCOMPARE(TestFolder::holdsTest(course.filePath("testy/old")), test);

    // The write must throw AppError and leave every file exactly as it was.
    QVERIFY_THROWS_EXCEPTION(AppError, TestFolder::write(course.filePath("testy/old"), ThreeQuestions, replace));
    QCOMPARE(snapshot(course.path()), before);
}

void TestTestFolder::writesIntoAnEmptyFolder()
{
    // As a folder dialog makes it.
    TestCourse course(false);
    // An empty existing folder may be written into without replace.
    QVERIFY(QDir(course.path()).mkpath("testy/t"));
    TestFolder::write(course.filePath("testy/t"), ThreeQuestions, false);
    QCOMPARE(names(course.filePath("testy/t")), (QStringList{"1.htm", "2.htm", "3.htm", "otwet.txt"}));
    QCOMPARE(names(course.filePath("testy")), QStringList{"t"});
}

void TestTestFolder::replacingKeepsTheOldTestsOtherFiles()
{
    TestCourse course(false);
    for (int i = 1; i <= 5; ++i)
        course.writeFile(QStringLiteral("testy/t/%1.htm").arg(i), "old page");
    course.writeFile("testy/t/otwet.txt", "A\r\nB\r\nC\r\nD\r\nE\r\n");
    course.writeFile("testy/t/picture.png", "picture");
    course.writeFile("testy/t/1.files/image001.png", "word's picture");
    course.writeFile("testy/t/.hidden", "hidden");

    // Replacing with two questions removes old pages 3 to 5 and rewrites the key. Files that are
    // not pages or the key stay, including hidden files and nested folders.
    QVERIFY(TestFolder::write(course.filePath("testy/t"), {ThreeQuestions[0], ThreeQuestions[1]}, true).isEmpty());
    QCOMPARE(names(course.filePath("testy/t")),
             (QStringList{".hidden", "1.files", "1.htm", "2.htm", "otwet.txt", "picture.png"}));
    // Two questions with right answers 3 and 1 give "C\r\nA\r\n".
    QCOMPARE(course.readFile("testy/t/otwet.txt"), QByteArray("C\r\nA\r\n"));
    QCOMPARE(course.readFile("testy/t/1.files/image001.png"), QByteArray("word's picture"));
    QCOMPARE(course.readFile("testy/t/picture.png"), QByteArray("picture"));
    QCOMPARE(names(course.filePath("testy")), QStringList{"t"});
}

void TestTestFolder::failedWriteLeavesEverythingAsItWas_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    // `message` is a fragment that the AppError text must contain.
    QTest::newRow("new folder, disk full at the third page") << false << "testy/t" << "3.htm: файл не записан";
    QTest::newRow("replaced test, disk full at the third page") << true << "testy/t" << "3.htm: файл не записан";
    // The target itself is a file, so writing must stop before anything changes.
    QTest::newRow("the folder's name is taken by a file") << false << "testy/file" << "это файл, а не папка";
    // A parent of the target is a file, so the folder cannot be created.
    QTest::newRow("a file where a parent folder should be") << false << "testy/file/t" << "папка не создаётся";
}

void TestTestFolder::failedWriteLeavesEverythingAsItWas()
{
    QFETCH(bool, existing);
    QFETCH(QString, target);
    QFETCH(QString, message);
    TestCourse course(false);
    course.writeFile("testy/file", "not a folder");
    if (existing) {
        course.writeFile("testy/t/1.htm", "old page");
        course.writeFile("testy/t/otwet.txt", "E\r\n");
        course.writeFile("testy/t/picture.png", "picture");
    }
    const Snapshot before = snapshot(course.path());

    // The third page is far larger than the others.
    std::vector<BankQuestion> questions = ThreeQuestions;
    // 6000 copies of 'ж' take 12000 bytes in UTF-8, far past the 4000-byte limit. The first two
    // pages stay small, so the write fails at page 3.
    questions[2].text = QString(6000, u'ж');
    QString error;
    {
        // The limit lives only inside this block, so it is lifted before the snapshot is taken
        // again.
        FileSizeLimit limit(4000);
        try {
            // replace is true so that a new folder and a replaced test are both written; the
            // failure must roll back either way.
            TestFolder::write(course.filePath(target), questions, true);
        } catch (const AppError &e) {
            error = e.message();
        }
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(snapshot(course.path()), before);
}

void TestTestFolder::check_data()
{
    // `problems` lists, in order, the text expected after the folder's path for each remark.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("key and pages agree") << QByteArray("A\r\nB\r\n") << QStringList{"1.htm", "2.htm"} << QStringList();
    QTest::newRow("pages named in capitals are pages") << QByteArray("A\r\n") << QStringList{"1.HTM"}
                                                       << QStringList();
    QTest::newRow("lines without an answer")
        << QByteArray("A\r\n\r\nx y\r\nb\r\nB") << QStringList{"1.htm", "2.htm", "3.htm", "4.htm", "5.htm"}
        << QStringList{"otwet.txt:2: строка без ответа", "otwet.txt:3: строка без ответа",
                       "otwet.txt:4: строка без ответа"};
    QTest::newRow("page missing") << QByteArray("A\r\nA\r\nA\r\n") << QStringList{"1.htm", "3.htm"}
                                  << QStringList{"otwet.txt:2: нет страницы вопроса 2.htm"};
    // "01.htm" does not stand for page 1, and it is not reported as an extra page either.
    QTest::newRow("a page with a leading zero is not the page")
        << QByteArray("A\r\n") << QStringList{"01.htm"} << QStringList{"otwet.txt:1: нет страницы вопроса 1.htm"};
    // Extra pages come in numeric order, 3 before 10. Only the first remark gives the key's line
    // count.
    QTest::newRow("extra pages") << QByteArray("A\r\nB\r\n") << QStringList{"1.htm", "2.htm", "3.htm", "10.htm"}
                                 << QStringList{"3.htm: лишняя страница: в файле ответов 2 строк",
                                                "10.htm: лишняя страница"};
    // An empty key gives its own remark, and then every page counts as extra.
    QTest::newRow("empty key") << QByteArray() << QStringList{"1.htm"}
                               << QStringList{"otwet.txt: в файле ответов нет ни одной строки",
                                              "1.htm: лишняя страница"};
    // Each page made here shows two options, so the answer C is out of range.
    QTest::newRow("answer naming an option the page does not show")
        << QByteArray("A\r\nC\r\n") << QStringList{"1.htm", "2.htm"}
        << QStringList{"otwet.txt:2: ответ C, а на странице 2.htm варианты только A–B"};
    QByteArray many;
    QStringList manyPages;
    for (int i = 1; i <= 1001; ++i) {
        many += "B\r\n";
        manyPages << QStringLiteral("%1.htm").arg(i);
    }
    QTest::newRow("more questions than a test holds")
        << many << manyPages << QStringList{"otwet.txt:1001: в файле ответов 1001 строк: в тесте может быть не больше 1000"};
}

void TestTestFolder::check()
{
    QFETCH(QByteArray, key);
    QFETCH(QStringList, pages);
    QFETCH(QStringList, problems);
    TestCourse course(false);
    course.writeFile("t/otwet.txt", key);
    for (const QString &page : pages)
        course.writeFile("t/" + page, twoOptionPage(page.section(u'.', 0, 0).toInt()));

    const std::vector<FileRemark> found = TestFolder::check(course.filePath("t"));
    QStringList shown;
    for (const FileRemark &remark : found)
        shown << remark.toString();
    QVERIFY2(shown.size() == problems.size(), qPrintable(shown.join(u'\n')));
    // Each expected problem is the start of the message after the folder's path.
    for (int i = 0; i < problems.size(); ++i) {
        // Each remark must start with the folder path, a slash and the expected problem text.
        // Whatever follows is not checked.
        QVERIFY2(shown.at(i).startsWith(course.filePath("t/") + problems.at(i)),
                 qPrintable(QStringLiteral("expected %1, got %2").arg(problems.at(i), shown.at(i))));
    }
    // checkFolder reports Done exactly when check found nothing, and HasErrors otherwise.
    QCOMPARE(TestFolderCommands::checkFolder(course.filePath("t")).status,
             problems.isEmpty() ? TestFolderCommands::Status::Done : TestFolderCommands::Status::HasErrors);
}

void TestTestFolder::roundTrip_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<int>("count");

    // "A." and "B)" are both accepted as option labels. "<", quotes and a literal "&amp;" must
    // survive both imports unchanged.
    QTest::newRow("Aiken") << "bank.txt"
                           << QByteArray("Что больше: 2 < 3 & 4 > 1?\nA. <да>\nB) \"нет\"\nC. &amp;\nANSWER: C\n\n"
                                         "Единица тока?\nA. ампер\nB. вольт\nC. ом\nD. ватт\nE. джоуль\nANSWER: A\n")
                           << 2;
    // GIFT rows test a comment line, escaped braces and an [html] question. count expects two
    // questions from this bank, and the notes of the first import are not checked.
    QTest::newRow("GIFT")
        << "bank.gift"
        << QByteArray("// тема\n::Q1:: Что значат \\{ и \\}? {=скобки ~ничего}\n\n"
                      "::Q2::[html]<p>Ток <b>в металлах</b></p> создают {~протоны =электроны ~ионы ~нейтроны ~кварки}.\n\n"
                      "Земля круглая {T}\n")
        << 2;
}

void TestTestFolder::roundTrip()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bank);
    QFETCH(int, count);
    TestCourse course(false);
    course.writeFile(fileName, bank);

    const auto first = TestFolderCommands::importBank(course.filePath(fileName), course.filePath("first"), false);
    QCOMPARE(first.status, TestFolderCommands::Status::Done);
    QCOMPARE(first.questionCount, count);
    // The export always goes to a .txt file, so both rows pass through an Aiken bank.
    const auto exported =
        TestFolderCommands::exportFolder(course.filePath("first"), course.filePath("exported.txt"), false);
    QVERIFY2(exported.status == TestFolderCommands::Status::Done, qPrintable(exported.errors.join(u'\n')));
    QCOMPARE(exported.questionCount, count);
    const auto second =
        TestFolderCommands::importBank(course.filePath("exported.txt"), course.filePath("second"), false);
    QCOMPARE(second.status, TestFolderCommands::Status::Done);
    // The second import, from what export wrote, must give no notes at all.
    QVERIFY(second.notes.isEmpty());

    const Snapshot a = snapshot(course.filePath("first"));
    // The folder holds one page per question plus the answer key.
    QCOMPARE(int(a.size()), count + 1);
    QCOMPARE(snapshot(course.filePath("second")), a);
}

void TestTestFolder::exportRefuses_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("error");

    // The page is replaced by hand-made HTML without the layout that import writes, so export
    // refuses it.
    QTest::newRow("a page made by hand")
        << "<html><body><p>Вопрос</p><p>A) да</p></body></html>" << QByteArray("A\r\nB\r\n")
        << "2.htm: страница другого вида";
    // Question text starting with "A." would be read back by Aiken as an option, so export refuses
    // it.
    QTest::newRow("a question that Aiken would read as an option")
        << "<p class=\"vopros\">A. Ньютон?</p><p class=\"otvet\">A) да</p><p class=\"otvet\">B) нет</p>"
        << QByteArray("A\r\nB\r\n") << "2.htm: вопрос не записывается в формате Aiken";
    // An empty page column keeps the generated page, so the only fault is the key line "-".
    QTest::newRow("a key line without an answer") << QString() << QByteArray("A\r\n-\r\n")
                                                  << "otwet.txt:2: строка без ответа";
}

void TestTestFolder::exportRefuses()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, key);
    QFETCH(QString, error);
    TestCourse course(false);
    course.writeFile("t/1.htm", twoOptionPage(1));
    course.writeFile("t/2.htm", page.isEmpty() ? twoOptionPage(2) : page.toUtf8());
    course.writeFile("t/otwet.txt", key);

    const auto outcome = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath("bank.txt"), false);
    QCOMPARE(outcome.status, TestFolderCommands::Status::HasErrors);
    // Exactly one error is allowed, and no bank file may be created.
    QCOMPARE(outcome.errors.size(), 1);
    QVERIFY2(outcome.errors.first().contains(error), qPrintable(outcome.errors.first()));
    QVERIFY(!QFile::exists(course.filePath("bank.txt")));
}

void TestTestFolder::exportReplacesABankOnlyWhenTold()
{
    TestCourse course(false);
    TestFolder::write(course.filePath("t"), ThreeQuestions, false);
    course.writeFile("bank.txt", "written by hand");

    const auto refused = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath("bank.txt"), false);
    // Without replace, an existing bank file is refused with CannotWrite and refusedToReplace, and
    // left untouched.
    QCOMPARE(refused.status, TestFolderCommands::Status::CannotWrite);
    QVERIFY(refused.refusedToReplace);
    QCOMPARE(course.readFile("bank.txt"), QByteArray("written by hand"));

    const auto replaced = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath("bank.txt"), true);
    QCOMPARE(replaced.status, TestFolderCommands::Status::Done);
    // Aiken output holds the plain characters, not the escapes used on the page.
    QVERIFY(course.readFile("bank.txt").startsWith("Что больше: 2 < 3 & \"4\"?\nA. два\nB. три\nC. четыре\nANSWER: C\n"));
}

void TestTestFolder::picturesWrittenBesideThePages()
{
    TestCourse course(false);
    QVERIFY(TestFolder::write(course.filePath("testy/t"), {pictureQuestion(), ThreeQuestions[1]}, false, Pictures)
                .isEmpty());
    // Pictures are written beside the pages under their own names, in the same folder as the key.
    QCOMPARE(names(course.filePath("testy/t")),
             (QStringList{"1.htm", "2.htm", "image.png", CourseSchema::AnswerKeyFile, "Схема_1.png"}));
    QCOMPARE(course.readFile("testy/t/Схема_1.png"), QByteArray("red picture"));
    // The picture question's answer 2 and the second question's answer 1 give "B\r\nA\r\n".
    QCOMPARE(course.readFile("testy/t/" + CourseSchema::AnswerKeyFile), QByteArray("B\r\nA\r\n"));

    // As the learner reads it.
    QTextDocument shown;
    shown.setHtml(QString::fromUtf8(course.readFile("testy/t/1.htm")));
    QStringList lines = shown.toPlainText().split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    // QTextDocument shows each picture as an object character.
    QCOMPARE(lines, (QStringList{"Что на схеме?" + QString(QChar::ObjectReplacementCharacter), "A) резистор",
                                 "B) " + QString(QChar::ObjectReplacementCharacter) + " конденсатор"}));
    auto read = TestPage::read(course.readFile("testy/t/1.htm"));
    QVERIFY(read);
    // The right answer is the key's.
    read->right = pictureQuestion().right;
    // Equality covers text, options and the html flag as read from the page; the name is compared
    // on its own after.
    QVERIFY(*read == pictureQuestion());
    QCOMPARE(read->name, QString("Схема"));
}

void TestTestFolder::refusesAPictureName_data()
{
    QTest::addColumn<QString>("name");

    // Each row makes one picture name that must stop the write before anything is created.
    QTest::newRow("a way up") << "../x.png";
    QTest::newRow("a folder") << "sub/x.png";
    QTest::newRow("a Windows folder") << "sub\\x.png";
    QTest::newRow("hidden") << ".x.png";
    QTest::newRow("a question page") << "3.htm";
    QTest::newRow("the answer key") << QString(CourseSchema::AnswerKeyFile);
    QTest::newRow("two pictures of one name in other letter case") << "Image.PNG";
}

// The names come from elsewhere; one that is not a plain picture name writes nothing.
void TestTestFolder::refusesAPictureName()
{
    QFETCH(QString, name);
    TestCourse course(false);
    course.writeFile("testy/keep.txt", "keep");
    const Snapshot before = snapshot(course.path());
    std::vector<BankPicture> pictures{{"image.png", "a"}};
    // For the case row, "Image.png" goes next to "image.png", so two pictures differ only in
    // letter case.
    pictures.push_back({name == "Image.PNG" ? QStringLiteral("Image.png") : name, "b"});
    QVERIFY_THROWS_EXCEPTION(AppError, TestFolder::write(course.filePath("testy/t"), ThreeQuestions, false, pictures));
    QCOMPARE(snapshot(course.path()), before);
}

void TestTestFolder::replacingPutsTheNewPictureInPlaceOfAnOldFile()
{
    TestCourse course(false);
    course.writeFile("testy/t/1.htm", "old page");
    course.writeFile("testy/t/" + CourseSchema::AnswerKeyFile, "A\r\n");
    course.writeFile("testy/t/IMAGE.png", "old picture");
    course.writeFile("testy/t/notes.txt", "teacher's notes");

    // IMAGE.png differs from the new image.png only in letter case. Replacing puts the new picture
    // in its place and reports it in one remark ending with the old file's path.
    const QStringList remarks =
        TestFolder::write(course.filePath("testy/t"), {pictureQuestion()}, true, Pictures);
    QCOMPARE(remarks.size(), 1);
    QVERIFY2(remarks.first().endsWith("testy/t/IMAGE.png: прежний файл заменён рисунком нового теста"),
             qPrintable(remarks.first()));
    QCOMPARE(names(course.filePath("testy/t")),
             (QStringList{"1.htm", "image.png", "notes.txt", CourseSchema::AnswerKeyFile, "Схема_1.png"}));
    QCOMPARE(course.readFile("testy/t/image.png"), QByteArray("blue picture"));
    QCOMPARE(course.readFile("testy/t/notes.txt"), QByteArray("teacher's notes"));
    QCOMPARE(names(course.filePath("testy")), QStringList{"t"});
}

// A bank from Moodle made into a test and back keeps every question: its
// text, options, key and pictures, so a second import gives the same folder.
void TestTestFolder::moodleRoundTrip()
{
    TestCourse course(false);
    const QString bank = QStringLiteral(KORVELTA_FIXTURES "/banks/mixed.xml");
    const auto first = TestFolderCommands::importBank(bank, course.filePath("first"), false);
    QVERIFY2(first.status == TestFolderCommands::Status::Done, qPrintable(first.errors.join(u'\n')));
    // The fixture bank gives 5 questions and 3 pictures.
    QCOMPARE(first.questionCount, 5);
    QCOMPARE(first.pictureCount, 3);

    const auto exported = TestFolderCommands::exportFolder(course.filePath("first"), course.filePath("back.xml"), false);
    QVERIFY2(exported.status == TestFolderCommands::Status::Done, qPrintable(exported.errors.join(u'\n')));
    QCOMPARE(exported.questionCount, 5);
    QCOMPARE(exported.pictureCount, 3);
    // The exported XML holds a category record named after the folder.
    QVERIFY(course.readFile("back.xml").contains("<text>$course$/first</text>"));

    const auto second = TestFolderCommands::importBank(course.filePath("back.xml"), course.filePath("second"), false);
    QCOMPARE(second.status, TestFolderCommands::Status::Done);
    // On the second import that category record is skipped with a note giving its line, 3.
    QCOMPARE(second.notes, QStringList{course.filePath("back.xml") + ":3: запись категории «$course$/first»: не вопрос, пропущена"});
    const Snapshot a = snapshot(course.filePath("first"));
    // The folder holds 5 pages, the key and 3 pictures.
    QCOMPARE(int(a.size()), 5 + 1 + 3);
    QCOMPARE(snapshot(course.filePath("second")), a);

    const QuestionBank original = QuestionBank::read(bank);
    const QuestionBank back = QuestionBank::read(course.filePath("back.xml"));
    QVERIFY(back.questions == original.questions);
    QVERIFY(back.pictures == original.pictures);
    // Names are compared question by question, so a mismatch shows which question differs.
    for (std::size_t i = 0; i < original.questions.size(); ++i)
        QCOMPARE(back.questions[i].name, original.questions[i].name);
}

void TestTestFolder::exportRefusesAPicture_data()
{
    // "" leaves the picture missing, "link" makes a symbolic link to a file outside, "folder"
    // makes a folder of that name, "large" writes one byte over QuestionBank::MaxPictureSize and
    // "file" restores the picture.
    QTest::addColumn<QString>("picture"); // what stands in the folder as Схема_1.png
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing") << "" << "back.xml" << "1.htm: рисунок «Схема_1.png»: такого файла нет в папке теста";
    QTest::newRow("a link to a file outside") << "link" << "back.xml"
                                              << "1.htm: рисунок «Схема_1.png» — не обычный файл папки теста";
    QTest::newRow("a folder") << "folder" << "back.xml" << "1.htm: рисунок «Схема_1.png» — не обычный файл папки теста";
    QTest::newRow("larger than a bank carries") << "large" << "back.xml"
                                                << "1.htm: рисунок «Схема_1.png»: рисунки теста больше, чем переносит банк";
    // A folder with pictures cannot go to an Aiken .txt bank, even when the picture itself is
    // fine.
    QTest::newRow("an Aiken bank holds no pictures")
        << "file" << "back.txt" << "1.htm: вопрос с рисунками не записывается в формате Aiken; выгрузите тест в Moodle XML";
}

void TestTestFolder::exportRefusesAPicture()
{
    QFETCH(QString, picture);
    QFETCH(QString, bank);
    QFETCH(QString, error);
    TestCourse course(false);
    TestFolder::write(course.filePath("t"), {pictureQuestion()}, false, Pictures);
    course.writeFile("secret.txt", "the teacher's secret");
    // The written picture is removed first, so each row decides what stands under its name.
    QFile::remove(course.filePath("t/Схема_1.png"));
    if (picture == "link")
        QVERIFY(QFile::link(course.filePath("secret.txt"), course.filePath("t/Схема_1.png")));
    else if (picture == "folder")
        QVERIFY(QDir(course.path()).mkpath("t/Схема_1.png"));
    else if (picture == "large")
        course.writeFile("t/Схема_1.png", QByteArray(QuestionBank::MaxPictureSize + 1, 'x'));
    else if (picture == "file")
        course.writeFile("t/Схема_1.png", "red picture");

    const auto outcome = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath(bank), false);
    QCOMPARE(outcome.status, TestFolderCommands::Status::HasErrors);
    QCOMPARE(outcome.errors.size(), 1);
    QVERIFY2(outcome.errors.first().startsWith(course.filePath("t/") + error), qPrintable(outcome.errors.first()));
    // A refused export must create no bank file.
    QVERIFY(!QFile::exists(course.filePath(bank)));
}

// A page edited by hand to show a file outside the folder does not take it into the bank.
void TestTestFolder::exportTakesNothingFromOutsideTheFolder()
{
    TestCourse course(false);
    course.writeFile("secret.png", "the teacher's secret");
    BankQuestion question = pictureQuestion();
    TestFolder::write(course.filePath("t"), {question}, false, Pictures);
    QByteArray page = course.readFile("t/1.htm");
    // The edited page points one img outside the folder, one at an absolute path and one at a file
    // URL, while Схема_1.png stays in the text.
    page.replace("src=\"image.png\"", "src=\"../secret.png\"><img src=\"/etc/passwd\"><img src=\"file:///etc/hostname\"");
    QFile::remove(course.filePath("t/1.htm"));
    course.writeFile("t/1.htm", page);

    const auto outcome = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath("back.xml"), false);
    QCOMPARE(outcome.status, TestFolderCommands::Status::Done);
    // Only Схема_1.png is carried. The outside file's bytes, in base64, and the outside names must
    // not appear, and exactly one file element is written.
    QCOMPARE(outcome.pictureCount, 1);
    const QByteArray bank = course.readFile("back.xml");
    QVERIFY(!bank.contains(QByteArray("the teacher's secret").toBase64()));
    QVERIFY(!bank.contains("secret.png"));
    QVERIFY(!bank.contains("passwd"));
    QCOMPARE(bank.count("<file "), 1);
}

void TestTestFolder::aikenExportOfHtmlQuestions()
{
    TestCourse course(false);
    BankQuestion question;
    question.text = "<p>Закон <b>Ома</b>:</p><p>I = ?</p>";
    question.options = QStringList{"<i>U</i> / R", "U&nbsp;*&nbsp;R"};
    question.right = 1;
    question.html = true;
    // Right answer 1 becomes "ANSWER: A" in the bank.
    TestFolder::write(course.filePath("t"), {question}, false);

    const auto outcome = TestFolderCommands::exportFolder(course.filePath("t"), course.filePath("bank.txt"), false);
    QCOMPARE(outcome.status, TestFolderCommands::Status::Done);
    // Export to Aiken flattens markup: paragraphs are joined with a space, tags are dropped and
    // &nbsp; becomes a plain space. A blank line closes the question.
    QCOMPARE(course.readFile("bank.txt"), QByteArray("Закон Ома: I = ?\nA. U / R\nB. U * R\nANSWER: A\n\n"));
}

QTEST_MAIN(TestTestFolder)
#include "tst_testfolder.moc"
