/*
 * Drives the test window (Form13), the result window (Form5) and the name fields on Form6 through
 * Qt Test, checking slots, answer colours, grading, the journal and the progress kept between
 * runs. init builds a fresh TestCourse with two lessons, only one of which names a key file, and
 * writes ten question pages and that key. startProgram then creates ProgramWindows, fills in the
 * learner's name and group, and selects the tested lesson. Each test clicks buttons or presses
 * keys, then reads back the shared TestSession through m_windows->testRun().state() and the errors
 * and questions captured by the Messages::Recorder. cleanup destroys all three objects after every
 * test, so no test sees another's windows, files or messages.
 */
#include "Components.h"
#include "Messages.h"
#include "PageFindBar.h"
#include "PageViewer.h"
#include "Platform.h"
#include "TableCursor.h"
#include "ProgramWindows.h"
#include "TestCourse.h"
#include "TestWindowButtons.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit5.h"
#include "Unit6.h"
#include "WidgetTestMain.h"

#include <QAccessible>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineView>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// These titles are both the rows inserted in init and the keys selectLesson locates. Only
// TestedLesson gets a test column, and every expected journal row begins with it.
const QString TestedLesson = QStringLiteral("Урок 2. Закон Ома");
const QString LessonWithoutTest = QStringLiteral("Урок 1. Ток");

} // namespace

// The test and result windows with the main window, the start screen and the
// data module on a small course whose test folder holds ten questions.
class TestTestWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after every test function, so each test starts from a
    // new course and a new set of windows.
    void init();
    void cleanup();

    void opensOnlyForALessonWithATest();
    void testFromStartToJournal();
    void closingDuringATestStartsItAfresh();
    // A _data slot fills the table that QFETCH reads in the slot of the same name, and the test
    // runs once per row.
    void finishWhenNoTestRuns_data();
    void finishWhenNoTestRuns();
    void startWithoutTestInTheCurrentLesson();
    void missingKey();
    void missingKeyOnTheRestartKeepsTheTestGoing();
    void newStartWhileTheResultIsShownRecordsNothing();
    void withoutANameNothingIsRecorded();
    void resultClosedByMistakeComesBack_data();
    void resultClosedByMistakeComesBack();
    void keysAloneTakeATest();
    void answerKeys_data();
    void answerKeys();
    void arrowKeysOnlyWhileTheRowIsShown();
    void focusNeverLeftOnAHiddenButton();
    void buttonsSayWhatTheyStandFor();
    void findBarKeepsItsKeys();
    void testCutShortIsOfferedAgain_data();
    void testCutShortIsOfferedAgain();

private:
    // Builds the windows over the current course and seed. testCutShortIsOfferedAgain calls it a
    // second time to act as a restart of the program.
    void startProgram();
    // Counts the files in the course's progress folder, one for each test kept for a later start.
    int keptTests() const;
    // Opens the test window and waits until it has the keys.
    void openTestWindow();
    // A key pressed and released where the keys are, as the window system sends it.
    static void press(int key, const QString &text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The name a screen reader announces for the widget, through its accessible interface.
    static QString accessibleName(QWidget *widget);
    void selectLesson(const QString &title);
    // Slots are numbered from 1 and the button list from 0, so slot 3 is numberButtons().at(2).
    void openSlot(int slot);
    void answerRight(int slot);
    // Rows of the journal table, with each row's fields joined by '|' as the comparisons expect.
    QStringList journal() const;

    // Owns the course database and files. It is created first and reset last, so the windows built
    // over it never outlive it.
    std::unique_ptr<TestCourse> m_course;
    // Collects the error texts and questions the program raises; its answer field is the reply
    // given to the next question.
    std::unique_ptr<Messages::Recorder> m_messages;
    std::unique_ptr<ProgramWindows> m_windows;
    // Returned by the seed callback installed in startProgram, so a test can change the seed that
    // a later start sees.
    quint32 m_seed = 0;
};

