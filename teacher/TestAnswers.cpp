/*
 * Gathers what item analysis of a test needs from the course database: which lessons share a test
 * folder, the recorded answers of each attempt, and the answer key. tests() groups lessons by
 * folder, attempts() reads the answers of journal rows for those lessons, key() reads the right
 * answers from the server or from the key file, and analyse() feeds both into ItemAnalysis.
 * Folders are compared through folderOf, so separators, doubled backslashes and letter case do not
 * split one test into two.
 */
#include "TestAnswers.h"

#include "AnswerKeyFile.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "TestSession.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace TestAnswers {

namespace {

// The folder part of a test value, as one folder is told from another:
// separators as '\', none in front or behind, letter case ignored.
QString folderOf(const QString &testValue)
{
    QString folder = testValue;
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    folder = folder.left(folder.lastIndexOf(QLatin1Char('\\')) + 1);
    while (folder.contains(QLatin1String("\\\\")))
        folder.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    while (folder.startsWith(QLatin1Char('\\')))
        folder.remove(0, 1);
    while (folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

} // namespace

QVector<Test> tests(const QString &connectionName)
{
    // Only lessons with a non-empty test value, in table order, so the first lesson naming a
    // folder supplies that test's testValue.
    QSqlQuery query = CourseDatabase::runQuery(connectionName,
                               QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL AND %2 <> '' ORDER BY rowid")
                                   .arg(CourseDatabase::quotedName(CourseSchema::Lesson::Title),
                                        CourseDatabase::quotedName(CourseSchema::Lesson::Test),
                                        CourseDatabase::quotedName(CourseSchema::LessonTable)),
                               {});
    QVector<TestAnswers::Test> found;
    QHash<QString, int> byFolder;
    while (query.next()) {
        const QString lesson = query.value(0).toString();
        const QString testValue = query.value(1).toString();
        const QString folder = folderOf(testValue);
        // The key is case-folded, so Tests\Alg and tests\alg are one test.
        const QString key = folder.toCaseFolded();
        auto at = byFolder.constFind(key);
        if (at == byFolder.constEnd()) {
            at = byFolder.insert(key, int(found.size()));
            found.append({folder, testValue, {}});
        }
        // A lesson title listed twice for one folder is kept once.
        if (!found[*at].lessons.contains(lesson))
            found[*at].lessons.append(lesson);
    }
    // Russian collation in numeric mode, so a test named 2 sorts before one named 10.
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setNumericMode(true);
    std::sort(found.begin(), found.end(),
              [&collator](const TestAnswers::Test &a, const TestAnswers::Test &b) { return collator.compare(a.name, b.name) < 0; });
    return found;
}

bool names(const Test &test, const QString &folder)
{
    // The trailing backslash makes the whole argument count as folder, since folderOf drops what
    // follows the last separator. tests/Alg gives tests\Alg, which matches a test named tests\alg.
    return folderOf(folder + QLatin1Char('\\')).compare(test.name, Qt::CaseInsensitive) == 0;
}

QVector<ItemAnalysis::Attempt> attempts(const QString &connectionName, const Test &test, const Filter &filter)
{
    QVector<ItemAnalysis::Attempt> found;
    // A test with no lessons, or a database with no answer table, gives no attempts.
    if (test.lessons.isEmpty() || !CourseDatabase::connection(connectionName).tables().contains(CourseSchema::AnswerTable))
        return found;
    using namespace CourseSchema::Answer;
    const QString key = CourseDatabase::quotedName(CourseSchema::Journal::key());
    // One placeholder per lesson, bound below in the same order: two lessons give IN (?, ?).
    QStringList conditions{QStringLiteral("j.%1 IN (%2)")
                               .arg(CourseDatabase::quotedName(CourseSchema::Journal::Lesson),
                                    QStringList(test.lessons.size(), QStringLiteral("?")).join(QLatin1String(", ")))};
    QVariantList binds;
    for (const QString &lesson : test.lessons)
        binds << lesson;
    if (!filter.gruppa.isEmpty()) {
        conditions << QStringLiteral("j.%1 = ?").arg(CourseDatabase::quotedName(CourseSchema::Journal::Group));
        binds << filter.gruppa;
    }
    // Dates are kept as YYYY-MM-DD text, which sorts as the dates do.
    if (filter.from.isValid()) {
        conditions << QStringLiteral("j.%1 >= ?").arg(CourseDatabase::quotedName(CourseSchema::Journal::Date));
        binds << filter.from.toString(Qt::ISODate);
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("j.%1 <= ?").arg(CourseDatabase::quotedName(CourseSchema::Journal::Date));
        binds << filter.to.toString(Qt::ISODate);
    }
    // Each answer packed into one number: reading four values a row through
    // the driver would cost more than the whole analysis.
    const QString packed = QStringLiteral("(o.%1 * 8 + o.%2) * 2 + o.%3").arg(Question, Given, Right);
    QSqlQuery query = CourseDatabase::runQuery(
        connectionName,
        QStringLiteral("SELECT o.%1, %2 FROM %3 o JOIN %4 j ON j.%5 = o.%1 WHERE %6 ORDER BY o.%1, o.%7")
            .arg(Row, packed, CourseSchema::AnswerTable, CourseDatabase::quotedName(CourseSchema::JournalTable), key,
                 conditions.join(QLatin1String(" AND ")), Slot),
        binds);
    // Rows arrive sorted by journal row, so each run of one row's answers becomes one attempt,
    // with its answers in slot order.
    qint64 current = -1;
    while (query.next()) {
        const qint64 row = query.value(0).toLongLong();
        if (row != current) {
            found.append(ItemAnalysis::Attempt());
            current = row;
        }
        const qint64 value = query.value(1).toLongLong();
        found.last().append({int(value >> 4), int((value >> 1) % 8), (value & 1) != 0});
    }
    return found;
}

QVector<int> key(const QString &connectionName, const QString &appDir, const Test &test)
{
    QVector<int> answers;
    const QSqlDatabase db = CourseDatabase::connection(connectionName);
    // On PostgreSQL the key is looked up on the server first. A query that fails to prepare or
    // run, or that returns no rows, falls back to the key file.
    if (CourseDatabase::backendOf(db) == CourseDatabase::Backend::PostgreSql) {
        QSqlQuery query(db);
        // Only the teacher's role reads the keys filed there.
        if (query.prepare(QStringLiteral("SELECT question, answer FROM korvelta_test_key "
                                         "WHERE folder = korvelta_test_folder(?) ORDER BY question"))) {
            query.addBindValue(test.testValue);
            if (query.exec()) {
                while (query.next()) {
                    // Questions are numbered from 1. The vector grows to the highest number seen,
                    // and gaps stay 0.
                    answers.resize(std::max(int(answers.size()), query.value(0).toInt()));
                    answers[query.value(0).toInt() - 1] = query.value(1).toInt();
                }
            }
        }
        if (!answers.isEmpty())
            return answers;
    }
    const AnswerKeyFile::ReadResult file = AnswerKeyFile::read(TestSession::keyFileOf(appDir, test.testValue));
    // An unreadable key file leaves the key empty.
    if (!file.error) {
        for (quint8 answer : file.answers)
            answers.append(answer);
    }
    return answers;
}

ItemAnalysis analyse(const QString &connectionName, const QString &appDir, const Test &test, const Filter &filter)
{
    const QVector<int> answers = key(connectionName, appDir, test);
    // Any question beyond the key reads as key 0.
    return ItemAnalysis::of(attempts(connectionName, test, filter),
                            [&answers](int question) { return answers.value(question - 1, 0); });
}

} // namespace TestAnswers
