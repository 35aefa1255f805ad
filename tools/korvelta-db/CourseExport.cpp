/*
 * Turns the command-line arguments of the export and analysis commands into Options, then writes
 * either the course journal or the item analysis of its tests to one file inside the course
 * folder. The constructor opens the folder's database under its own named connection and a journal
 * cursor on it. The destructor and a failing constructor both release them through
 * closeConnection. write narrows that cursor with the journal's filter text; writeAnalysis instead
 * works from the connection name through TestAnswers and joins the sheets of every test it selects
 * into one file.
 */
#include "CourseExport.h"

#include "AppError.h"
#include "CourseDatabase.h"
#include "ExportFile.h"
#include "JournalExport.h"
#include "JournalFilterText.h"
#include "JournalRows.h"
#include "SheetFiles.h"
#include "TableCursor.h"
#include "TestAnswers.h"

#include <QDir>
#include <QSqlDatabase>

// Bare words are the file name and options start with "--"; each option takes the next argument as
// its value even if that starts with "--", and a repeated option keeps its last value. Only --fio
// is accepted for Export and only --test for Analysis. The file's extension is checked only after
// every argument is read.
std::optional<CourseExport::Options> CourseExport::parse(const QStringList &arguments, QString *error,
                                                         Command command)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            if (!options.file.isEmpty()) {
                *error = QStringLiteral("one file only: %1").arg(argument);
                return std::nullopt;
            }
            options.file = argument;
            continue;
        }
        const QStringList known{command == Command::Export ? QStringLiteral("--fio") : QStringLiteral("--test"),
                                QStringLiteral("--gruppa"), QStringLiteral("--from"), QStringLiteral("--to")};
        if (!known.contains(argument)) {
            *error = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(argument);
            return std::nullopt;
        }
        const QString value = arguments.at(++i);
        if (argument == QLatin1String("--fio")) {
            options.fio = value;
        } else if (argument == QLatin1String("--test")) {
            options.test = value;
        } else if (argument == QLatin1String("--gruppa")) {
            options.gruppa = value;
        } else {
            // Both --from and --to end here, so each needs a valid date before the ternary below
            // picks the field.
            const QDate date = parseDate(value);
            if (!date.isValid()) {
                *error = QStringLiteral("%1 %2 is not a date: write YYYY-MM-DD or DD.MM.YYYY").arg(argument, value);
                return std::nullopt;
            }
            (argument == QLatin1String("--from") ? options.from : options.to) = date;
        }
    }
    // Options without a file are rejected even when every option was valid.
    if (options.file.isEmpty()) {
        *error = QStringLiteral("no file named");
        return std::nullopt;
    }
    if (!ExportFile::formatOf(options.file)) {
        *error = QStringLiteral("%1: the file must end in .csv, .xlsx or .pdf").arg(options.file);
        return std::nullopt;
    }
    return options;
}

// The ISO form is tried first; text that fits neither pattern gives an invalid QDate, which parse
// reports as an error.
QDate CourseExport::parseDate(const QString &text)
{
    const QDate iso = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

CourseExport::CourseExport(const QString &folder)
    : m_connection(QStringLiteral("korvelta-db-export"))
    , m_folder(folder)
{
    // Everything opened here is undone on failure, so the connection name is not left registered
    // when the exception leaves the constructor.
    try {
        CourseDatabase::openFolder(m_connection, folder);
        m_journal.reset(JournalRows::newCursor(nullptr));
        m_journal->setConnectionName(m_connection);
        m_journal->open();
    } catch (...) {
        closeConnection();
        throw;
    }
}

CourseExport::~CourseExport()
{
    closeConnection();
}

// The cursor is reset before the connection is closed and removed, because it still runs on that
// connection; the reverse order would remove a database that a live query still uses.
void CourseExport::closeConnection()
{
    m_journal.reset();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

int CourseExport::writeAnalysis(const Options &options)
{
    // One filter for every test, so all the joined sheets cover the same group and date range.
    const TestAnswers::Filter filter{options.gruppa, options.from, options.to};
    QVector<ExportSheet> sheets;
    int questions = 0;
    for (const TestAnswers::Test &test : TestAnswers::tests(m_connection)) {
        // With --test, tests that TestAnswers::names does not match to the given folder are
        // skipped; without it every test is analysed.
        if (!options.test.isEmpty() && !TestAnswers::names(test, options.test))
            continue;
        const ItemAnalysis analysis = TestAnswers::analyse(m_connection, m_folder, test, filter);
        // The returned count is the sum of the questions of every analysed test.
        questions += int(analysis.questions().size());
        const QVector<ExportSheet> ofTest = analysis.sheets(test.name);
        // The first test's sheets are the base; each later test must give at least as many sheets,
        // because they are joined by index.
        if (sheets.isEmpty()) {
            sheets = ofTest;
            continue;
        }
        // One table of questions and one of tests, each test's rows after the one before.
        for (int s = 0; s < sheets.size(); ++s)
            sheets[s] = SheetFiles::joined(sheets.at(s), ofTest.at(s));
    }
    // An empty result means no test matched. InvalidOperation is the kind that main reports as a
    // usage error rather than a failed write.
    if (sheets.isEmpty())
        throw AppError(options.test.isEmpty() ? QStringLiteral("no lesson names a test")
                                              : QStringLiteral("no lesson names the test %1").arg(options.test),
                       ErrorKind::InvalidOperation);
    // A relative file name is resolved against the course folder, not the working directory.
    SheetFiles::write(QDir(m_folder).absoluteFilePath(options.file), QStringLiteral("Анализ вопросов"), sheets,
                      QStringLiteral("write the analysis to a .csv, .xlsx or .pdf file"));
    return questions;
}

int CourseExport::write(const Options &options)
{
    // The name and group work as the journal tab's text boxes do, and the dates are added to the
    // same filter; setFiltered then switches the cursor to the filtered rows that JournalExport
    // counts and writes.
    JournalFilterText::fromBoxes(options.fio, options.gruppa).withDates(options.from, options.to).applyTo(*m_journal);
    m_journal->setFiltered(true);
    return JournalExport::write(*m_journal, QDir(m_folder).absoluteFilePath(options.file));
}