void TestTestWindow::init()
{
    m_course = std::make_unique<TestCourse>();
    // This lesson has no test column, so its value stays null; startWithoutTestInTheCurrentLesson
    // relies on that for its variant error.
    m_course->exec("INSERT INTO urok (urok, htm) VALUES (?, 'uroki\\u1.htm')", {LessonWithoutTest});
    m_course->exec("INSERT INTO urok (urok, htm, test) VALUES (?, 'uroki\\u2.htm', 'testy\\urok2\\otwet.txt')",
                   {TestedLesson});
    QByteArray key;
    for (int question = 1; question <= 10; ++question) {
        // The key holds one letter per question, 'A' + question % 5, each followed by CRLF. For
        // example, question 1 gives B, question 4 gives E, and questions 5 and 10 give A.
        key += char('A' + question % 5) + QByteArray("\r\n");
        // Pages are named by question number, and that name is what the viewer's URL path is
        // checked against once a slot opens.
        m_course->writeFile(QStringLiteral("testy/urok2/%1.htm").arg(question),
                            QStringLiteral("<html><body>Вопрос %1</body></html>").arg(question).toUtf8());
    }
    // missingKey and finishWhenNoTestRuns delete this file to make a start fail with "File not
    // found.".
    m_course->writeFile("testy/urok2/otwet.txt", key);
    m_course->writeFile("log.log", "A\r\n");
    m_course->writeFile("zas.mht", "");
    // The recorder exists before startProgram creates the windows, so messages raised while they
    // are built are also caught.
    m_messages = std::make_unique<Messages::Recorder>();
    // Every test starts with seed 1 unless it changes the seed before a later start.
    m_seed = 1;
    startProgram();
}

void TestTestWindow::startProgram()
{
    m_windows = std::make_unique<ProgramWindows>();
    // The callback captures this rather than the current value, so later writes to m_seed reach
    // the run.
    m_windows->testRun().state().seedSource = [this] { return m_seed; };
    // The name is longer than fifty characters; testFromStartToJournal expects the journal to keep
    // only its first fifty.
    component<QLineEdit>(Form6, "Edit1")->setText("Иванов Иван Иванович, ученик очень длинного класса номер сто");
    component<QLineEdit>(Form6, "Edit2")->setText("ПИ-21");
    // QVERIFY in a helper returns only from the helper, so when the lesson is not found the caller
    // goes on with whatever lesson is current.
    selectLesson(TestedLesson);
}

int TestTestWindow::keptTests() const
{
    return QDir(m_course->filePath(".korvelta-progress")).entryList(QDir::Files).size();
}

void TestTestWindow::cleanup()
{
    // Teardown runs in the reverse order of init: the windows go first, while the recorder and
    // course they were built over still exist.
    m_windows.reset();
    m_messages.reset();
    m_course.reset();
}

void TestTestWindow::selectLesson(const QString &title)
{
    // locate moves the lesson table's current row, which the test window reads when it opens and
    // when a test starts.
    QVERIFY(DataModule2->Turok->locate("urok", title));
}

void TestTestWindow::openSlot(int slot)
{
    numberButtons().at(slot - 1)->click();
}

void TestTestWindow::answerRight(int slot)
{
    openSlot(slot);
    // correct counts from 1, so correct - 1 is the button index. A slot whose correct answer is 2
    // clicks answerButtons().at(1).
    answerButtons().at(m_windows->testRun().state().TestSlot[slot].correct - 1)->click();
}

QStringList TestTestWindow::journal() const
{
    return m_course->rows("SELECT urok, data, ocenka, fio, gruppa FROM jurnal");
}

void TestTestWindow::opensOnlyForALessonWithATest()
{
    selectLesson(LessonWithoutTest);
    Form1->nn5Click();
    QVERIFY(!Form13->isVisible());

    selectLesson(TestedLesson);
    Form1->nn5Click();
    QVERIFY(Form13->isVisible());
    QCOMPARE(Form13->windowTitle(), QString("Тестирование"));
    QVERIFY(!component<QWidget>(Form13, "Panel2")->isVisible());
    // There are forty slots but only ten question pages, so questions repeat across slots.
    QCOMPARE(numberButtons().size(), 40);
    QCOMPARE(numberButtons().at(39)->text(), QString("40"));
    // Buttons sit 24 pixels apart starting at x = 16, which puts the fortieth at 16 + 24 * 39 =
    // 952.
    QCOMPARE(numberButtons().at(39)->x(), 16 + 24 * 39);
    QCOMPARE(m_messages->errors, QStringList());
}

