// korvelta-db upload [--force] [--learners ROLE]: run in a course folder that
// holds db1.sqlite and db1.connection; copies the course's tables to that
// server and installs its grading there; with ROLE, the learners' role.
// korvelta-db learner-folder DEST --learners ROLE: run in a course folder on a
// server; writes the copy of it that the learners' machines run.
// korvelta-db analysis FILE.csv|FILE.xlsx|FILE.pdf [--test FOLDER] [--gruppa GROUP]
// [--from DATE] [--to DATE]: run in a course folder; writes the item analysis
// of its tests (one row per question).
// korvelta-db export FILE.csv|FILE.xlsx|FILE.pdf [--fio NAME] [--gruppa GROUP]
// [--from DATE] [--to DATE]: run in a course folder; writes its journal rows.
// Exit codes: 0 done, 1 usage, 2 a database cannot be opened,
// 3 refused (the server's journal has rows), 4 the copy or the export failed
// (nothing changed).
#include "AppError.h"
#include "Course.h"
#include "CourseExport.h"
#include "CourseUpload.h"
#include "LearnerFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// Copied is the success code for every command, not only upload.
enum ExitCode { Copied = 0, Usage = 1, CannotOpen = 2, Refused = 3, CopyFailed = 4 };

// Each call writes one line; qPrintable converts the text in the local 8-bit encoding.
void print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

const char UsageText[] =
    "usage: korvelta-db upload [--force] [--learners ROLE]\n"
    "       korvelta-db learner-folder DEST --learners ROLE\n"
    "       korvelta-db export FILE.csv|FILE.xlsx|FILE.pdf [--fio NAME] [--gruppa GROUP] [--from DATE] [--to DATE]\n"
    "       korvelta-db analysis FILE.csv|FILE.xlsx|FILE.pdf [--test FOLDER] [--gruppa GROUP] [--from DATE] [--to DATE]\n"
    "Run in a course folder.\n"
    "upload: the folder holds db1.sqlite and db1.connection (a libpq connection string naming the\n"
    "teacher's role). Creates the course tables on that server where missing, copies the file's rows\n"
    "into them and files there the answer key of every test the lessons name, which the server then\n"
    "grades with; a server journal that already has rows is replaced only with --force. With\n"
    "--learners ROLE (an existing login role) the teacher's role owns the course's tables and ROLE may\n"
    "read the lessons, record visits and have tests graded, and nothing else.\n"
    "learner-folder: writes into DEST (new or empty) the course folder for the learners' machines:\n"
    "no answer keys, no local database, and a db1.connection naming ROLE without a password.\n"
    "export: writes the journal rows of the course's database (db1.sqlite, or the server named in\n"
    "db1.connection) to a CSV, Excel or PDF file; --fio and --gruppa keep the rows of that name and\n"
    "group, as the journal's filter does; --from and --to keep the dates between them, both included\n"
    "(YYYY-MM-DD or DD.MM.YYYY).\n"
    "analysis: writes, for the test FOLDER (as the lessons name it) or for every test, one row per\n"
    "question: test folder, question, times drawn, times right, facility, discrimination, key, how\n"
    "often each option and no answer was chosen, and why it needs a look; then the tests' attempts,\n"
    "mean, spread and reliability (KR-20). --gruppa, --from and --to select the journal rows.";

// Three stages, three codes: bad arguments give Usage with the reason and the usage text, an
// unopenable database gives CannotOpen, and a failed write gives CopyFailed. The exception is "no
// test named", which is a usage error.
int exportTables(const QStringList &args, CourseExport::Command command)
{
    const bool analysis = command == CourseExport::Command::Analysis;
    QString error;
    const std::optional<CourseExport::Options> options = CourseExport::parse(args, &error, command);
    if (!options) {
        print(stderr, QStringLiteral("korvelta-db %1: %2\n%3")
                          .arg(analysis ? QStringLiteral("analysis") : QStringLiteral("export"), error,
                               QString::fromUtf8(UsageText)));
        return Usage;
    }
    // Held in a pointer so a failure in the constructor is caught apart from a failure while
    // writing.
    std::unique_ptr<CourseExport> course;
    try {
        course = std::make_unique<CourseExport>(Course::currentFolder());
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("korvelta-db: cannot open: %1").arg(error.message()));
        return CannotOpen;
    }
    try {
        if (analysis) {
            const int questions = course->writeAnalysis(*options);
            print(stdout, QStringLiteral("Wrote the analysis of %1 questions to %2.").arg(questions).arg(options->file));
        } else {
            const int rows = course->write(*options);
            print(stdout, QStringLiteral("Exported %1 journal rows to %2.").arg(rows).arg(options->file));
        }
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("korvelta-db: the %1 failed, nothing was written: %2")
                          .arg(analysis ? QStringLiteral("analysis") : QStringLiteral("export"), error.message()));
        return error.kind() == ErrorKind::InvalidOperation ? Usage : CopyFailed;
    }
    return Copied;
}

int usage()
{
    print(stderr, QString::fromUtf8(UsageText));
    return Usage;
}

