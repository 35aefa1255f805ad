#pragma once

#include <QDate>
#include <QString>
#include <QSet>
#include <QVector>

class QObject;
class TableCursor;

// The journal as the program and its tools use it: one way to set up its
// table object, and one way to write a row, so that visits and test results
// fill the row in the same order and cut texts to the journal's field widths.
namespace JournalRows {

// The table object "Tjurnal" over the journal: its columns, its date column,
// and its field widths (texts typed into the grid are cut as the learner's are).
TableCursor *newCursor(QObject *parent);

void append(TableCursor &journal, const QDate &date, const QString &fio, const QString &gruppa,
            const QString &urok, int ocenka);

// One slot of a graded test as the journal keeps it.
struct SlotAnswer
{
    int question = 0;
    int given = 0; // 0 none, 1 to 5 = A to E
    bool right = false;
};

// A graded test: its journal row and, in the same transaction, its answers,
// slot 1 first. Without `keepAnswers` (a course whose database has no place
// for them) the row alone.
void appendTest(TableCursor &journal, const QDate &date, const QString &fio, const QString &gruppa,
                const QString &urok, int ocenka, const QVector<SlotAnswer> &answers, bool keepAnswers);

// Whether the course's database keeps the answers of graded tests.
bool keepsAnswers(const QString &connectionName);
// The keys of the journal rows whose answers are kept (none where no answers are).
QSet<qint64> gradedRows(const QString &connectionName);

} // namespace JournalRows
