#include "Unit2.h"

#include "AppError.h"
#include "Course.h"
#include "CourseDatabase.h"
#include "CourseSchema.h"
#include "CourseServer.h"
#include "JournalRows.h"
#include "Messages.h"
#include "TableCursor.h"

#include <QSqlDatabase>

TDataModule2 *DataModule2 = nullptr;

namespace {
int connectionSerial = 0;
}

TDataModule2::TDataModule2(const Course &course, QObject *parent)
    : QObject(parent)
    , Turok(new TableCursor(QStringLiteral("Turok"), CourseSchema::LessonTable, CourseDatabase::lessonColumns(),
                            this))
    , Tjurnal(JournalRows::newCursor(this))
    , Tpas(new TableCursor(QStringLiteral("Tpas"), CourseSchema::PasswordTable,
                           CourseDatabase::passwordColumns(), this))
    , m_connectionName(QStringLiteral("korvelta-%1").arg(++connectionSerial))
{
    // Without its engine the program cannot run at all: this error leaves the module.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw AppError(QStringLiteral("The SQLite database driver is not available"), ErrorKind::EngineMissing);

    // Loading: the connection, then each table; every failure gets its own box.
    m_readsAll = course.openDatabase(
        m_connectionName, {Turok, Tjurnal, Tpas}, [](const std::function<void()> &step) { Messages::guarded(step); },
        [](const QString &notice) { Messages::showInfo(notice); });
    if (course.isOnServer()) {
        // A file that cannot be read was reported as the connection's failure.
        QString connectionString;
        try {
            connectionString = course.connectionString();
        } catch (const AppError &) {
        }
        m_server = std::make_unique<CourseServer>(m_connectionName, connectionString, QList<TableCursor *>{Turok, Tjurnal, Tpas});
    }

    Messages::guarded([this] { DataModuleCreate(); });
}

TDataModule2::~TDataModule2()
{
    m_server.reset();
    // The windows may already be going: closing the tables at exit tells no view.
    for (TableCursor *table : {Turok, Tjurnal, Tpas})
        table->blockSignals(true);
    DataModuleDestroy();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDataModule2::DataModuleCreate()
{
    // No effect on a table already open; a table that could not be opened is
    // reported once more, as the module's creation step.
    Turok->open();
    if (!m_readsAll)
        return;
    Tjurnal->open();
    Tpas->open();
}

void TDataModule2::DataModuleDestroy()
{
    Turok->close();
    Tjurnal->close();
    Tpas->close();
}
