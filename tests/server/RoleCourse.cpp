#include "RoleCourse.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "FixtureFile.h"
#include "TestCourse.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

int serial = 0;

// Runs statements on a connection of its own, for as long as it lives.
class Session final
{
public:
    Session(const QString &name, const QString &connectionString)
        : m_name(name)
    {
        CourseDatabase::openPostgreSql(m_name, connectionString);
    }
    ~Session()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    QSqlQuery exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            throw AppError(CourseDatabase::engineText(query.lastError()), ErrorKind::Engine);
        return query;
    }

private:
    QString m_name;
};

QString admin(const QString &database = QStringLiteral("postgres"))
{
    return TestCourse::serverConnectionString() + QStringLiteral(" dbname=") + database;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

RoleCourse::RoleCourse()
{
    const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    m_database = QStringLiteral("korvelta_roles_") + tag;
    m_teacher = QStringLiteral("korvelta_teacher_") + tag;
    m_learners = QStringLiteral("korvelta_class_") + tag;
    try {
        Session server(QStringLiteral("roles-admin"), admin());
        server.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(m_teacher, quoted(teacherPassword())));
        server.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(m_learners, quoted(learnersPassword())));
        server.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_database, m_teacher));
    } catch (const AppError &error) {
        qFatal("test server: %s", qPrintable(error.message()));
    }

    // The course folder as the teacher keeps it: db1.sqlite, the tree, a test with its key.
    QDir().mkpath(folder());
    const QString sqlite = QStringLiteral("roles-sqlite-") + tag;
    {
        FixtureFile::write(QDir(folder()).filePath("db1.sqlite"), QByteArray());
        CourseDatabase::openSqlite(sqlite, QDir(folder()).filePath("db1.sqlite"));
        CourseDatabase::createSchema(sqlite);
        QSqlQuery query(QSqlDatabase::database(sqlite, false));
        query.exec(QStringLiteral("INSERT INTO urok (urok, htm, test) VALUES ('%1', 'uroki\\om.htm', 'testy\\om\\otwet.txt')")
                       .arg(TestedLesson));
        query.exec(QStringLiteral("INSERT INTO urok (urok, htm) VALUES ('%1', 'uroki\\bez.htm')").arg(LessonWithoutTest));
        query.exec(QStringLiteral("INSERT INTO pas (pas) VALUES ('not used on a server')"));
    }
    QSqlDatabase::database(sqlite, false).close();
    QSqlDatabase::removeDatabase(sqlite);
    QByteArray key;
    for (int question = 1; question <= Questions; ++question) {
        key += char('A' + rightAnswer(question) - 1) + QByteArray("\r\n");
        FixtureFile::write(QDir(folder()).filePath(QStringLiteral("testy/om/%1.htm").arg(question)),
                           QStringLiteral("<p>Вопрос %1</p>").arg(question).toUtf8());
    }
    FixtureFile::write(QDir(folder()).filePath("testy/om/otwet.txt"), key);
    FixtureFile::write(QDir(folder()).filePath("uroki/om.htm"), "<p>Закон Ома</p>");
    FixtureFile::write(QDir(folder()).filePath("uroki/bez.htm"), "<p>Без теста</p>");
    // UTF-8 with a byte-order mark, as the program writes a tree that windows-1251 cannot hold.
    FixtureFile::write(QDir(folder()).filePath("log.log"),
                       "\xEF\xBB\xBF" + (TestedLesson + QStringLiteral("\r\n") + LessonWithoutTest + QStringLiteral("\r\n")).toUtf8());
    FixtureFile::write(QDir(folder()).filePath("zas.mht"), "<p>cover</p>");
    FixtureFile::write(QDir(folder()).filePath("db1.connection"),
                       connectionString(m_teacher, teacherPassword()).toUtf8() + '\n');
}

RoleCourse::~RoleCourse()
{
    try {
        Session server(QStringLiteral("roles-admin"), admin());
        // FORCE: a connection the code under test left open must not keep the database.
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        server.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_learners));
        server.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_teacher));
    } catch (const AppError &error) {
        qWarning("test server: %s", qPrintable(error.message()));
    }
}

QString RoleCourse::connectionString(const QString &role, const QString &password) const
{
    return CourseDatabase::rewrittenConnectionString(
        admin(m_database), {{QStringLiteral("user"), role}, {QStringLiteral("password"), password}});
}

int RoleCourse::runTool(const QStringList &arguments, QString *output, const QString &folder) const
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? this->folder() : folder);
    process.start(QStringLiteral(KORVELTA_DB_TOOL), arguments);
    const bool ended = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return ended ? process.exitCode() : -1;
}

QString RoleCourse::execAs(const QString &role, const QString &password, const QString &sql) const
{
    try {
        Session session(QStringLiteral("roles-as-") + role, connectionString(role, password));
        session.exec(sql);
    } catch (const AppError &error) {
        return error.message().isEmpty() ? QStringLiteral("error") : error.message();
    }
    return QString();
}

QStringList RoleCourse::rows(const QString &sql) const
{
    Session session(QStringLiteral("roles-rows"), admin(m_database));
    QSqlQuery query = session.exec(sql);
    QStringList out;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << query.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
