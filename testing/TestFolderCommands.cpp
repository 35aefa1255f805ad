#include "TestFolderCommands.h"

#include "AppError.h"
#include "MoodleXmlFormat.h"
#include "QuestionBank.h"
#include "QuestionHtml.h"
#include "TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace TestFolderCommands {

namespace {

QStringList lines(const std::vector<FileRemark> &remarks)
{
    QStringList out;
    for (const FileRemark &remark : remarks)
        out << remark.toString();
    return out;
}

// An HTML question as the plain text its page shows.
BankQuestion asPlainText(const BankQuestion &question)
{
    BankQuestion plain = question;
    plain.html = false;
    plain.text = QuestionHtml::plainText(question.text);
    for (QString &option : plain.options)
        option = QuestionHtml::plainText(option);
    return plain;
}

// Why a question of a folder does not go into an Aiken bank as it is: Aiken
// holds no pictures, and a text that reads as an option or an ANSWER: line
// would come back as another question.
QStringList aikenProblems(const BankQuestion &question, const QString &folder)
{
    const QString page = QStringLiteral("%1/%2.htm").arg(folder).arg(question.line);
    bool pictures = !QuestionHtml::pictureSources(question.text).isEmpty();
    for (const QString &option : question.options)
        pictures = pictures || !QuestionHtml::pictureSources(option).isEmpty();
    if (pictures) {
        return {page + QStringLiteral(": вопрос с рисунками не записывается в формате Aiken; выгрузите тест в "
                                      "Moodle XML (имя файла на .xml)")};
    }
    const BankQuestion plain = question.html ? asPlainText(question) : question;
    const QuestionBank back =
        QuestionBank::parse(QuestionBank::toAiken({plain}), QuestionBank::Format::Aiken, QStringLiteral("bank"));
    if (!back.errors.empty() || back.questions.size() != 1 || !(back.questions.front() == plain)) {
        return {page + QStringLiteral(": вопрос не записывается в формате Aiken без искажений: "
                                      "его текст читается как вариант или строка ANSWER:")};
    }
    return {};
}

Outcome failed(Status status, const QStringList &errors, const QStringList &notes = {})
{
    Outcome outcome;
    outcome.status = status;
    outcome.errors = errors;
    outcome.notes = notes;
    return outcome;
}

} // namespace

Outcome importBank(const QString &bankPath, const QString &folder, bool replace, const QString &category)
{
    QuestionBank bank;
    try {
        bank = QuestionBank::read(bankPath, category);
    } catch (const AppError &error) {
        return failed(Status::CannotRead, {error.message()});
    }
    const QStringList notes = lines(bank.notes);
    if (!bank.errors.empty())
        return failed(Status::HasErrors, lines(bank.errors), notes);
    if (!replace && QFileInfo(folder).isDir() && TestFolder::holdsTest(folder)) {
        Outcome outcome = failed(Status::CannotWrite,
                                 {QStringLiteral("%1: в папке уже есть тест (файл ответов или страницы вопросов)")
                                      .arg(folder)},
                                 notes);
        outcome.refusedToReplace = true;
        return outcome;
    }
    Outcome outcome;
    outcome.notes = notes;
    try {
        outcome.notes << TestFolder::write(folder, bank.questions, replace, bank.pictures);
    } catch (const AppError &error) {
        return failed(Status::CannotWrite, {error.message()}, notes);
    }
    outcome.questionCount = int(bank.questions.size());
    outcome.pictureCount = int(bank.pictures.size());
    return outcome;
}

Outcome checkFolder(const QString &folder)
{
    std::vector<FileRemark> problems;
    try {
        problems = TestFolder::check(folder);
    } catch (const AppError &error) {
        return failed(Status::CannotRead, {error.message()});
    }
    return problems.empty() ? Outcome() : failed(Status::HasErrors, lines(problems));
}

Outcome exportFolder(const QString &folder, const QString &bankPath, bool replace)
{
    TestFolder::Reading reading;
    try {
        reading = TestFolder::read(folder);
    } catch (const AppError &error) {
        return failed(Status::CannotRead, {error.message()});
    }
    if (!reading.errors.empty())
        return failed(Status::HasErrors, lines(reading.errors));

    const bool moodle = QFileInfo(bankPath).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    std::vector<BankQuestion> questions = reading.questions;
    QStringList errors;
    if (!moodle) {
        for (BankQuestion &question : questions) {
            errors << aikenProblems(question, folder);
            if (question.html)
                question = asPlainText(question);
        }
    }
    if (!errors.isEmpty())
        return failed(Status::HasErrors, errors);

    if (!replace && QFileInfo::exists(bankPath)) {
        Outcome outcome = failed(Status::CannotWrite, {QStringLiteral("%1: файл уже есть").arg(bankPath)});
        outcome.refusedToReplace = true;
        return outcome;
    }
    QSaveFile file(bankPath);
    // Moodle files the questions under a category named after the test's folder.
    const QString category =
        QStringLiteral("$course$/") + QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    const QByteArray bytes = moodle ? MoodleXmlFormat::write(questions, reading.pictures, category)
                                    : QuestionBank::toAiken(questions).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failed(Status::CannotWrite, {QStringLiteral("%1: файл не записан: %2").arg(bankPath, file.errorString())});
    Outcome outcome;
    outcome.questionCount = int(questions.size());
    outcome.pictureCount = moodle ? int(reading.pictures.size()) : 0;
    return outcome;
}

} // namespace TestFolderCommands
