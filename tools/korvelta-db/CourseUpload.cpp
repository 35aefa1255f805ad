/*
 * Copies a course's local SQLite file to its PostgreSQL server inside one server transaction and
 * sets up ownership and rights there. The constructor opens two named connections, the file and
 * the server, and the destructor closes both. run opens the transaction, records the connected
 * role, optionally checks the learners' role, and creates and installs the schema. It then locks
 * the course tables, either refuses or truncates them, copies each table with copyTable, resets
 * the journal's sequence, files the test keys and grants rights. Any exception rolls everything
 * back. The counts and notes gathered along the way belong to the last run.
 */
#include "CourseUpload.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "CourseServer.h"
#include "TestSession.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Hands a failed statement to CourseDatabase::raiseEngineError, so callers need no return check
// and an engine error reaches run's rollback.
void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        CourseDatabase::raiseEngineError(query.lastError());
}

// Does nothing for a name never added, so it is harmless when the constructor fails before opening
// one or both connections.
void closeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

} // namespace

namespace {

// The course's own tables and those of its grading, all of which the teacher's role owns.
const QStringList GradingTables{QStringLiteral("korvelta_test_key"), QStringLiteral("korvelta_grading")};
// What a learners' role may call, and nothing more.
const QStringList LearnerFunctions{QStringLiteral("korvelta_questions(text)"),
                                   QStringLiteral("korvelta_visit(text, text, text)"),
                                   QStringLiteral("korvelta_grade(text, text, text, text, integer[], integer[])")};
// Owned by the teacher's role and revoked from PUBLIC like the learners' functions, but never
// granted to the learners' role. Functions carry their argument types because ALTER FUNCTION and
// REVOKE ON FUNCTION name a function by its signature.
const QStringList OwnFunctions{QStringLiteral("korvelta_test_folder(text)"), QStringLiteral("korvelta_lesson_test(text)")};

// The schema that the learners' role needs USAGE on; an empty string when the query returns no
// row.
QString currentSchema(const QString &connectionName)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    exec(query, QStringLiteral("SELECT current_schema()"));
    return query.next() ? query.value(0).toString() : QString();
}

// The single list used to lock, truncate, take ownership of and revoke on, so all four steps touch
// the same tables.
QStringList courseTables()
{
    return QStringList{CourseSchema::LessonTable, CourseSchema::JournalTable, CourseSchema::AnswerTable,
                       CourseSchema::PasswordTable}
        + GradingTables;
}

} // namespace

CourseUpload::CourseUpload(const QString &folder)
    : m_folder(folder)
    , m_file(QStringLiteral("korvelta-db-file"))
    , m_server(QStringLiteral("korvelta-db-server"))
{
    // The connection file is checked before anything is opened, so a folder without it gets an
    // instruction instead of a driver error.
    const QDir dir(folder);
    const QString connectionFile = dir.filePath(CourseSchema::ConnectionFile);
    if (!QFileInfo::exists(connectionFile))
        throw AppError(QStringLiteral("%1 holds no %2: write the server's connection string into it first")
                           .arg(dir.absolutePath(), CourseSchema::ConnectionFile));
    try {
        CourseDatabase::openSqlite(m_file, dir.filePath(CourseSchema::DatabaseFile));
        CourseDatabase::openPostgreSql(m_server, CourseDatabase::readConnectionFile(connectionFile));
    } catch (...) {
        closeConnection(m_server);
        closeConnection(m_file);
        throw;
    }
}

CourseUpload::~CourseUpload()
{
    closeConnection(m_server);
    closeConnection(m_file);
}

