// korvelta-tests import BANK FOLDER [--force] [--category PATH]: a test folder
// from an Aiken, GIFT or Moodle XML bank.
// korvelta-tests check FOLDER: the answer key and the question pages checked against each other.
// korvelta-tests export FOLDER BANK [--force]: a Moodle XML bank (BANK ending
// in .xml) or an Aiken bank from a folder that an import wrote.
// Exit codes: 0 done, 1 usage, 2 the input cannot be read, 3 the input has errors
// (nothing written), 4 the output cannot be written.
#include "CourseSchema.h"
#include "TestFolder.h"
#include "TestFolderCommands.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

using TestFolderCommands::Outcome;
using TestFolderCommands::Status;

const char Usage[] =
    "usage: korvelta-tests import BANK FOLDER [--force] [--category PATH]\n"
    "       korvelta-tests check FOLDER\n"
    "       korvelta-tests export FOLDER BANK [--force]\n"
    "\n"
    "import  writes the question pages FOLDER/1.htm ... n.htm and the answer key from a\n"
    "        question bank in Aiken, GIFT (UTF-8 or windows-1251) or Moodle XML, with the\n"
    "        pictures of Moodle XML questions beside the pages; questions the test cannot\n"
    "        hold are left out with a note, and with any error in the bank nothing is\n"
    "        written.\n"
    "        --category keeps the questions under that category of a GIFT or Moodle\n"
    "        XML bank (\"Electricity/Ohm\" or \"$course$/top/Electricity/Ohm\").\n"
    "        FOLDER is new or empty; one that already holds a test is replaced only\n"
    "        with --force.\n"
    "check   checks the answer key of FOLDER against its question pages.\n"
    "export  writes a bank from a folder whose pages an import wrote: Moodle XML with\n"
    "        the pictures when BANK ends in .xml, Aiken otherwise; an existing BANK is\n"
    "        replaced only with --force.\n"
    "Exit codes: 0 done, 1 usage, 2 the input cannot be read, 3 the input has errors\n"
    "(nothing written), 4 the output cannot be written.\n";

// Takes "--category PATH" or "--category=PATH" out of the arguments; false when it is given without a path or twice.
bool takeCategory(QStringList &args, QString &category)
{
    const QString option = QStringLiteral("--category");
    int found = 0;
    for (qsizetype i = 0; i < args.size();) {
        if (args.at(i) == option && i + 1 < args.size() && !args.at(i + 1).isEmpty()) {
            category = args.at(i + 1);
            args.remove(i, 2);
            ++found;
        } else if (args.at(i).startsWith(option + QLatin1Char('=')) && args.at(i).size() > option.size() + 1) {
            category = args.at(i).mid(option.size() + 1);
            args.remove(i);
            ++found;
        } else if (args.at(i) == option || args.at(i) == option + QLatin1Char('=')) {
            return false;
        } else {
            ++i;
        }
    }
    return found <= 1;
}

void print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

QString pictures(const Outcome &outcome)
{
    return outcome.pictureCount > 0 ? QStringLiteral(", рисунков: %1").arg(outcome.pictureCount) : QString();
}

int usage()
{
    std::fputs(Usage, stderr);
    return int(Status::Usage);
}

int finish(const Outcome &outcome, const QString &done, const QString &forceHint)
{
    for (const QString &line : outcome.errors)
        print(stderr, line);
    for (const QString &line : outcome.notes)
        print(stderr, line);
    switch (outcome.status) {
    case Status::Done:
        if (!done.isEmpty())
            print(stdout, done);
        break;
    case Status::HasErrors:
        print(stderr, QStringLiteral("korvelta-tests: ошибок: %1; ничего не записано.").arg(outcome.errors.size()));
        break;
    case Status::CannotWrite:
        if (outcome.refusedToReplace)
            print(stderr, forceHint);
        break;
    case Status::Usage:
    case Status::CannotRead:
        break;
    }
    return int(outcome.status);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")}) {
        std::fputs(Usage, stdout);
        return int(Status::Done);
    }
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    QString category;
    const bool categoryRead = takeCategory(args, category);
    const QString command = args.value(0);
    const bool usable = categoryRead && std::none_of(args.cbegin(), args.cend(), [](const QString &arg) {
        return arg.startsWith(QLatin1Char('-'));
    });
    if (usable && command == QLatin1String("import") && args.size() == 3) {
        const Outcome outcome = TestFolderCommands::importBank(args.at(1), args.at(2), force, category);
        const QString categoryOption =
            category.isEmpty() ? QString() : QStringLiteral(" --category \"%1\"").arg(category);
        return finish(outcome,
                      QStringLiteral("%1: записано вопросов: %2 (страницы 1.htm … %2.htm и %3)%4.")
                          .arg(args.at(2))
                          .arg(outcome.questionCount)
                          .arg(CourseSchema::AnswerKeyFile, pictures(outcome)),
                      QStringLiteral("korvelta-tests: ничего не записано. Чтобы заменить тест, запустите "
                                     "\"korvelta-tests import %1 %2%3 --force\".")
                          .arg(args.at(1), args.at(2), categoryOption));
    }
    if (!category.isEmpty())
        return usage();
    if (usable && command == QLatin1String("check") && args.size() == 2 && !force) {
        return finish(TestFolderCommands::checkFolder(args.at(1)),
                      QStringLiteral("%1: файл ответов и страницы вопросов согласованы.").arg(args.at(1)), QString());
    }
    if (usable && command == QLatin1String("export") && args.size() == 3) {
        const Outcome outcome = TestFolderCommands::exportFolder(args.at(1), args.at(2), force);
        return finish(outcome,
                      QStringLiteral("%1: записано вопросов: %2%3.")
                          .arg(args.at(2))
                          .arg(outcome.questionCount)
                          .arg(pictures(outcome)),
                      QStringLiteral("korvelta-tests: ничего не записано. Чтобы заменить файл, запустите "
                                     "\"korvelta-tests export %1 %2 --force\".")
                          .arg(args.at(1), args.at(2)));
    }
    return usage();
}