void TestTestWindow::testFromStartToJournal()
{
    Form1->nn5Click();
    // Clicking the button itself, rather than calling BitBtn41Click, also exercises its signal
    // connection.
    component<QPushButton>(Form13, "BitBtn41")->click();
    QCOMPARE(m_messages->errors, QStringList());
    QVERIFY(component<QWidget>(Form13, "Panel2")->isVisible());
    QVERIFY(!component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    for (QPushButton *button : numberButtons() + answerButtons())
        QCOMPARE(TForm13::captionColour(button), TForm13::Black);

    // Opening a slot shows its question and marks the number red.
    openSlot(3);
    const int question = m_windows->testRun().state().TestSlot[3].question;
    // QTRY_COMPARE waits because the web view loads the page after the click returns.
    QTRY_COMPARE(component<PageViewer>(Form13, "WebBrowser1")->view()->url().path(QUrl::FullyDecoded),
                 QStringLiteral("/testy/urok2/%1.htm").arg(question));
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 3);
    QCOMPARE(TForm13::captionColour(numberButtons().at(2)), TForm13::Red);
    QCOMPARE(TForm13::captionColour(numberButtons().at(3)), TForm13::Black);

    // The chosen answer is red; opening another slot shows that slot's choice.
    component<QPushButton>(Form13, "BitBtn45")->click();
    // Choices are stored from 1: BitBtn45 gives 3 and BitBtn47 gives 5, and only the latest choice
    // is red.
    QCOMPARE(int(m_windows->testRun().state().TestSlot[3].chosen), 3);
    QCOMPARE(TForm13::captionColour(component<QPushButton>(Form13, "BitBtn45")), TForm13::Red);
    component<QPushButton>(Form13, "BitBtn47")->click();
    QCOMPARE(int(m_windows->testRun().state().TestSlot[3].chosen), 5);
    QCOMPARE(TForm13::captionColour(component<QPushButton>(Form13, "BitBtn45")), TForm13::Black);
    QCOMPARE(TForm13::captionColour(component<QPushButton>(Form13, "BitBtn47")), TForm13::Red);
    // Slot 4 has no choice yet, so opening it leaves every answer black; reopening slot 3 brings
    // back its red choice.
    openSlot(4);
    for (QPushButton *button : answerButtons())
        QCOMPARE(TForm13::captionColour(button), TForm13::Black);
    openSlot(3);
    QCOMPARE(TForm13::captionColour(component<QPushButton>(Form13, "BitBtn47")), TForm13::Red);

    // 28 of 40 right, overriding the earlier choice in slot 3. The other 12 slots count as wrong
    // whether answered or not, which the result shows as 70 percent and mark 4.
    for (int slot = 1; slot <= 28; ++slot)
        answerRight(slot);
    component<QPushButton>(Form13, "BitBtn42")->click();
    QVERIFY(component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    QVERIFY(!component<QWidget>(Form13, "Panel2")->isVisible());
    QCOMPARE(m_windows->testRun().state().RightCount, 28);
    QCOMPARE(m_windows->testRun().state().WrongCount, 12);
    QVERIFY(Form5->isVisible());
    QVERIFY(Form13->isVisible());

    // The labels are filled by FormActivate, so they are read only after calling it.
    Form5->FormActivate();
    QCOMPARE(component<QLabel>(Form5, "Label4")->text(), QString("28"));
    QCOMPARE(component<QLabel>(Form5, "Label5")->text(), QString("70"));
    QCOMPARE(component<QLabel>(Form5, "Label6")->text(), QString("4"));

    // Ок records the result and closes both windows.
    component<QPushButton>(Form5, "Button1")->click();
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form13->isVisible());
    QCOMPARE(m_messages->errors, QStringList());
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Today's date is in ISO form, and the name is cut to its first fifty characters.
    QCOMPARE(journal(), QStringList{TestedLesson + "|" + today + "|70|"
                                    + component<QLineEdit>(Form6, "Edit1")->text().left(50) + "|ПИ-21"});
}

void TestTestWindow::closingDuringATestStartsItAfresh()
{
    Form1->nn5Click();
    Form13->BitBtn41Click();
    answerRight(1);
    // The seed is changed before the refused close, so the test restarted by that close draws from
    // seed 99.
    m_seed = 99;
    // While a test runs, close() returns false and starts the test afresh: slot 1 loses its choice
    // and its number turns black again.
    QVERIFY(!Form13->close());
    QVERIFY(Form13->isVisible());
    QVERIFY(m_windows->testRun().state().running);
    QVERIFY(!component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    QCOMPARE(int(m_windows->testRun().state().TestSlot[1].chosen), 0);
    QCOMPARE(TForm13::captionColour(numberButtons().at(0)), TForm13::Black);

    Form13->BitBtn42Click();
    // Once the test is finished, the same close is accepted.
    QVERIFY(Form13->close());
    QVERIFY(!Form13->isVisible());
}

void TestTestWindow::finishWhenNoTestRuns_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("graded");

    QTest::newRow("before the first start: nothing to grade") << "" << false;
    QTest::newRow("after a start that failed: nothing to grade") << "failed start" << false;
    QTest::newRow("after a finished test: graded again") << "finished test" << true;
}

