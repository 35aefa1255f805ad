#include "Components.h"
#include "ExportReadBack.h"
#include "FixtureFile.h"
#include "ItemAnalysisView.h"
#include "Messages.h"
#include "PageText.h"
#include "PageViewer.h"
#include "ProgramWindows.h"
#include "TestCourse.h"
#include "Unit4.h"
#include "WidgetTestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The editor's "Анализ вопросов" tab through its own controls, on a course
// whose two tests were taken by learners of two groups.
class TestAnalysisTab : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheChosenTestNarrowedLikeTheJournal();
    void doubleClickShowsTheQuestionsPage();
    void exportWritesWhatIsShown();

private:
    // Adds a graded test whose slot i holds question (i - 1) % questions + 1, answered A.
    void addTest(const QString &fio, const QString &gruppa, const QString &urok, int questions);
    QStringList shownRows() const;

    std::unique_ptr<TestCourse> m_course;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::unique_ptr<ProgramWindows> m_windows;
    ItemAnalysisView *m_tab = nullptr;
};

void TestAnalysisTab::addTest(const QString &fio, const QString &gruppa, const QString &urok, int questions)
{
    m_course->addJournalRow(fio, gruppa, 50, urok, "2026-03-01");
    const qint64 row = m_course->scalar("SELECT max(\"код\") FROM jurnal").toLongLong();
    for (int slot = 1; slot <= 40; ++slot) {
        const int question = (slot - 1) % questions + 1;
        m_course->exec("INSERT INTO otvety (kod, slot, vopros, otvet, verno) VALUES (?, ?, ?, 1, ?)",
                       {row, slot, question, int(question == 1)});
    }
}

void TestAnalysisTab::init()
{
    m_course = std::make_unique<TestCourse>();
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Закон Ома', 'testy\\om\\otwet.txt')");
    m_course->exec("INSERT INTO urok (urok, test) VALUES ('Мощность', 'testy\\power\\otwet.txt')");
    m_course->writeFile("testy/om/otwet.txt", "A\r\nB\r\nC\r\nD\r\n");
    m_course->writeFile("testy/om/3.htm", "<p>Третий вопрос</p><img id=\"ris\" src=\"Ris3.PNG\">");
    m_course->writeFile("testy/om/ris3.png", FixtureFile::png(7, 5, Qt::red));
    m_course->writeFile("testy/power/otwet.txt", "A\r\nB\r\n");
    addTest("Иванов", "ПИ-21", "Закон Ома", 4);
    addTest("Петров", "ЭК-3", "Закон Ома", 4);
    addTest("Сидоров", "ПИ-21", "Мощность", 2);
    m_course->writeFile("log.log", "");
    m_messages = std::make_unique<Messages::Recorder>();
    m_windows = std::make_unique<ProgramWindows>();
    auto *tabs = component<QTabWidget>(Form4, "PageControl1");
    m_tab = component<ItemAnalysisView>(Form4, "ItemAnalysisTab");
    QCOMPARE(tabs->tabText(tabs->indexOf(m_tab)), QString("Анализ вопросов"));
    tabs->setCurrentWidget(m_tab);
}

void TestAnalysisTab::cleanup()
{
    m_windows.reset();
    m_messages.reset();
    m_course.reset();
}

QStringList TestAnalysisTab::shownRows() const
{
    auto *table = component<QTableWidget>(m_tab, "AnalysisQuestions");
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 3; ++column)
            cells << table->item(row, column)->text();
        rows << cells.join('|');
    }
    return rows;
}

void TestAnalysisTab::showsTheChosenTestNarrowedLikeTheJournal()
{
    auto *tests = component<QComboBox>(m_tab, "AnalysisTest");
    QCOMPARE(tests->count(), 2);
    QCOMPARE(tests->currentText(), QString("testy\\om"));
    // Question, times drawn, times right: each of four questions ten times a test, the first right.
    QCOMPARE(shownRows(), (QStringList{"1|20|20", "2|20|0", "3|20|0", "4|20|0"}));
    QVERIFY2(component<QLabel>(m_tab, "AnalysisWhole")->text().startsWith("Попыток: 2."),
             qPrintable(component<QLabel>(m_tab, "AnalysisWhole")->text()));

    component<QLineEdit>(m_tab, "AnalysisGroup")->setText("ЭК-3");
    QCOMPARE(shownRows(), (QStringList{"1|10|10", "2|10|0", "3|10|0", "4|10|0"}));
    tests->setCurrentIndex(1);
    QCOMPARE(shownRows(), QStringList());
    component<QLineEdit>(m_tab, "AnalysisGroup")->clear();
    QCOMPARE(shownRows(), (QStringList{"1|20|20", "2|20|0"}));
    QCOMPARE(m_messages->errors, QStringList());
}

void TestAnalysisTab::doubleClickShowsTheQuestionsPage()
{
    auto *table = component<QTableWidget>(m_tab, "AnalysisQuestions");
    emit table->cellDoubleClicked(2, 0);
    auto *page = m_tab->findChild<PageViewer *>();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->windowTitle(), QString("Вопрос 3 теста testy\\om"));
    // The page is one of the course's: its picture, in other letter case, is found in the course folder.
    QTRY_VERIFY_WITH_TIMEOUT(page->view(), 10000);
    const QString width = "(function(){var i=document.getElementById('ris'); return i && i.complete ? i.naturalWidth : -1;})()";
    QTRY_COMPARE_WITH_TIMEOUT(pageScriptValue(page->view(), width).toInt(), 7, 20000);
}

void TestAnalysisTab::exportWritesWhatIsShown()
{
    m_messages->fileAnswers << m_course->filePath("analysis.csv");
    component<QPushButton>(m_tab, "AnalysisExportButton")->click();
    QCOMPARE(m_messages->errors, QStringList());
    const QList<QStringList> records =
        ExportReadBack::parseCsv(QString::fromUtf8(m_course->readFile("analysis.csv").mid(3)));
    QCOMPARE(records.value(0).mid(0, 4), (QStringList{"Тест", "Вопрос", "Показан", "Верно"}));
    QCOMPARE(records.value(1).mid(0, 4), (QStringList{"testy\\om", "1", "20", "20"}));
    QCOMPARE(records.value(4).mid(0, 4), (QStringList{"testy\\om", "4", "20", "0"}));
}

KORVELTA_WIDGET_TEST_MAIN(TestAnalysisTab)

#include "tst_analysistab.moc"