// Skipped files are reported on stderr but do not change the exit code. FileCreate errors mean the
// copy failed; every other kind means the course could not be read.
int writeLearnerFolder(const QString &destination, const QString &learners)
{
    try {
        const LearnerFolder::Outcome outcome = LearnerFolder::write(Course::currentFolder(), destination, learners);
        for (const QString &line : outcome.skipped)
            print(stderr, QStringLiteral("korvelta-db: %1").arg(line));
        print(stdout, QStringLiteral("Wrote %1 files of the course into %2, with no answer key and a db1.connection "
                                     "for the role %3 without a password.")
                          .arg(outcome.files).arg(destination, learners));
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("korvelta-db: %1").arg(error.message()));
        return error.kind() == ErrorKind::FileCreate ? CopyFailed : CannotOpen;
    }
    return Copied;
}

} // namespace

int main(int argc, char *argv[])
{
    // Export and analysis are dispatched before --learners is looked at, so their arguments go
    // straight to CourseExport::parse.
    if (argc > 1 && (qstrcmp(argv[1], "export") == 0 || qstrcmp(argv[1], "analysis") == 0)) {
        // The PDF report needs fonts, which come with a GUI application; it
        // never shows a window, so it runs the same with no display at all.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        // mid(2) drops the program name and the command word.
        return exportTables(QCoreApplication::arguments().mid(2), qstrcmp(argv[1], "analysis") == 0
                                                                      ? CourseExport::Command::Analysis
                                                                      : CourseExport::Command::Export);
    }

    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString learners;
    // Only a --learners after the command word is taken. The flag and its value are removed
    // together, or just the flag when it is last, which leaves learners empty and gives the usage
    // text.
    const qsizetype learnersAt = args.indexOf(QStringLiteral("--learners"));
    if (learnersAt > 0) {
        learners = args.value(learnersAt + 1);
        args.remove(learnersAt, std::min<qsizetype>(2, args.size() - learnersAt));
        // A value starting with '-', as in "--learners --force", is taken for a missing role.
        if (learners.isEmpty() || learners.startsWith(QLatin1Char('-'))) {
            print(stderr, QString::fromUtf8(UsageText));
            return Usage;
        }
    }
    // learner-folder needs exactly the command and DEST once --learners is removed, and needs a
    // role.
    if (args.value(0) == QLatin1String("learner-folder"))
        return args.size() == 2 && !learners.isEmpty() ? writeLearnerFolder(args.at(1), learners) : usage();
    const bool force = args.contains(QStringLiteral("--force"));
    // --force may stand anywhere after the command word. For example, "upload --learners pupils
    // --force" becomes ["upload", "--force"] with learners "pupils": two arguments with force, so
    // it passes.
    if (args.value(0) != QLatin1String("upload") || args.size() != (force ? 2 : 1))
        return usage();

    std::unique_ptr<CourseUpload> upload;
    try {
        upload = std::make_unique<CourseUpload>(Course::currentFolder());
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("korvelta-db: cannot open: %1").arg(error.message()));
        return CannotOpen;
    }
    try {
        // A refusal exits with 3 before any counts are printed, since nothing was copied.
        if (upload->run(force, learners) == CourseUpload::Outcome::RefusedJournalHasRows) {
            print(stderr, QStringLiteral("korvelta-db: the server's journal already holds %1 rows; nothing was changed.\n"
                                         "Run \"korvelta-db upload --force\" to replace the server's tables with db1.sqlite.")
                              .arg(upload->serverJournalRows()));
            return Refused;
        }
    } catch (const AppError &error) {
        print(stderr, QStringLiteral("korvelta-db: the copy failed, the server is unchanged: %1").arg(error.message()));
        return CopyFailed;
    }
    const CourseUpload::Counts counts = upload->copied();
    print(stdout, QStringLiteral("Copied db1.sqlite to the server: %1 lessons, %2 journal rows, %3 passwords, "
                                 "%4 test keys, %5 answers of tests.")
                      .arg(counts.lessons).arg(counts.journal).arg(counts.passwords).arg(counts.keys).arg(counts.answers));
    // Notes go to stderr after the success line; a key that could not be filed still leaves the
    // exit code 0.
    for (const QString &note : upload->notes())
        print(stderr, QStringLiteral("korvelta-db: %1").arg(note));
    // Without a learners' role, the teacher's role in db1.connection is the one the learners'
    // machines would use, so the message names it and suggests the command that gives them a role
    // of their own.
    if (learners.isEmpty()) {
        print(stdout, QStringLiteral("The learners' machines connect as %1, the role in db1.connection, and so hold "
                                     "the teacher's rights: every right on every table of the course. Give them a "
                                     "role of their own with \"korvelta-db upload --learners ROLE\".")
                          .arg(upload->teacherRole()));
    } else {
        print(stdout, QStringLiteral("%1 owns the course's tables. %2 may read the lessons, record visits and have "
                                     "tests graded, and nothing else; make the learners' folder with "
                                     "\"korvelta-db learner-folder DEST --learners %2\".")
                          .arg(upload->teacherRole(), learners));
    }
    return Copied;
}
