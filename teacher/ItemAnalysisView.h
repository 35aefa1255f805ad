#pragma once

#include "ItemAnalysis.h"
#include "TestAnswers.h"

#include <QWidget>

class PageViewer;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TableCursor;

// The editor's "Анализ вопросов" tab: a lesson's test, narrowed like the
// journal to a group and dates, and what its kept answers say of each
// question and of the whole test. Worked out while the tab is shown; a
// double click on a question shows its page; "Экспорт…" writes the tables.
class ItemAnalysisView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemAnalysisView)

public:
    explicit ItemAnalysisView(QWidget *parent = nullptr);
    ~ItemAnalysisView() override;

    // The journal whose connection the answers are read through, and the
    // course folder the keys and pages are found in.
    void bind(TableCursor *journal, const QString &appDir);
    // Whether the tab is the one shown.
    void setShown(bool shown);
    // Reads the tests and the answers again and shows the analysis.
    void refresh();

    const ItemAnalysis &analysis() const { return m_analysis; }
    QString testName() const;
    // Where "Экспорт…" asks to be written.
    QPushButton *exportButton() const { return m_export; }
    // Writes the tables in the format of the file's extension.
    void write(const QString &path) const;
    // Shows the page of the question in the table's row.
    void showQuestion(int row);

private:
    void showAnalysis();
    TestAnswers::Filter filter() const;

    QComboBox *m_tests;
    QLineEdit *m_group;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QPushButton *m_export;
    QLabel *m_whole;
    QTableWidget *m_table;
    PageViewer *m_page = nullptr;

    TableCursor *m_journal = nullptr;
    QString m_appDir;
    QVector<TestAnswers::Test> m_testList;
    ItemAnalysis m_analysis;
    bool m_shown = false;
};
