#include "BenchConnection.h"

#include "CourseDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

BenchConnection::BenchConnection(const QString &name, const QString &serverString)
    : BenchConnection(name, QString(), serverString)
{
}

BenchConnection::BenchConnection(const QString &name, const QString &sqlitePath, const QString &serverString)
    : m_name(name)
{
    if (serverString.isEmpty())
        CourseDatabase::openSqlite(m_name, sqlitePath);
    else
        CourseDatabase::openPostgreSql(m_name, serverString);
}

BenchConnection::~BenchConnection()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

void BenchConnection::exec(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!query.exec(sql))
        CourseDatabase::raiseEngineError(query.lastError());
}