void TestTestWindow::finishWhenNoTestRuns()
{
    QFETCH(QString, before);
    QFETCH(bool, graded);
    Form1->nn5Click();
    // A finished run is followed by a start that fails for lack of the key, which leaves no test
    // running.
    if (before == "failed start") {
        Form13->BitBtn41Click();
        Form13->BitBtn42Click();
        Form5->hide();
        QVERIFY(QFile::remove(m_course->filePath("testy/urok2/otwet.txt")));
        Form13->BitBtn41Click();
        QCOMPARE(m_messages->errors, QStringList{"File not found."});
    } else if (before == "finished test") {
        Form13->BitBtn41Click();
        openSlot(1);
        // correct % 5 always picks a wrong button: correct 2 gives index 2, the third answer, and
        // correct 5 gives index 0, answer A.
        answerButtons().at(m_windows->testRun().state().TestSlot[1].correct % 5)->click(); // a wrong one
        Form13->BitBtn42Click();
        QCOMPARE(m_windows->testRun().state().RightCount, 0);
        Form5->hide();
    }

    // The answer buttons stay usable: the learner corrects the slot still on show.
    const int current = m_windows->testRun().state().CurrentSlot;
    // With no slot open (CurrentSlot 0) the first answer button is clicked. Otherwise the right
    // answer for the slot on show is clicked, so a graded run counts exactly one right.
    answerButtons().at(current > 0 ? m_windows->testRun().state().TestSlot[current].correct - 1 : 0)->click();
    Form13->BitBtn42Click();
    QCOMPARE(Form5->isVisible(), graded);
    QCOMPARE(m_windows->testRun().state().RightCount, graded ? 1 : 0);
    // Grading covers all 40 slots, so right plus wrong is 40 when graded, and both stay 0
    // otherwise.
    QCOMPARE(m_windows->testRun().state().RightCount + m_windows->testRun().state().WrongCount, graded ? 40 : 0);
}