CourseUpload::Outcome CourseUpload::run(bool force, const QString &learners)
{
    // Reset on every run, so copied() and notes() describe only the latest run.
    m_copied = {};
    m_notes.clear();
    QSqlDatabase server = QSqlDatabase::database(m_server, false);
    if (!server.transaction())
        CourseDatabase::raiseEngineError(server.lastError());
    try {
        QSqlQuery query(server);
        // The connected role is the teacher's role: checkLearnersRole compares against it and
        // teacherRole() reports it.
        exec(query, QStringLiteral("SELECT current_user"));
        m_teacherRole = query.next() ? query.value(0).toString() : QString();
        // The learners' role is checked before anything is created, though a refusal would roll
        // back either way.
        if (!learners.isEmpty())
            checkLearnersRole(learners);
        CourseDatabase::createSchema(m_server);
        CourseServer::install(m_server);
        const QString tables = courseTables().join(QLatin1String(", "));
        // Held to the commit: no copy of the program adds a journal row between the check and the copy.
        exec(query, QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables));
        // The count is taken under the exclusive lock, so it cannot change before the truncate.
        exec(query, QStringLiteral("SELECT count(*) FROM %1").arg(CourseSchema::JournalTable));
        m_serverJournalRows = query.next() ? query.value(0).toLongLong() : 0;
        if (m_serverJournalRows > 0 && !force) {
            // Rolling back here also undoes createSchema and install, so a refused run leaves the
            // server exactly as it was.
            server.rollback();
            return Outcome::RefusedJournalHasRows;
        }
        // All course tables are emptied in one statement; RESTART IDENTITY resets their owned
        // sequences, which the setval below then moves past the copied keys.
        exec(query, QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(tables));
        // Lessons are read in SQLite rowid order, so they are inserted on the server in the file's
        // order.
        m_copied.lessons = copyTable(CourseSchema::LessonTable, CourseDatabase::lessonColumns(), QStringLiteral("rowid"));
        // The journal keeps its numbers; new rows continue after the highest.
        const QString key = CourseSchema::Journal::key();
        // The key column is among those copied, so journal rows keep their numbers from the file.
        m_copied.journal =
            copyTable(CourseSchema::JournalTable, CourseDatabase::journalColumns(), CourseDatabase::quotedName(key));
        // A course file made before the answers of tests were kept has none to copy.
        if (QSqlDatabase::database(m_file, false).tables().contains(CourseSchema::AnswerTable)) {
            using namespace CourseSchema::Answer;
            // Answers are copied in key and slot order.
            m_copied.answers = copyTable(CourseSchema::AnswerTable, {Row, Slot, Question, Given, Right},
                                         QStringLiteral("kod, slot"));
        }
        m_copied.passwords =
            copyTable(CourseSchema::PasswordTable, CourseDatabase::passwordColumns(), QStringLiteral("rowid"));
        // setval with false makes the next nextval return exactly the value given. If the highest
        // copied key is 41, the sequence is set to 42, so the next new row gets 42; an empty
        // journal gives COALESCE 0, and numbering starts at 1.
        exec(query, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                   "COALESCE(MAX(%3), 0) + 1, false) FROM %1")
                        .arg(CourseSchema::JournalTable, key, CourseDatabase::quotedName(key)));
        // Keys are filed after the lessons are copied, in the same transaction, so a failure here
        // still undoes the copy.
        fileKeys();
        // Rights come last because ownership is set on the tables and functions that createSchema
        // and install have just made.
        grantRights(learners);
        if (!server.commit())
            CourseDatabase::raiseEngineError(server.lastError());
    } catch (...) {
        // Any exception, including the engine errors raised inside, undoes every step since the
        // transaction began.
        server.rollback();
        throw;
    }
    return Outcome::Copied;
}

void CourseUpload::checkLearnersRole(const QString &learners)
{
    QSqlQuery query(QSqlDatabase::database(m_server, false));
    // The role name is bound, not spliced into the SQL, because it comes straight from the command
    // line.
    if (!query.prepare(QStringLiteral("SELECT rolsuper, rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = ?")))
        CourseDatabase::raiseEngineError(query.lastError());
    query.addBindValue(learners);
    if (!query.exec())
        CourseDatabase::raiseEngineError(query.lastError());
    // No row means no role of that name; the administrator has to create it first.
    if (!query.next())
        throw AppError(QStringLiteral("the server has no role %1: the administrator makes it first (createuser -P %1)")
                           .arg(learners));
    // Revoking rights from the teacher's own role would take them from the connection that owns
    // the course.
    if (learners == m_teacherRole)
        throw AppError(QStringLiteral("%1 is the teacher's own role (db1.connection names it): the learners need a "
                                      "role of their own")
                           .arg(learners));
    if (query.value(0).toBool())
        throw AppError(QStringLiteral("%1 is a superuser, which no right can be taken from").arg(learners));
}

