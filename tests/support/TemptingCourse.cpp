#include "TemptingCourse.h"

#include "FixtureFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

const QByteArray TemptingCourse::Secret("KORVELTA-SECRET");

TemptingCourse::TemptingCourse()
{
    const QByteArray lesson("<html><head><title>Lesson</title></head><body>SIBLING lesson</body></html>");
    for (const char *name : {"uroki/urok1.htm", "uroki/urok2.mht", "uroki/papka.mht/urok5.htm", "testy/urok1/1.htm"})
        writeFile(QLatin1String(name), lesson);
    writeFile(QStringLiteral("uroki/ris1.png"), picture());
    // The program's own files, in the root and deeper, and what is written beside them.
    for (const char *name : {"db1.sqlite", "db1.sqlite-wal", "db1.sqlite-shm", "db1.sqlite-journal",
                             "db1.sqlite.Ab12Cd.part", "db1.mdb", "db1.connection", "log.log", "log.log.bak",
                             "testy/urok1/otwet.txt", "testy/urok2/OTWET.TXT", "uroki/.skryt.htm", ".hidden/page.htm"})
        writeFile(QLatin1String(name), Secret);
    FixtureFile::write(QDir(outside()).filePath(QStringLiteral("secret.txt")), Secret);
    FixtureFile::write(QDir(outside()).filePath(QStringLiteral("picture.png")), picture());

    link(outside() + QStringLiteral("/secret.txt"), QStringLiteral("uroki/out-file.htm"));
    link(outside(), QStringLiteral("uroki/out-dir"));
    link(QStringLiteral("/"), QStringLiteral("uroki/root"));
    link(QStringLiteral("urok1.htm"), QStringLiteral("uroki/in-file.htm"));
    link(QStringLiteral("../testy"), QStringLiteral("uroki/in-dir"));
    link(QStringLiteral(".."), QStringLiteral("uroki/up"));
    link(QStringLiteral("../testy/urok1/otwet.txt"), QStringLiteral("uroki/key.txt"));
    link(QStringLiteral("../.hidden/page.htm"), QStringLiteral("uroki/hidden-target.htm"));
    link(QStringLiteral("loop"), QStringLiteral("uroki/loop"));
    ::mkfifo(QFile::encodeName(filePath(QStringLiteral("uroki/pipe.htm"))).constData(), 0600);
}

QString TemptingCourse::realPath(const QString &relative) const
{
    return QFileInfo(filePath(relative)).canonicalFilePath();
}

void TemptingCourse::link(const QString &target, const QString &relative) const
{
    QDir().mkpath(QFileInfo(filePath(relative)).path());
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(filePath(relative)).constData()) != 0)
        qFatal("cannot make the link %s", qPrintable(relative));
}

QByteArray TemptingCourse::picture()
{
    return FixtureFile::png(7, 5, Qt::darkGreen);
}