void TestTestWindow::startWithoutTestInTheCurrentLesson()
{
    Form1->nn5Click();
    Form13->BitBtn41Click();
    Form13->BitBtn42Click();
    Form5->hide();
    openSlot(2);
    QCOMPARE(TForm13::captionColour(numberButtons().at(1)), TForm13::Red);

    // Another topic was chosen after the window opened.
    selectLesson(LessonWithoutTest);
    // Starting on a lesson whose test value is null raises the variant error. TestDir keeps the
    // previous lesson's folder, and the window returns to its state before a start, with slot
    // colours reset.
    Form13->BitBtn41Click();
    QCOMPARE(m_messages->errors,
             QStringList{"Could not convert variant of type (Null) into type (String)"});
    QCOMPARE(m_windows->testRun().state().TestDir, QString("\\testy\\urok2\\"));
    QVERIFY(component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    QVERIFY(!component<QWidget>(Form13, "Panel2")->isVisible());
    QCOMPARE(TForm13::captionColour(numberButtons().at(1)), TForm13::Black);
}

void TestTestWindow::missingKey()
{
    Form1->nn5Click();
    QVERIFY(QFile::remove(m_course->filePath("testy/urok2/otwet.txt")));
    Form13->BitBtn41Click();
    QCOMPARE(m_messages->errors, QStringList{"File not found."});
    QVERIFY(component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    QVERIFY(!component<QWidget>(Form13, "Panel2")->isVisible());
    QVERIFY(!m_windows->testRun().state().running);
    // With nothing running, close is accepted at once.
    QVERIFY(Form13->close());
}

void TestTestWindow::missingKeyOnTheRestartKeepsTheTestGoing()
{
    Form1->nn5Click();
    Form13->BitBtn41Click();
    answerRight(5);
    const int question = m_windows->testRun().state().TestSlot[5].question;
    // Deletes the pages and the key together, after slot 5 was answered.
    QVERIFY(QDir(m_course->filePath("testy/urok2")).removeRecursively());

    // The refused close tries to restart, and that restart fails on the deleted folder. The
    // running test keeps its questions, but slot 5's choice is cleared.
    QVERIFY(!Form13->close());
    QCOMPARE(m_messages->errors, QStringList{"Invalid filename."});
    QVERIFY(Form13->isVisible());
    QVERIFY(component<QWidget>(Form13, "Panel2")->isVisible());
    QVERIFY(!component<QPushButton>(Form13, "BitBtn41")->isEnabled());
    QCOMPARE(m_windows->testRun().state().TestSlot[5].question, question);
    QCOMPARE(int(m_windows->testRun().state().TestSlot[5].chosen), 0);
}

void TestTestWindow::newStartWhileTheResultIsShownRecordsNothing()
{
    Form1->nn5Click();
    Form13->BitBtn41Click();
    // 20 of 40 right gives 50 percent and mark 2.
    for (int slot = 1; slot <= 20; ++slot)
        answerRight(slot);
    Form13->BitBtn42Click();
    Form5->FormActivate();
    QCOMPARE(component<QLabel>(Form5, "Label5")->text(), QString("50"));
    QCOMPARE(component<QLabel>(Form5, "Label6")->text(), QString("2"));

    // Starting again while the result window is still up zeroes the count that Label4 then shows.
    Form13->BitBtn41Click();
    m_messages->errors.clear();
    Form5->FormActivate();
    // Activating twice on purpose, to show the error is raised only once.
    Form5->FormActivate();
    // Said once, not at every activation; the percent and mark keep their text.
    QCOMPARE(m_messages->errors, QStringList{"Invalid floating point operation."});
    QCOMPARE(component<QLabel>(Form5, "Label4")->text(), QString("0"));
    QCOMPARE(component<QLabel>(Form5, "Label5")->text(), QString("50"));

    m_messages->errors.clear();
    // Ок closes the result, but the running test refuses the close and restarts, so no row is
    // written.
    Form5->Button1Click();
    QCOMPARE(m_messages->errors, QStringList());
    QVERIFY(!Form5->isVisible());
    // The running test was refused its close and started again.
    QVERIFY(Form13->isVisible());
    QVERIFY(m_windows->testRun().state().running);
    QCOMPARE(journal(), QStringList());
}

void TestTestWindow::withoutANameNothingIsRecorded()
{
    // With an empty name, finishing and pressing Ок closes both windows but adds no journal row.
    component<QLineEdit>(Form6, "Edit1")->clear();
    Form1->nn5Click();
    Form13->BitBtn41Click();
    Form13->BitBtn42Click();
    Form5->Button1Click();
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form13->isVisible());
    QCOMPARE(journal(), QStringList());
}

void TestTestWindow::resultClosedByMistakeComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Esc leaves the window open") << "Esc" << false;
    QTest::newRow("the frame's close button closes it") << "frame" << true;
}

void TestTestWindow::resultClosedByMistakeComesBack()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    Form1->nn5Click();
    Form13->BitBtn41Click();
    for (int slot = 1; slot <= 20; ++slot)
        answerRight(slot);
    Form13->BitBtn42Click();
    // Waits for the window to be exposed, so the Esc key event reaches a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(Form5));

    if (how == "Esc")
        QTest::keyClick(Form5, Qt::Key_Escape);
    else
        QVERIFY(Form5->close());
    QCOMPARE(Form5->isVisible(), !closes);
    QVERIFY(Form13->isVisible());
    QCOMPARE(journal(), QStringList());
    // A result window closed ends the test: nothing waits for the next start of the program.
    QCOMPARE(keptTests(), closes ? 0 : 1);

    // "Закончить  тест" grades the finished test again and shows its result; "Ок" records it.
    Form13->BitBtn42Click();
    QVERIFY(Form5->isVisible());
    Form5->FormActivate();
    QCOMPARE(component<QLabel>(Form5, "Label5")->text(), QString("50"));
    component<QPushButton>(Form5, "Button1")->click();
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form13->isVisible());
    QCOMPARE(journal().size(), 1);
    QVERIFY(journal().first().contains("|50|"));
    // Recording the result also removes the kept test.
    QCOMPARE(keptTests(), 0);
}

void TestTestWindow::testCutShortIsOfferedAgain_data()
{
    QTest::addColumn<bool>("continued"); // "Да" or "Нет"
    QTest::newRow("Да brings back the questions, the answers and the first slot without one") << true;
    QTest::newRow("Нет starts a new test") << false;
}