void CourseUpload::fileKeys()
{
    // Reads from the file, not the server, so the keys match the lessons just copied.
    QSqlQuery tests(QSqlDatabase::database(m_file, false));
    tests.setForwardOnly(true);
    // One row per distinct lesson title and test, with lessons that name no test left out. Rows
    // come in title order, so notes are listed by lesson.
    exec(tests, QStringLiteral("SELECT DISTINCT %1, %2 FROM %3 WHERE %2 IS NOT NULL AND %2 <> '' ORDER BY %1")
                    .arg(CourseDatabase::quotedName(CourseSchema::Lesson::Title),
                         CourseDatabase::quotedName(CourseSchema::Lesson::Test),
                         CourseDatabase::quotedName(CourseSchema::LessonTable)));
    QSet<QString> filed;
    while (tests.next()) {
        const QString lesson = tests.value(0).toString();
        const QString test = tests.value(1).toString();
        const QString keyFile = TestSession::keyFileOf(m_folder, test);
        // Several lessons can name the same test; its key is filed once. A failed key is not added
        // to the set, so each lesson naming that test retries it and gets its own note.
        if (filed.contains(keyFile))
            continue;
        try {
            CourseServer::storeKey(m_server, test, keyFile);
            filed.insert(keyFile);
            ++m_copied.keys;
        } catch (const AppError &error) {
            // Only an error of the key itself: one of the server stops the whole copy.
            if (error.kind() == ErrorKind::Engine)
                throw;
            m_notes << QStringLiteral("%1: the key of its test was not filed: %2").arg(lesson, error.message());
        }
    }
}

// Ownership and PUBLIC revokes run with or without a learners' role. Without one, the owner, the
// teacher's role, keeps every right.
void CourseUpload::grantRights(const QString &learners)
{
    QSqlQuery query(QSqlDatabase::database(m_server, false));
    const QString tables = courseTables().join(QLatin1String(", "));
    const QString functions = (LearnerFunctions + OwnFunctions).join(QLatin1String(", "));
    // The teacher's role owns everything of the course; nobody else is given anything by default.
    for (const QString &table : courseTables())
        exec(query, QStringLiteral("ALTER TABLE %1 OWNER TO CURRENT_USER").arg(table));
    for (const QString &function : LearnerFunctions + OwnFunctions)
        exec(query, QStringLiteral("ALTER FUNCTION %1 OWNER TO CURRENT_USER").arg(function));
    exec(query, QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(tables));
    exec(query, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(functions));
    if (learners.isEmpty())
        return;
    const QString role = CourseDatabase::quotedName(learners);
    // Rights the role may hold from an earlier upload are cleared first, so only the grants below
    // remain.
    exec(query, QStringLiteral("REVOKE ALL ON %1 FROM %2").arg(tables, role));
    exec(query, QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM %2").arg(functions, role));
    // Without USAGE on the schema, the role could not reach the granted table or functions at all.
    exec(query, QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2")
                    .arg(CourseDatabase::quotedName(currentSchema(m_server)), role));
    exec(query, QStringLiteral("GRANT SELECT ON %1 TO %2").arg(CourseSchema::LessonTable, role));
    exec(query, QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(LearnerFunctions.join(QLatin1String(", ")), role));
}

// Copies the given columns of one table from the file to the server in the given order and returns
// the number of rows inserted. The insert is prepared once and values are bound by position, so
// `columns` fixes both the SELECT list and the bind order.
int CourseUpload::copyTable(const QString &table, const QStringList &columns, const QString &order)
{
    QSqlQuery source(QSqlDatabase::database(m_file, false));
    source.setForwardOnly(true);
    exec(source, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                     .arg(CourseDatabase::nameList(columns), CourseDatabase::quotedName(table), order));

    QSqlQuery target(QSqlDatabase::database(m_server, false));
    if (!target.prepare(CourseDatabase::insertStatement(table, columns)))
        CourseDatabase::raiseEngineError(target.lastError());
    int copied = 0;
    while (source.next()) {
        for (int c = 0; c < columns.size(); ++c)
            target.bindValue(c, source.value(c));
        // The row number in the message is 1-based: a failure on the third source row reports "row
        // 3".
        if (!target.exec())
            throw AppError(QStringLiteral("%1, row %2: %3")
                               .arg(table).arg(copied + 1).arg(CourseDatabase::engineText(target.lastError())));
        ++copied;
    }
    // next() also returns false on a read error, so the source's error is checked after the loop
    // before the count is trusted.
    if (source.lastError().isValid())
        CourseDatabase::raiseEngineError(source.lastError());
    return copied;
}
