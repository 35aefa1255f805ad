#include "CourseServer.h"

#include "AnswerKeyFile.h"
#include "AppError.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "schema_postgresql_grading_sql.h"
#include "TableCursor.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <libpq-fe.h>

#include <memory>
#include <utility>

namespace {

QVariant scalar(const QString &connectionName, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery query = CourseDatabase::runQuery(connectionName, sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

// An SQL array literal of whole numbers, '{1,2,3}'.
QString arrayText(const QVector<int> &values)
{
    QStringList items;
    for (int value : values)
        items << QString::number(value);
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString arrayText(const std::vector<quint8> &values)
{
    QVector<int> numbers;
    for (quint8 value : values)
        numbers << value;
    return arrayText(numbers);
}

PGconn *libpqHandle(const QString &connectionName)
{
    PGconn *connection = CourseDatabase::libpqHandle(CourseDatabase::connection(connectionName));
    if (!connection)
        throw AppError(QStringLiteral("Not a connection to a PostgreSQL server"), ErrorKind::Engine);
    return connection;
}

enum class SignIn { Accepted, Refused };

// Whether the server lets `connectionString` in: its password refused, or
// let in; AppError when the server cannot be reached or refuses for another
// reason, and when it lets the role in without asking for the password.
SignIn tryPassword(const QString &connectionString, const QString &role)
{
    const std::unique_ptr<PGconn, decltype(&PQfinish)> probe(PQconnectdb(connectionString.toUtf8().constData()),
                                                            &PQfinish);
    if (!probe)
        throw AppError(QStringLiteral("out of memory"), ErrorKind::Engine);
    const bool askedPassword = PQconnectionUsedPassword(probe.get()) == 1;
    if (PQstatus(probe.get()) != CONNECTION_OK) {
        if (askedPassword)
            return SignIn::Refused;
        throw AppError(QString::fromLocal8Bit(PQerrorMessage(probe.get())).trimmed(), ErrorKind::Engine);
    }
    // Any password would then open the teacher's tools.
    if (!askedPassword) {
        throw AppError(QStringLiteral("Сервер впускает роль %1 без пароля, и пароль учителя нельзя проверить. "
                                      "Администратор сервера должен включить для неё проверку пароля "
                                      "(scram-sha-256 в pg_hba.conf)")
                           .arg(role),
                       ErrorKind::Password);
    }
    return SignIn::Accepted;
}

} // namespace

CourseServer::CourseServer(const QString &connectionName, const QString &connectionString,
                           const QList<TableCursor *> &tables)
    : m_connectionName(connectionName)
    , m_connectionString(connectionString)
    , m_tables(tables)
{
}

CourseServer::~CourseServer()
{
    if (!m_teacherConnection.isEmpty()) {
        QSqlDatabase::database(m_teacherConnection, false).close();
        QSqlDatabase::removeDatabase(m_teacherConnection);
    }
}

void CourseServer::install(const QString &connectionName)
{
    const QString schema = scalar(connectionName, QStringLiteral("SELECT current_schema()")).toString();
    if (schema.isEmpty())
        throw AppError(QStringLiteral("The server names no schema to put the course's grading in"), ErrorKind::Engine);
    QString sql = QString::fromUtf8(SchemaPostgreSqlGradingSql);
    sql.replace(QLatin1String("@SCHEMA@"), CourseDatabase::quotedName(schema));
    // Unprepared, as one text: the server prepares no definitions of functions.
    QSqlQuery query(CourseDatabase::connection(connectionName));
    if (!query.exec(sql))
        CourseDatabase::raiseEngineError(query.lastError());
}

bool CourseServer::grades()
{
    if (!m_grades) {
        m_grades = scalar(connectionName(), QStringLiteral("SELECT to_regprocedure("
                                                           "'korvelta_grade(text,text,text,text,integer[],integer[])')"
                                                           " IS NOT NULL"))
                       .toBool();
    }
    return *m_grades;
}

bool CourseServer::readsJournal(const QString &connectionName)
{
    // A course without a journal yet is not a learner's: its tables fail to open as they would anywhere.
    return scalar(connectionName,
                  QStringLiteral("SELECT to_regclass(?) IS NULL OR has_table_privilege(to_regclass(?), 'SELECT')"),
                  {QString(CourseSchema::JournalTable), QString(CourseSchema::JournalTable)})
        .toBool();
}

int CourseServer::questionCount(const QString &lesson)
{
    return scalar(connectionName(), QStringLiteral("SELECT korvelta_questions(?)"), {lesson}).toInt();
}

CourseServer::Grade CourseServer::grade(const QString &attempt, const QString &lesson, const QString &learner,
                                        const QString &group, const QVector<int> &questions,
                                        const QVector<int> &answers)
{
    QSqlQuery query = CourseDatabase::runQuery(connectionName(),
                          QStringLiteral("SELECT right_count, wrong_count, percent "
                                         "FROM korvelta_grade(?, ?, ?, ?, CAST(? AS integer[]), CAST(? AS integer[]))"),
                          {attempt, lesson, learner, group, arrayText(questions), arrayText(answers)});
    if (!query.next())
        throw AppError(QStringLiteral("The server gave no grade"), ErrorKind::Engine);
    return {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
}

void CourseServer::recordVisit(const QString &lesson, const QString &learner, const QString &group)
{
    CourseDatabase::runQuery(connectionName(), QStringLiteral("SELECT korvelta_visit(?, ?, ?)"), {lesson, learner, group});
}

void CourseServer::storeKey(const QString &connectionName, const QString &testValue, const QString &keyFile)
{
    const AnswerKeyFile::ReadResult key = AnswerKeyFile::read(keyFile);
    if (key.error)
        throw AppError(*key.error, ErrorKind::InputOutput);
    if (key.lineCount == 0 || key.lineCount > CourseSchema::MaxQuestions) {
        throw AppError(QStringLiteral("%1: в файле ответов строк %2, а вопросов в тесте может быть от 1 до %3")
                           .arg(keyFile)
                           .arg(key.lineCount)
                           .arg(CourseSchema::MaxQuestions),
                       ErrorKind::InputOutput);
    }
    const std::vector<quint8> &answers = key.answers;
    CourseDatabase::runQuery(connectionName, QStringLiteral("DELETE FROM korvelta_test_key WHERE folder = korvelta_test_folder(?)"),
        {testValue});
    CourseDatabase::runQuery(connectionName,
        QStringLiteral("INSERT INTO korvelta_test_key (folder, question, answer) "
                       "SELECT korvelta_test_folder(?), line, answer "
                       "FROM unnest(CAST(? AS smallint[])) WITH ORDINALITY AS key(answer, line)"),
        {testValue, arrayText(answers)});
}

void CourseServer::storeKeyNow(const QString &testValue, const QString &keyFile)
{
    QSqlDatabase db = CourseDatabase::connection(connectionName());
    if (!db.transaction())
        CourseDatabase::raiseEngineError(db.lastError());
    try {
        storeKey(connectionName(), testValue, keyFile);
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        CourseDatabase::raiseEngineError(db.lastError());
}

QString CourseServer::tablesOwner()
{
    const QString owner = scalar(m_connectionName, QStringLiteral("SELECT pg_catalog.pg_get_userbyid(relowner) "
                                                                  "FROM pg_catalog.pg_class WHERE oid = to_regclass(?)"),
                                 {QString(CourseSchema::JournalTable)})
                              .toString();
    if (owner.isEmpty())
        throw AppError(QStringLiteral("The server holds no journal of the course"), ErrorKind::Engine);
    return owner;
}

bool CourseServer::signInTeacher(const QString &password)
{
    // An empty password would let libpq take a stored one instead.
    if (password.isEmpty())
        return false;
    const QString owner = tablesOwner();
    // No password file: only the typed password counts.
    const QString teacherString = CourseDatabase::rewrittenConnectionString(
        m_connectionString,
        {{QStringLiteral("user"), owner}, {QStringLiteral("password"), password},
         {QStringLiteral("passfile"), QStringLiteral("/dev/null")}});
    // A server that cannot be reached should not hold the window for minutes; a timeout of the file's own comes later and wins.
    if (tryPassword(QStringLiteral("connect_timeout=10 ") + teacherString, owner) == SignIn::Refused)
        return false;

    const QString teacher = m_connectionName + QStringLiteral("-teacher");
    CourseDatabase::openPostgreSql(teacher, teacherString);
    if (!m_teacherConnection.isEmpty() && m_teacherConnection != teacher)
        QSqlDatabase::removeDatabase(m_teacherConnection);
    m_teacherConnection = teacher;
    m_teacherRole = owner;
    m_grades.reset();
    reopenTables(teacher);
    return true;
}

void CourseServer::signOutTeacher()
{
    if (m_teacherConnection.isEmpty())
        return;
    const QString teacher = std::exchange(m_teacherConnection, QString());
    m_teacherRole.clear();
    m_grades.reset();
    reopenTables(m_connectionName);
    QSqlDatabase::database(teacher, false).close();
    QSqlDatabase::removeDatabase(teacher);
}

void CourseServer::changeTeacherPassword(const QString &password)
{
    if (m_teacherConnection.isEmpty())
        throw AppError(QStringLiteral("Сначала введите пароль учителя"), ErrorKind::Password);
    // The server would take an empty password as none, and the teacher could not sign in again.
    if (password.isEmpty())
        throw AppError(QStringLiteral("Пароль не может быть пустым"), ErrorKind::Password);
    PGconn *connection = libpqHandle(m_teacherConnection);
    const std::unique_ptr<char, decltype(&PQfreemem)> verifier(
        PQencryptPasswordConn(connection, password.toUtf8().constData(), m_teacherRole.toUtf8().constData(),
                              "scram-sha-256"),
        &PQfreemem);
    if (!verifier)
        throw AppError(QString::fromLocal8Bit(PQerrorMessage(connection)).trimmed(), ErrorKind::Engine);
    // The verifier is base64 text with '$' and ':'; quoted all the same.
    QString literal = QString::fromLatin1(verifier.get());
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    QSqlQuery query(CourseDatabase::connection(m_teacherConnection));
    if (!query.exec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'")
                        .arg(CourseDatabase::quotedName(m_teacherRole), literal)))
        CourseDatabase::raiseEngineError(query.lastError());
}

QString CourseServer::connectionName() const
{
    return m_teacherConnection.isEmpty() ? m_connectionName : m_teacherConnection;
}

void CourseServer::reopenTables(const QString &connectionName)
{
    // The lesson shown stays current: the tables are the same, read with other rights.
    TableCursor *lessons = m_tables.value(0);
    const QVariant current = lessons && lessons->isActive() ? lessons->value(CourseSchema::Lesson::Title) : QVariant();
    for (TableCursor *table : m_tables)
        table->close();
    const bool all = readsJournal(connectionName);
    for (TableCursor *table : m_tables) {
        table->setConnectionName(connectionName);
        if (table == lessons || all)
            table->open();
    }
    if (lessons && !current.isNull())
        lessons->locate(CourseSchema::Lesson::Title, current);
}
