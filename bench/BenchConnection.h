#pragma once

#include <QString>

// A database connection of a benchmark's own, open for as long as it lives,
// that runs statements and raises the engine's error.
class BenchConnection final
{
    Q_DISABLE_COPY_MOVE(BenchConnection)

public:
    // On the server that `serverString` names.
    BenchConnection(const QString &name, const QString &serverString);
    // On the server when `serverString` is given, on the SQLite file otherwise.
    BenchConnection(const QString &name, const QString &sqlitePath, const QString &serverString);
    ~BenchConnection();

    const QString &name() const { return m_name; }
    void exec(const QString &sql) const;

private:
    QString m_name;
};
