/*
 * Keeps a journal summary's two tables on screen: a flat table of group and lesson figures with
 * the zero-score note under it, and a tree of learners with their tests beneath them. Column
 * titles come from the summary's own export sheets, so the screen and an exported file carry the
 * same headers. After bind(), every journal reset or row edit marks the summary stale. It is
 * recomputed only while the view is shown, and a burst of changes within one event-loop pass leads
 * to one refresh.
 */
#include "JournalSummaryView.h"

#include "JournalRows.h"
#include "TableCursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// As the journal grid shows values: dates in the short date format.
QString shown(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // The system locale decides the date order and the decimal separator, so 72.5 may show as
    // 72,5; doubles always show one decimal.
    const QLocale locale = QLocale::system();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::Double:
        return locale.toString(value.toDouble(), 'f', 1);
    default:
        return value.toString();
    }
}

// Only these two types are right-aligned; dates and text keep the default alignment.
bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double;
}

} // namespace

JournalSummaryView::JournalSummaryView(QTableWidget *lines, QLabel *note, QTreeWidget *learners, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
    , m_note(note)
    , m_learners(learners)
{
    // A default summary has no rows but still yields both sheets, so sheet 0 gives the line
    // table's titles and sheet 1 the learner tree's.
    const QVector<ExportSheet> sheets = JournalSummary().sheets();
    m_lines->setColumnCount(int(sheets.at(0).titles.size()));
    m_lines->setHorizontalHeaderLabels(sheets.at(0).titles);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lines->horizontalHeader()->setStretchLastSection(true);
    m_lines->verticalHeader()->setDefaultSectionSize(m_lines->fontMetrics().height() + 6);
    m_note->setText(JournalSummary::zeroScoreNote());
    m_note->setWordWrap(true);
    m_learners->setColumnCount(int(sheets.at(1).titles.size()));
    m_learners->setHeaderLabels(sheets.at(1).titles);
    m_learners->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_learners->header()->setStretchLastSection(false);
}

void JournalSummaryView::bind(TableCursor *journal)
{
    // Both change signals are subscribed and the view is marked stale at once, so the first time
    // it is shown it has figures even if the journal never changes.
    m_journal = journal;
    connect(journal, &TableCursor::rowsReset, this, &JournalSummaryView::journalChanged);
    connect(journal, &TableCursor::rowValuesChanged, this, &JournalSummaryView::journalChanged);
    journalChanged();
}

void JournalSummaryView::setShown(bool shown)
{
    // Showing a view that went stale while hidden recomputes at once; hiding it keeps the old
    // figures and puts off the work until it is shown again.
    m_shown = shown;
    if (m_shown && m_stale)
        refresh();
}

void JournalSummaryView::journalChanged()
{
    // Set even while hidden, so that setShown(true) catches up later.
    m_stale = true;
    // A burst of changes (a deletion of many rows) is summed up once.
    if (!m_shown || m_refreshQueued)
        return;
    m_refreshQueued = true;
    // The zero-delay timer fires after the current event-loop pass, so all changes made in that
    // pass are summed once. The check repeats because the view may have been hidden or refreshed
    // in between.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_shown && m_stale)
            refresh();
    });
}

void JournalSummaryView::refresh()
{
    // An unbound or inactive journal gives an empty summary, which clears both tables. Graded rows
    // are read through the journal's own connection, so rows with stored answers count as tests.
    m_summary = (m_journal && m_journal->isActive())
        ? JournalSummary::of(*m_journal, JournalRows::gradedRows(m_journal->connectionName()))
        : JournalSummary();
    m_stale = false;
    showLines();
    showLearners();
}

void JournalSummaryView::showLines()
{
    // Relies on sheet 0 having one row per entry of lines(), in the same order, to tell which rows
    // are group totals and set them in bold.
    const ExportSheet sheet = m_summary.sheets().at(0);
    m_lines->setRowCount(sheet.rowCount);
    for (int row = 0; row < sheet.rowCount; ++row) {
        const bool total = m_summary.lines().at(row).groupTotal;
        for (int column = 0; column < sheet.titles.size(); ++column) {
            const QVariant value = sheet.cell(row, column);
            auto *item = new QTableWidgetItem(shown(value));
            if (isNumber(value))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (total) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            m_lines->setItem(row, column, item);
        }
    }
}

void JournalSummaryView::showLearners()
{
    // The tree is rebuilt from scratch on each refresh; items are collected first and added in one
    // call.
    m_learners->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_summary.learners().size());
    for (const JournalSummary::Learner &learner : m_summary.learners()) {
        const QString count = learner.tests.isEmpty() ? QStringLiteral("нет тестов")
                                                      : QStringLiteral("тестов: %1").arg(learner.tests.size());
        // The learner row leaves the date column empty and puts the test count in the lesson
        // column. Each test row below it leaves name and group empty and fills date, lesson,
        // percent and mark.
        auto *item = new QTreeWidgetItem(QStringList{learner.fio, learner.gruppa, QString(), count});
        for (const JournalSummary::Test &test : learner.tests) {
            auto *child = new QTreeWidgetItem(item, QStringList{QString(), QString(), shown(test.date), test.urok,
                                                                QString::number(test.percent), QString::number(test.mark)});
            child->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
            child->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        }
        items << item;
    }
    m_learners->addTopLevelItems(items);
}
