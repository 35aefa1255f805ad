#include "JournalRows.h"

#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "TableCursor.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace JournalRows {

using namespace CourseSchema::Journal;

TableCursor *newCursor(QObject *parent)
{
    auto *journal = new TableCursor(QStringLiteral("Tjurnal"), CourseSchema::JournalTable,
                                    CourseDatabase::journalColumns(), parent);
    journal->setDateColumns({Date});
    journal->setMaxLength(Name, NameWidth);
    journal->setMaxLength(Group, GroupWidth);
    journal->setMaxLength(Lesson, LessonWidth);
    return journal;
}

namespace {

void fill(TableCursor &journal, const QDate &date, const QString &fio, const QString &gruppa, const QString &urok,
          int ocenka)
{
    journal.insert();
    journal.setValue(Date, date);
    journal.setValue(Name, fio.left(NameWidth));
    journal.setValue(Group, gruppa.left(GroupWidth));
    journal.setValue(Lesson, urok.left(LessonWidth));
    journal.setValue(Mark, ocenka);
}

} // namespace

void append(TableCursor &journal, const QDate &date, const QString &fio, const QString &gruppa,
            const QString &urok, int ocenka)
{
    fill(journal, date, fio, gruppa, urok, ocenka);
    journal.post();
}

void appendTest(TableCursor &journal, const QDate &date, const QString &fio, const QString &gruppa,
                const QString &urok, int ocenka, const QVector<SlotAnswer> &answers, bool keepAnswers)
{
    fill(journal, date, fio, gruppa, urok, ocenka);
    if (!keepAnswers) {
        journal.post();
        return;
    }
    journal.postInsertWith([&answers](QSqlDatabase &db, qint64 row) {
        using namespace CourseSchema::Answer;
        QSqlQuery query(db);
        if (!query.prepare(CourseDatabase::insertStatement(CourseSchema::AnswerTable, {Row, Slot, Question, Given, Right})))
            CourseDatabase::raiseEngineError(query.lastError());
        QVariantList rows, slotNumbers, questions, given, right;
        for (int slot = 0; slot < answers.size(); ++slot) {
            rows << row;
            slotNumbers << slot + 1;
            questions << answers.at(slot).question;
            given << answers.at(slot).given;
            right << int(answers.at(slot).right);
        }
        for (const QVariantList &column : {rows, slotNumbers, questions, given, right})
            query.addBindValue(column);
        if (!query.execBatch())
            CourseDatabase::raiseEngineError(query.lastError());
    });
}

QSet<qint64> gradedRows(const QString &connectionName)
{
    QSet<qint64> rows;
    if (!keepsAnswers(connectionName))
        return rows;
    QSqlQuery query(CourseDatabase::connection(connectionName));
    query.setForwardOnly(true);
    // Slot 1 stands for its test: the rows are read by their key alone.
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1")
                        .arg(CourseSchema::Answer::Row, CourseSchema::AnswerTable, CourseSchema::Answer::Slot)))
        CourseDatabase::raiseEngineError(query.lastError());
    while (query.next())
        rows.insert(query.value(0).toLongLong());
    return rows;
}

bool keepsAnswers(const QString &connectionName)
{
    return CourseDatabase::connection(connectionName).tables().contains(CourseSchema::AnswerTable);
}

} // namespace JournalRows