void TestTestWindow::testCutShortIsOfferedAgain()
{
    QFETCH(bool, continued);
    Form1->nn5Click();
    Form13->BitBtn41Click();
    for (int slot = 1; slot <= 5; ++slot)
        answerRight(slot);
    openSlot(8);
    // Read before the restart, for comparing questions and choices slot by slot after it.
    const auto before = m_windows->testRun().state().TestSlot;
    QCOMPARE(m_messages->questions, QStringList());

    // The machine stops; the program is started again by the same learner.
    m_windows.reset();
    // A different seed: with Да the questions must still match before, so they come from the kept
    // progress and not from a new draw.
    m_seed = 2;
    startProgram();
    // The reply is set before the click that asks the question.
    m_messages->answer = continued;
    Form1->nn5Click();
    component<QPushButton>(Form13, "BitBtn41")->click();
    QCOMPARE(m_messages->questions, QStringList{"Продолжить незаконченный тест?"});
    QCOMPARE(m_messages->errors, QStringList());
    QVERIFY(component<QWidget>(Form13, "Panel2")->isVisible());
    QVERIFY(!component<QPushButton>(Form13, "BitBtn41")->isEnabled());

    const TestSession &state = m_windows->testRun().state();
    if (continued) {
        for (int slot = 1; slot <= 40; ++slot) {
            QCOMPARE(state.TestSlot[slot].question, before[slot].question);
            QCOMPARE(state.TestSlot[slot].chosen, before[slot].chosen);
            // Slots 1 to 5 were answered and 8 was opened, and 6 opens on restore as the first
            // slot without an answer, so these seven are red.
            const bool opened = slot <= 6 || slot == 8;
            QCOMPARE(TForm13::captionColour(numberButtons().at(slot - 1)), opened ? TForm13::Red : TForm13::Black);
        }
        // Slot 6, the first without an answer, is on show, with the keys and
        // the answers already given read out.
        QCOMPARE(state.CurrentSlot, 6);
        QCOMPARE(Form13->focusWidget(), numberButtons().at(5));
        QCOMPARE(accessibleName(numberButtons().at(0)),
                 QStringLiteral("Вопрос 1, ответ %1").arg(QChar(u'A' + before[1].chosen - 1)));
        QCOMPARE(accessibleName(numberButtons().at(5)), QStringLiteral("Вопрос 6, без ответа"));
        QTRY_COMPARE(component<PageViewer>(Form13, "WebBrowser1")->view()->url().path(QUrl::FullyDecoded),
                     QStringLiteral("/testy/urok2/%1.htm").arg(before[6].question));
        for (QPushButton *button : answerButtons())
            QCOMPARE(TForm13::captionColour(button), TForm13::Black);
        for (int slot = 6; slot <= 20; ++slot)
            answerRight(slot);
        Form13->BitBtn42Click();
        QCOMPARE(state.RightCount, 20);
    } else {
        for (int slot = 1; slot <= 40; ++slot) {
            QCOMPARE(int(state.TestSlot[slot].chosen), 0);
            QCOMPARE(TForm13::captionColour(numberButtons().at(slot - 1)), TForm13::Black);
        }
        // Нет discards the kept test, and the one just started is kept in its place.
        QVERIFY(!m_windows->testRun().hasWaitingTest());
    }
    // The test on show is the one kept now, and the only one.
    QCOMPARE(keptTests(), 1);
}

void TestTestWindow::openTestWindow()
{
    Form1->nn5Click();
    // Waits until the window is active, so QApplication::focusWidget is inside Form13 when press
    // sends keys.
    QVERIFY(QTest::qWaitForWindowActive(Form13));
}

void TestTestWindow::press(int key, const QString &text, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "no widget has the keys");
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    // The release goes to whatever holds the keys after the press. Focus may have moved (Right
    // moves it to the next slot's button) or be gone entirely once Return closed the window.
    if (QApplication::focusWidget()) {
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }
}

