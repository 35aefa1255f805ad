/*
 * Provides the item-analysis tab: a test chooser, a group text filter, two optional dates, a
 * one-line summary of the whole test and a table of its questions. refresh() reloads the list of
 * tests from the journal's connection and then calls showAnalysis(). showAnalysis() runs the
 * analysis for the chosen test and filter and fills the table from the first export sheet, so the
 * screen and an export show the same columns. Any change of a filter field reruns showAnalysis(),
 * which does nothing while the tab is hidden. Until bind() gives it a journal, the test list stays
 * empty.
 */
#include "ItemAnalysisView.h"

#include "Messages.h"
#include "PageViewer.h"
#include "SheetFiles.h"
#include "TableCursor.h"
#include "TestSession.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A date box that may say "any date": its lowest date stands for none.
QDateEdit *dateBox(QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setCalendarPopup(true);
    // The minimum date shows as the dash of the special value text and stands for no date; the box
    // starts there.
    box->setMinimumDate(QDate(2000, 1, 1));
    box->setSpecialValueText(QStringLiteral("—"));
    box->setDate(box->minimumDate());
    return box;
}

QDate chosenDate(const QDateEdit *box)
{
    // The lowest date maps to a null QDate, so an untouched box puts no date into the filter.
    return box->date() == box->minimumDate() ? QDate() : box->date();
}

QString cellText(const QVariant &value)
{
    // In the question sheet only the facility is a double; it is shown in the system locale with
    // no decimals, e.g. 87.5 shows as 88, while the discrimination already arrives as text with
    // two decimals.
    return value.typeId() == QMetaType::Double ? QLocale::system().toString(value.toDouble(), 'f', 0)
                                               : SheetFiles::displayText(value);
}

} // namespace

