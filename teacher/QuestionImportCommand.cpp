/*
 * Imports a question bank file into a new test folder inside the course and attaches that test to
 * the lesson current in the lessons cursor. The teacher picks a file and then a folder. The folder
 * must lie within the course folder and be empty; either refusal ends the run with a message and
 * writes nothing. Only after the import reports Done is the lesson row edited, so a failed import
 * leaves the lesson as it was.
 */
#include "QuestionImportCommand.h"

#include "CourseFileReference.h"
#include "CourseSchema.h"
#include "Messages.h"
#include "TableCursor.h"
#include "TestFolder.h"
#include "TestFolderCommands.h"

#include <QDir>

namespace QuestionImportCommand {

namespace {

// Pairs of a description and ';'-separated patterns, all split by '|'.
const QString BankFilter = QStringLiteral("Вопросы Aiken, GIFT и Moodle XML|*.txt;*.gift;*.xml|Все файлы|*.*");

// A bank with errors gets a message naming the file and its error count. Any status other than
// HasErrors or CannotRead is reported as a test that could not be written to the folder.
QString failureMessage(const TestFolderCommands::Outcome &outcome, const QString &bank, const QString &folder)
{
    using TestFolderCommands::Status;
    switch (outcome.status) {
    case Status::HasErrors:
        return QStringLiteral("Вопросы не импортированы: в файле %1 ошибок: %2. Ничего не записано; исправьте "
                              "файл и повторите импорт.")
            .arg(QDir::toNativeSeparators(bank))
            .arg(outcome.errors.size());
    case Status::CannotRead:
        return QStringLiteral("Файл вопросов не прочитан.");
    default:
        return QStringLiteral("Тест не записан; папка %1 осталась как была.").arg(QDir::toNativeSeparators(folder));
    }
}

} // namespace

void run(QWidget *editor, const QString &appDir, TableCursor &lessons)
{
    const QString bank =
        Messages::chooseFile(editor, QStringLiteral("Файл вопросов (Aiken, GIFT или Moodle XML)"), BankFilter, appDir);
    // An empty result ends the run without a message.
    if (bank.isEmpty())
        return;
    const QString folder =
        Messages::chooseFolder(editor, QStringLiteral("Новая папка теста в папке курса"), appDir);
    if (folder.isEmpty())
        return;
    // The lesson row stores the key relative to the course folder, so the test must lie inside it.
    const auto reference = CourseFileReference::inside(appDir, folder);
    if (!reference) {
        Messages::showInfo(editor, QStringLiteral("Тест записывается в отдельную папку внутри папки курса %1, а "
                                                  "папка %2 не такая. Выберите или создайте новую папку в папке курса.")
                                       .arg(QDir::toNativeSeparators(appDir), QDir::toNativeSeparators(folder)));
        return;
    }
    // A new folder only: the test must not mix with files already there, nor replace a test.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        Messages::showInfo(editor, QStringLiteral("Папка %1 не пуста. Для теста нужна новая папка: создайте её "
                                                  "в окне выбора папки кнопкой «Создать папку».")
                                       .arg(QDir::toNativeSeparators(folder)));
        return;
    }

    // The lesson is touched only when this returns Done.
    const TestFolderCommands::Outcome outcome = TestFolderCommands::importBank(bank, folder, false);
    if (outcome.status != TestFolderCommands::Status::Done) {
        // Errors and notes from the import go into one report, errors first.
        Messages::showReport(editor, true, failureMessage(outcome, bank, folder), outcome.errors + outcome.notes);
        return;
    }
    lessons.edit();
    lessons.setValue(CourseSchema::Lesson::Test, *reference + QLatin1Char('\\') + CourseSchema::AnswerKeyFile);
    lessons.post();
    // The title is read after post, so the message names the lesson the test was attached to.
    Messages::showReport(editor, false,
                         QStringLiteral("Импортировано вопросов: %1. Тест в папке %2 присоединён к уроку «%3».")
                             .arg(outcome.questionCount)
                             .arg(*reference, lessons.value(CourseSchema::Lesson::Title).toString()),
                         outcome.notes);
}

} // namespace QuestionImportCommand