QString TestTestWindow::accessibleName(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

void TestTestWindow::keysAloneTakeATest()
{
    // The main window is shown first so the last check can see the keys return to it.
    Form1->show();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    openTestWindow();
    QCOMPARE(QApplication::focusWidget(), component<QWidget>(Form13, "BitBtn41"));
    press(Qt::Key_Return);
    QVERIFY(m_windows->testRun().isRunning());
    // Starting moves the keys to the first number button, but no slot is open until Right is
    // pressed.
    QCOMPARE(QApplication::focusWidget(), numberButtons().at(0));

    // Right opens the first slot, then each next one; its number button takes the keys.
    const TestSession &test = m_windows->testRun().state();
    for (int slot = 1; slot <= 40; ++slot) {
        press(Qt::Key_Right);
        QCOMPARE(test.CurrentSlot, slot);
        QCOMPARE(QApplication::focusWidget(), numberButtons().at(slot - 1));
        QCOMPARE(TForm13::captionColour(numberButtons().at(slot - 1)), TForm13::Red);
        // Only slots 1 to 24 are answered, each by the letter for its correct answer. For example,
        // correct 3 sends Key_C with text "c".
        if (slot <= 24) {
            const int right = test.TestSlot[slot].correct;
            press(Qt::Key_A + right - 1, QString(QChar(u'a' + right - 1)));
        }
    }
    QTRY_COMPARE(component<PageViewer>(Form13, "WebBrowser1")->view()->url().path(QUrl::FullyDecoded),
                 QStringLiteral("/testy/urok2/%1.htm").arg(test.TestSlot[40].question));

    // Back along the row; letters of the Russian layout answer too.
    press(Qt::Key_Left);
    QCOMPARE(test.CurrentSlot, 39);
    // This picks answer 1 on slot 39. Whether that is right depends on the drawn question, hence
    // 24 or 25 right below.
    press(0x424, QStringLiteral("ф"));
    QCOMPARE(int(test.TestSlot[39].chosen), 1);
    QCOMPARE(TForm13::captionColour(answerButtons().at(0)), TForm13::Red);

    // Shift+Tab leaves the row for "Закончить  тест"; Enter there finishes.
    press(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), component<QWidget>(Form13, "BitBtn42"));
    press(Qt::Key_Enter);
    QVERIFY(!m_windows->testRun().isRunning());
    QVERIFY(QTest::qWaitForWindowActive(Form5));
    QCOMPARE(QApplication::focusWidget(), component<QWidget>(Form5, "Button1"));
    const int right = test.RightCount;
    QVERIFY2(right >= 24 && right <= 25, qPrintable(QString::number(right)));
    QCOMPARE(accessibleName(component<QLabel>(Form5, "Label4")),
             QStringLiteral("Вы правильно ответили на: %1").arg(right));

    // Return on Ок records the result and closes both windows.
    press(Qt::Key_Return);
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form13->isVisible());
    QCOMPARE(journal().size(), 1);
    QVERIFY(journal().first().startsWith(TestedLesson + "|"));
    // The keys go back to the main window.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form1));
}

void TestTestWindow::answerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // The modifiers are stored as a plain int in the row and cast back to Qt::KeyboardModifiers in
    // answerKeys.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("chosen");

    QTest::newRow("a") << int(Qt::Key_A) << "a" << int(Qt::NoModifier) << 1;
    QTest::newRow("E with Shift") << int(Qt::Key_E) << "E" << int(Qt::ShiftModifier) << 5;
    QTest::newRow("Russian С") << 0x421 << "с" << int(Qt::NoModifier) << 3;
    // The text is empty, so the answer has to come from the key code alone.
    QTest::newRow("Russian В, told by its key alone") << 0x412 << "" << int(Qt::NoModifier) << 4;
    QTest::newRow("F answers nothing") << int(Qt::Key_F) << "f" << int(Qt::NoModifier) << 0;
    // A letter with Control does not answer, although its key code is B.
    QTest::newRow("Ctrl+B answers nothing") << int(Qt::Key_B) << "\x02" << int(Qt::ControlModifier) << 0;
}

void TestTestWindow::answerKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(int, chosen);

    openTestWindow();
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    // Wherever the keys are in the window, the page viewer too.
    component<PageViewer>(Form13, "WebBrowser1")->view()->setFocus();
    // QTRY_VERIFY waits until the keys have settled on some widget inside Form13.
    QTRY_VERIFY(QApplication::focusWidget() && Form13->isAncestorOf(QApplication::focusWidget()));
    press(key, text, Qt::KeyboardModifiers(modifiers));
    // The single Right press opened slot 1, so any answer lands there.
    QCOMPARE(int(m_windows->testRun().state().TestSlot[1].chosen), chosen);
    if (chosen > 0)
        QCOMPARE(accessibleName(numberButtons().at(0)), QStringLiteral("Вопрос 1, ответ %1").arg(QChar(u'A' + chosen - 1)));
    else
        QCOMPARE(accessibleName(numberButtons().at(0)), QStringLiteral("Вопрос 1, без ответа"));
}

