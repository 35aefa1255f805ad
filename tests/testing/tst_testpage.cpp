/*
 * Drives the real test window on a display through two questions. Each one writes a course with a
 * test folder, builds a ShownTestWindow over it and clicks "Начать  тест". It then clicks a number
 * button and polls the web view until the question page, or its picture, appears. It also checks
 * that no error message was recorded.
 */
#include "Components.h"
#include "Course.h"
#include "CourseSchema.h"
#include "CourseSession.h"
#include "FixtureFile.h"
#include "Messages.h"
#include "PageText.h"
#include "PageViewer.h"
#include "Platform.h"
#include "TableCursor.h"
#include "TestCourse.h"
#include "TestFolder.h"
#include "TestRun.h"
#include "TestWindowButtons.h"
#include "Unit13.h"
#include "Unit2.h"
#include "WidgetTestMain.h"

#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QtTest>

// The real test window on a display: a number button shows its question page.
class TestTestPage : public QObject
{
    Q_OBJECT

private slots:
    void numberButtonShowsTheQuestionPage();
    void importedPictureShows();
};

namespace {

// The test window over the data module, shown on the display, for a test to start.
class ShownTestWindow final
{
public:
    explicit ShownTestWindow(const QString &coursePath)
        : m_course(coursePath), m_session(m_course), m_run(m_course, m_session), m_form(m_run), m_module(m_course)
    {
        // The tables are attached in the body, after every member including m_module has been
        // built.
        m_session.attachTables(*m_module.Turok, *m_module.Tjurnal);
        m_form.show();
    }
    ShownTestWindow(const ShownTestWindow &) = delete;
    ShownTestWindow &operator=(const ShownTestWindow &) = delete;

    // "Начать  тест" clicked; false when the number row does not come.
    bool start()
    {
        // A click sent before the window is exposed could be lost, so an unexposed window counts
        // as a failed start.
        if (!QTest::qWaitForWindowExposed(&m_form))
            return false;
        QTest::mouseClick(component<QPushButton>(&m_form, "BitBtn41"), Qt::LeftButton);
        // qWaitFor polls with its default timeout, so start() returns false if Panel2 stays hidden
        // that long.
        return QTest::qWaitFor([this] { return component<QWidget>(&m_form, "Panel2")->isVisible(); });
    }
    TForm13 &form() { return m_form; }
    const TestRun &run() const { return m_run; }
    QWebEngineView *view() { return component<PageViewer>(&m_form, "WebBrowser1")->view(); }

    // Declared before the private members, so it is built first and destroyed last and spans the
    // whole window's lifetime.
    Messages::Recorder messages;

private:
    Course m_course;
    CourseSession m_session;
    TestRun m_run;
    TForm13 m_form;
    TDataModule2 m_module;
};

} // namespace

void TestTestPage::numberButtonShowsTheQuestionPage()
{
    TestCourse course;
    course.exec("INSERT INTO urok (urok, test) VALUES ('Урок', 'testy\\t\\otwet.txt')");
    // The key gives three answers, one per CRLF line, matching the three question pages written
    // below.
    course.writeFile("testy/t/otwet.txt", "A\r\nB\r\nC\r\n");
    for (int question = 1; question <= 3; ++question) {
        course.writeFile(QStringLiteral("testy/t/%1.htm").arg(question),
                         QStringLiteral("<html><head><meta charset=\"utf-8\"></head>"
                                        "<body><p>Вопрос номер %1</p></body></html>")
                             .arg(question)
                             .toUtf8());
    }
    ShownTestWindow window(course.path());
    QVERIFY(window.start());
    // Index 6 is the seventh button, which the run's state reads as TestSlot[7].
    QPushButton *seventh = numberButtons(&window.form()).at(6);
    QTest::mouseClick(seventh, Qt::LeftButton);
    // The slot's question comes from the run rather than being fixed, so the expected page text is
    // built from whatever it drew.
    const int question = window.run().state().TestSlot[7].question;
    // The page loads asynchronously in the web engine, so this polls for up to 20 seconds instead
    // of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(pageText(window.view()).contains(QStringLiteral("Вопрос номер %1").arg(question)), 20000);
    QCOMPARE(TForm13::captionColour(seventh), TForm13::Red);
    QCOMPARE(window.messages.errors, QStringList());
}

// A question brought from Moodle shows its picture, named in Russian, from beside its page.
void TestTestPage::importedPictureShows()
{
    TestCourse course;
    course.exec(
        QStringLiteral("INSERT INTO urok (urok, test) VALUES ('Урок', 'testy\\t\\%1')").arg(CourseSchema::AnswerKeyFile));
    BankQuestion question;
    question.text = QStringLiteral("<p>Что на схеме?</p><p><img src=\"Схема_1.png\" alt=\"схема\"></p>");
    question.options = QStringList{"резистор", "конденсатор"};
    question.right = 1;
    question.html = true;
    TestFolder::write(course.filePath("testy/t"), {question}, false, {{"Схема_1.png", FixtureFile::png(37, 21, Qt::darkCyan)}});
    ShownTestWindow window(course.path());
    QVERIFY(window.start());
    QTest::mouseClick(numberButtons(&window.form()).at(0), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(pageText(window.view()).contains(QStringLiteral("B) конденсатор")), 20000);
    // The script yields -1 until exactly one image has finished loading, then its natural width;
    // 37 is the width of the PNG written into the test folder.
    QTRY_COMPARE_WITH_TIMEOUT(pageScriptValue(window.view(), "document.images.length === 1 && document.images[0].complete"
                                                             " ? document.images[0].naturalWidth : -1")
                                  .toInt(),
                              37, 20000);
    QCOMPARE(window.messages.errors, QStringList());
}

KORVELTA_WIDGET_TEST_MAIN(TestTestPage)

#include "tst_testpage.moc"