ItemAnalysisView::ItemAnalysisView(QWidget *parent)
    : QWidget(parent)
    , m_tests(new QComboBox(this))
    , m_group(new QLineEdit(this))
    , m_from(dateBox(this))
    , m_to(dateBox(this))
    , m_export(new QPushButton(QStringLiteral("Экспорт…"), this))
    , m_whole(new QLabel(this))
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("ItemAnalysisTab"));
    m_tests->setObjectName(QStringLiteral("AnalysisTest"));
    m_group->setObjectName(QStringLiteral("AnalysisGroup"));
    m_from->setObjectName(QStringLiteral("AnalysisFrom"));
    m_to->setObjectName(QStringLiteral("AnalysisTo"));
    m_export->setObjectName(QStringLiteral("AnalysisExportButton"));
    m_whole->setObjectName(QStringLiteral("AnalysisWhole"));
    m_table->setObjectName(QStringLiteral("AnalysisQuestions"));

    auto *choice = new QHBoxLayout;
    for (const auto &[caption, field] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Тест", m_tests}, {"Группа", m_group}, {"с", m_from}, {"по", m_to}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        choice->addWidget(label);
        // The test box gets three times the stretch of each other field.
        choice->addWidget(field, field == m_tests ? 3 : 1);
    }
    choice->addWidget(m_export);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_whole);
    layout->addWidget(m_table, 1);
    m_whole->setWordWrap(true);

    // The column titles come from an empty analysis's question sheet minus its first column, the
    // test name, which the combo box already shows; showAnalysis skips that column the same way.
    const QStringList titles = ItemAnalysis().sheets(QString()).at(0).titles.mid(1);
    m_table->setColumnCount(int(titles.size()));
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setToolTip(QStringLiteral("Двойной щелчок показывает страницу вопроса"));

    // Each filter control reruns the analysis at once, one run per change, including each
    // keystroke in the group field.
    connect(m_tests, &QComboBox::currentIndexChanged, this, [this] { showAnalysis(); });
    connect(m_group, &QLineEdit::textChanged, this, [this] { showAnalysis(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { showAnalysis(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { showAnalysis(); });
    // Only the row is used, so a double click on any cell of a row opens that question.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { showQuestion(row); });
}

ItemAnalysisView::~ItemAnalysisView() = default;

void ItemAnalysisView::bind(TableCursor *journal, const QString &appDir)
{
    m_journal = journal;
    m_appDir = appDir;
}

// Showing the tab reloads the tests; hiding it only stops later filter changes from recomputing.
void ItemAnalysisView::setShown(bool shown)
{
    m_shown = shown;
    if (m_shown)
        refresh();
}

QString ItemAnalysisView::testName() const
{
    return m_tests->currentText();
}

TestAnswers::Filter ItemAnalysisView::filter() const
{
    return {m_group->text(), chosenDate(m_from), chosenDate(m_to)};
}

void ItemAnalysisView::refresh()
{
    Messages::guarded([this] {
        const QString chosen = m_tests->currentText();
        // A missing or closed journal gives an empty test list rather than an error.
        m_testList = m_journal && m_journal->isActive() ? TestAnswers::tests(m_journal->connectionName())
                                                        : QVector<TestAnswers::Test>();
        // Signals are blocked while the box is rebuilt, so clearing and adding items do not each
        // rerun the analysis; showAnalysis runs once below instead.
        const QSignalBlocker blocker(m_tests);
        m_tests->clear();
        for (const TestAnswers::Test &test : std::as_const(m_testList)) {
            m_tests->addItem(test.name);
            m_tests->setItemData(m_tests->count() - 1, test.lessons.join(QLatin1Char('\n')), Qt::ToolTipRole);
        }
        // The previous test stays chosen when its name is still listed; otherwise the first one is
        // chosen.
        m_tests->setCurrentIndex(std::max(0, m_tests->findText(chosen)));
    });
    showAnalysis();
}

void ItemAnalysisView::showAnalysis()
{
    if (!m_shown)
        return;
    // The reset comes first, so when the analysis throws (guarded shows the error) the tab shows
    // an empty result and not the previous test's.
    m_analysis = ItemAnalysis();
    const int chosen = m_tests->currentIndex();
    if (chosen >= 0 && chosen < m_testList.size() && m_journal) {
        Messages::guarded([&] {
            m_analysis = TestAnswers::analyse(m_journal->connectionName(), m_appDir, m_testList.at(chosen), filter());
        });
    }
    const ItemAnalysis::Whole &whole = m_analysis.whole();
    // With no attempts, the message tells apart a course whose lessons name no test from a test
    // with no recorded answers.
    if (whole.attempts == 0) {
        m_whole->setText(m_testList.isEmpty() ? QStringLiteral("Ни один урок не называет тест.")
                                              : QStringLiteral("Ответов этого теста нет: ни одна попытка не записана с "
                                                               "ответами."));
    } else {
        const QLocale locale = QLocale::system();
        m_whole->setText(QStringLiteral("Попыток: %1. Средний балл: %2 из %3, разброс %4. Надёжность (KR-20): %5.")
                             .arg(whole.attempts)
                             .arg(locale.toString(whole.mean, 'f', 1))
                             .arg(whole.slotCount)
                             .arg(locale.toString(whole.spread, 'f', 1), ItemAnalysis::shown(whole.reliability)));
    }
    const ExportSheet sheet = m_analysis.sheets(testName()).at(0);
    // An empty analysis gives a row count of 0, which clears the previous rows.
    m_table->setRowCount(sheet.rowCount);
    for (int row = 0; row < sheet.rowCount; ++row) {
        for (int column = 1; column < sheet.titles.size(); ++column) {
            const QVariant value = sheet.cell(row, column);
            auto *item = new QTableWidgetItem(cellText(value));
            // Ints and doubles are right-aligned; text columns, the discrimination included, keep
            // the default alignment.
            if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column - 1, item);
        }
    }
}

void ItemAnalysisView::write(const QString &path) const
{
    // Writes the analysis last shown, both sheets, so the file matches the tab; the last argument
    // is the text naming the .csv, .xlsx and .pdf formats.
    SheetFiles::write(path, QStringLiteral("Анализ вопросов теста %1").arg(testName()), m_analysis.sheets(testName()),
                      QStringLiteral("выгрузить анализ можно в файл .csv, .xlsx или .pdf"));
}

void ItemAnalysisView::showQuestion(int row)
{
    const int chosen = m_tests->currentIndex();
    // Table rows follow the order of questions(), since the table is filled from that list and
    // never sorted, so the row index reads it directly.
    if (row < 0 || row >= m_analysis.questions().size() || chosen < 0 || chosen >= m_testList.size())
        return;
    const int question = m_analysis.questions().at(row).number;
    // One viewer window is made on first use and kept as a child of the tab, so later questions
    // reuse it.
    if (!m_page) {
        m_page = new PageViewer(this);
        m_page->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        m_page->resize(800, 600);
    }
    // Its page shows its pictures from the course, and reaches nothing outside it.
    m_page->setCourseFolder(m_appDir);
    m_page->setWindowTitle(QStringLiteral("Вопрос %1 теста %2").arg(question).arg(testName()));
    // The page is located from the course folder, the chosen test's value and the question number.
    m_page->Navigate(TestSession::questionPage(m_appDir, m_testList.at(chosen).testValue, question));
    m_page->show();
    m_page->raise();
}