void TestTestWindow::arrowKeysOnlyWhileTheRowIsShown()
{
    openTestWindow();
    // Before a start the arrows open nothing.
    press(Qt::Key_Right);
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 0);

    // They move the keys along the buttons, as anywhere: back to the start.
    press(Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), component<QWidget>(Form13, "BitBtn41"));
    press(Qt::Key_Return);
    // From no slot open, Left opens slot 1, and a second Left stays at slot 1.
    press(Qt::Key_Left);
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 1);
    press(Qt::Key_Left);
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 1);
    // 45 presses from slot 1 stop at 40, because the row does not wrap.
    for (int i = 0; i < 45; ++i)
        press(Qt::Key_Right);
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 40);

    // A new test starts at its first slot, not where the last one stood.
    Form13->BitBtn42Click();
    Form5->hide();
    Form13->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form13));
    // After finishing and starting again, Right opens slot 1 rather than going on from slot 40.
    Form13->BitBtn41Click();
    press(Qt::Key_Right);
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 1);
}

void TestTestWindow::focusNeverLeftOnAHiddenButton()
{
    openTestWindow();
    QWidget *start = component<QWidget>(Form13, "BitBtn41");
    QWidget *finish = component<QWidget>(Form13, "BitBtn42");
    // Space on the focused start button starts the test.
    press(Qt::Key_Space);
    // The start button is disabled: the keys are on the row's first button.
    QCOMPARE(QApplication::focusWidget(), numberButtons().at(0));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    // The first Right opens slot 1, so three presses end on slot 3.
    press(Qt::Key_Right);

    // The row is one stop of the Tab key, at the slot on show, right after "Закончить  тест".
    press(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), finish);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), numberButtons().at(2));
    for (QPushButton *button : numberButtons())
        QCOMPARE(bool(button->focusPolicy() & Qt::TabFocus), button == numberButtons().at(2));

    // The row hides at the finish, with the keys on it: they go to the start button.
    QCOMPARE(QApplication::focusWidget(), numberButtons().at(2));
    // Finishing hides the row while the keys are on it, so they must move to the start button.
    Form13->BitBtn42Click();
    Form5->hide();
    Form13->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form13));
    QCOMPARE(QApplication::focusWidget(), start);
}

void TestTestWindow::buttonsSayWhatTheyStandFor()
{
    openTestWindow();
    Form13->BitBtn41Click();
    openSlot(4);
    answerButtons().at(1)->click();
    QCOMPARE(accessibleName(numberButtons().at(3)), QString("Вопрос 4, ответ B"));
    QCOMPARE(accessibleName(numberButtons().at(4)), QString("Вопрос 5, без ответа"));
    QCOMPARE(accessibleName(answerButtons().at(1)), QString("Ответ B, выбран"));
    // Selection is part of the answer button's name only for the chosen button.
    QCOMPARE(accessibleName(answerButtons().at(0)), QString("Ответ A"));
    // Another slot shows its own choice; a new start clears them all.
    openSlot(5);
    QCOMPARE(accessibleName(answerButtons().at(1)), QString("Ответ B"));
    Form13->BitBtn42Click();
    Form5->hide();
    Form13->BitBtn41Click();
    QCOMPARE(accessibleName(numberButtons().at(3)), QString("Вопрос 4, без ответа"));

    // The result's values are read with their captions.
    Form13->BitBtn42Click();
    Form5->FormActivate();
    // Nothing was answered in the new test, so every value reads 0.
    QCOMPARE(accessibleName(component<QLabel>(Form5, "Label4")), QString("Вы правильно ответили на: 0"));
    QCOMPARE(accessibleName(component<QLabel>(Form5, "Label5")), QString("Что составляет: 0 %"));
    QCOMPARE(accessibleName(component<QLabel>(Form5, "Label6")), QString("Ваша оценка: 0"));
}

void TestTestWindow::findBarKeepsItsKeys()
{
    openTestWindow();
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    auto *viewer = component<PageViewer>(Form13, "WebBrowser1");
    // Showing the find bar puts the keys in its text box.
    viewer->showFindBar();
    auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(box && viewer->findBar()->isAncestorOf(box), "the find bar's box has no keys");
    // Letters and arrows typed there are the text searched for, not answers or slots.
    press(Qt::Key_A, QStringLiteral("a"));
    press(Qt::Key_B, QStringLiteral("b"));
    // Left moves the cursor in the box between a and b, so с lands there, giving "aсb".
    press(Qt::Key_Left);
    press(0x421, QStringLiteral("с"));
    QCOMPARE(box->text(), QStringLiteral("aсb"));
    // Slot 2, opened by the two Right presses, stays on show with no choice made.
    QCOMPARE(m_windows->testRun().state().CurrentSlot, 2);
    QCOMPARE(int(m_windows->testRun().state().TestSlot[2].chosen), 0);
}

KORVELTA_WIDGET_TEST_MAIN(TestTestWindow)

#include "tst_testwindow.moc"
