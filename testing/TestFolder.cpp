/*
 * Writes a list of bank questions out as a test folder of numbered pages, an answer key and
 * pictures, and reads such a folder back with remarks on what does not fit. write() builds the new
 * test in a hidden sibling folder guarded by TemporaryFolder. It puts that folder in place by
 * renames, carrying the old folder's other files into it. check() and read() both start from
 * Contents, which picks the key and page files from the folder listing and reads the key. read()
 * then parses each page in line order and gathers its pictures through readPictures, within the
 * bank's size limits.
 */
#include "TestFolder.h"

#include "AnswerKeyFile.h"
#include "AppError.h"
#include "CourseSchema.h"
#include "QuestionHtml.h"
#include "TestPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdio.h>
#include <unistd.h>


namespace {

// The test window opens "N.htm" with N in decimal; folders made on Windows may spell it in capitals.
std::optional<int> pageNumber(const QString &name)
{
    // No leading zero and at most nine digits, so "01.htm" is not a page and the number always
    // fits an int; "7.HTM" gives 7.
    static const QRegularExpression page(QStringLiteral(R"(^([1-9][0-9]{0,8})\.htm$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = page.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

bool isTestEntry(const QString &name)
{
    return name.compare(CourseSchema::AnswerKeyFile, Qt::CaseInsensitive) == 0 || pageNumber(name).has_value();
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries count too, so a folder holding only a dot-file is not empty.
    // Sorting by name fixes the order in which Contents meets different spellings.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QString systemError()
{
    // Reads errno, so it must be called right after the failing call, before anything else, such
    // as a putBack rename, can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool renamePath(const QString &from, const QString &to)
{
    // POSIX rename moves within one file system only, which is why the temporary folders are made
    // beside the target.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString pagePath(const QString &folder, int number)
{
    return folder + QLatin1Char('/') + QString::number(number) + QStringLiteral(".htm");
}

// NewOnly makes opening fail if the file exists, so nothing in the fresh folder is overwritten. A
// short write, or a failed flush, fsync or close, throws an AppError naming the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    const auto fail = [&path](const QString &reason) {
        return AppError(QStringLiteral("%1: файл не записан: %2").arg(path, reason));
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw fail(file.errorString());
    // On disk before the folder is renamed into place.
    if (::fsync(file.handle()) != 0)
        throw fail(systemError());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw fail(file.errorString());
}

// A name beside `target` that no file has, for a folder of this run.
QString siblingName(const QFileInfo &target, const QString &tag)
{
    // Tries hidden names in the target's parent until one is free: for target "/c/t", tag "new"
    // and pid 42 it tries "/c/.t.new-42-0", then "/c/.t.new-42-1".
    for (int attempt = 0;; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3-%4-%5")
                                 .arg(target.absolutePath(), target.fileName(), tag)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(attempt);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Removes a folder of this run when the write does not get as far as renaming it.
class TemporaryFolder final
{
public:
    explicit TemporaryFolder(const QString &path)
        : m_path(path)
    {
    }
    // Deletes the folder with all it holds unless keep() has cleared the path, so an exception in
    // write() leaves no half-built folder behind.
    ~TemporaryFolder()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const QString &path() const { return m_path; }
    // Called once the folder has been renamed into place; after that the destructor does nothing.
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// What check() and read() look at: the key as the test window reads it and the pages by number.
struct Contents
{
    QString folder;
    QString keyPath;
    AnswerKeyFile::ReadResult key;
    std::map<int, QString> pages;

    // Throws when the path is no folder, has no key file, or the key does not read. Among case
    // variants of the key name the exact spelling wins; without it, the last one in name order is
    // taken. A page number keeps its first spelling in name order unless the exact "N.htm" turns
    // up, which wins.
    explicit Contents(const QString &path)
        : folder(path)
    {
        if (!QFileInfo(folder).isDir())
            throw AppError(QStringLiteral("%1: папки нет").arg(folder));
        QString keyName;
        for (const QString &name : entries(folder)) {
            if (name.compare(CourseSchema::AnswerKeyFile, Qt::CaseInsensitive) == 0 && keyName != CourseSchema::AnswerKeyFile)
                keyName = name;
            else if (const auto number = pageNumber(name);
                     number && (!pages.count(*number) || name == QStringLiteral("%1.htm").arg(*number)))
                pages[*number] = folder + QLatin1Char('/') + name;
        }
        if (keyName.isEmpty())
            throw AppError(QStringLiteral("%1: в папке нет файла ответов %2").arg(folder, CourseSchema::AnswerKeyFile));
        keyPath = folder + QLatin1Char('/') + keyName;
        key = AnswerKeyFile::read(keyPath);
        if (key.error)
            throw AppError(QStringLiteral("%1: %2").arg(keyPath, *key.error));
    }

    quint8 answer(int line) const
    {
        // Lines count from 1; a line past the key's answers gives 0, which problems() treats as no
        // answer.
        return line <= int(key.answers.size()) ? key.answers.at(std::size_t(line - 1)) : 0;
    }

    std::optional<BankQuestion> page(int number) const
    {
        // pages.at throws for a number with no page, so callers pass only numbers known to be in
        // pages. A page that does not open gives nullopt.
        QFile file(pages.at(number));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return TestPage::read(file.readAll());
    }

    std::vector<FileRemark> problems() const
    {
        std::vector<FileRemark> found;
        const int n = key.lineCount;
        if (n == 0)
            found.push_back({keyPath, 0, QStringLiteral("в файле ответов нет ни одной строки")});
        if (n > CourseSchema::MaxQuestions) {
            found.push_back({keyPath, CourseSchema::MaxQuestions + 1,
                             QStringLiteral("в файле ответов %1 строк: в тесте может быть не больше %2 вопросов")
                                 .arg(n)
                                 .arg(CourseSchema::MaxQuestions)});
        }
        for (const int line : AnswerKeyFile::linesWithoutAnswer(key.answers))
            found.push_back({keyPath, line, QStringLiteral("строка без ответа: в ней нет ни одной из латинских букв A–E")});
        for (int number = 1; number <= n; ++number) {
            if (!pages.count(number)) {
                found.push_back({keyPath, number, QStringLiteral("нет страницы вопроса %1.htm").arg(number)});
                continue;
            }
            const auto question = answer(number) != 0 ? page(number) : std::nullopt;
            if (question && answer(number) > question->options.size()) {
                found.push_back({keyPath, number,
                                 QStringLiteral("ответ %1, а на странице %2.htm варианты только A–%3")
                                     .arg(QuestionBank::letter(answer(number)))
                                     .arg(number)
                                     .arg(QuestionBank::letter(int(question->options.size())))});
            }
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const FileRemark &a, const FileRemark &b) { return a.line < b.line; });
        for (const auto &[number, path] : pages) {
            if (number > n)
                found.push_back({path, 0, QStringLiteral("лишняя страница: в файле ответов %1 строк").arg(n)});
        }
        return found;
    }
};

// The pictures an HTML page shows, read from the folder: plain files of it
// only, never a link that leads elsewhere, within the bounds of a bank.
void readPictures(const QString &folder, const QString &page, const BankQuestion &question,
                  TestFolder::Reading &reading)
{
    QStringList sources = QuestionHtml::pictureSources(question.text);
    for (const QString &option : question.options)
        sources << QuestionHtml::pictureSources(option);
    // total starts from what earlier pages already added, so MaxPicturesSize bounds the whole
    // reading, not one page.
    qsizetype total = 0;
    for (const BankPicture &picture : reading.pictures)
        total += picture.bytes.size();
    for (const QString &name : std::as_const(sources)) {
        const bool known = std::any_of(reading.pictures.cbegin(), reading.pictures.cend(),
                                       [&name](const BankPicture &picture) { return picture.name == name; });
        // A name already read, for an earlier page or earlier in this one, is not read again.
        if (known)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        const auto problem = [&](const QString &text) { reading.errors.push_back({page, 0, text}); };
        const QString shown = QStringLiteral("рисунок «%1»").arg(name);
        // isPictureName rejects any name with a folder part, so only files directly in the folder
        // pass; symbolic links are refused even when they lead to a picture.
        if (!QuestionHtml::isPictureName(name) || info.isSymLink() || (info.exists() && !info.isFile())) {
            problem(shown + QStringLiteral(" — не обычный файл папки теста"));
            continue;
        }
        if (!info.exists()) {
            problem(shown + QStringLiteral(": такого файла нет в папке теста"));
            continue;
        }
        if (info.size() > QuestionBank::MaxPictureSize || total + info.size() > QuestionBank::MaxPicturesSize) {
            problem(shown
                    + QStringLiteral(": рисунки теста больше, чем переносит банк вопросов (один до %1 МБ, все до %2 МБ)")
                          .arg(QuestionBank::MaxPictureSize / (1024 * 1024))
                          .arg(QuestionBank::MaxPicturesSize / (1024 * 1024)));
            continue;
        }
        QFile file(path);
        // Reading one byte past the limit catches a file that grew after its size was checked.
        const QByteArray bytes =
            file.open(QIODevice::ReadOnly) ? file.read(QuestionBank::MaxPictureSize + 1) : QByteArray();
        if (file.error() != QFileDevice::NoError || bytes.size() > QuestionBank::MaxPictureSize) {
            problem(shown + QStringLiteral(" не читается: ") + file.errorString());
            continue;
        }
        total += bytes.size();
        reading.pictures.push_back({name, bytes});
    }
}

} // namespace

bool TestFolder::holdsTest(const QString &folder)
{
    // A missing folder lists nothing and so holds no test.
    const QStringList names = entries(folder);
    return std::any_of(names.cbegin(), names.cend(), isTestEntry);
}

QStringList TestFolder::write(const QString &folder, const std::vector<BankQuestion> &questions, bool replace,
                              const std::vector<BankPicture> &pictures)
{
    // The names come from another system's bank: a name that is not plain could reach outside the folder.
    const auto picture = [&pictures](const QString &name) {
        return std::any_of(pictures.cbegin(), pictures.cend(), [&name](const BankPicture &p) {
            return p.name.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    // Each picture name must be plain and unique ignoring case, the same comparison picture() uses
    // on the old folder's files.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QString &name = pictures[i].name;
        if (!QuestionHtml::isPictureName(name))
            throw AppError(QStringLiteral("«%1»: имя рисунка не годится для папки теста").arg(name));
        for (std::size_t j = 0; j < i; ++j) {
            if (pictures[j].name.compare(name, Qt::CaseInsensitive) == 0)
                throw AppError(QStringLiteral("«%1»: два рисунка с одним именем").arg(name));
        }
    }
    // An absolute, cleaned path gives siblingName a real parent folder and a real file name to
    // work with.
    const QFileInfo target(QDir::cleanPath(QDir(folder).absolutePath()));
    const QString targetPath = target.absoluteFilePath();
    const bool exists = target.exists();
    if (exists && !target.isDir())
        throw AppError(QStringLiteral("%1: это файл, а не папка").arg(targetPath));
    // An existing test may be replaced only with replace set. A non-empty folder with no test is
    // refused, and an empty one goes the replacing way below with nothing to carry.
    if (exists && holdsTest(targetPath)) {
        if (!replace)
            throw AppError(QStringLiteral("%1: в папке уже есть тест").arg(targetPath));
    } else if (exists && !entries(targetPath).isEmpty()) {
        // Not a test folder (the course folder, a folder of lessons): its files are not ours to move.
        throw AppError(QStringLiteral("%1: папка не пуста, а теста в ней нет; выберите новую папку").arg(targetPath));
    }
    // Only the parent is made here; the target itself appears by a rename at the end.
    if (!QDir().mkpath(target.absolutePath()))
        throw AppError(QStringLiteral("%1: папка не создаётся").arg(target.absolutePath()));

    // The new test is built in full in a hidden sibling; if anything below throws, TemporaryFolder
    // removes it.
    TemporaryFolder fresh(siblingName(target, QStringLiteral("new")));
    if (!QDir().mkdir(fresh.path()))
        throw AppError(QStringLiteral("%1: папка не создаётся: %2").arg(fresh.path(), systemError()));
    QByteArray key;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const int number = int(i) + 1;
        writeFile(pagePath(fresh.path(), number), TestPage::write(number, questions[i]));
        // One answer letter per line, each line ending in CRLF; line n answers page n.
        key += QuestionBank::letter(questions[i].right).toLatin1();
        key += "\r\n";
    }
    writeFile(fresh.path() + QLatin1Char('/') + CourseSchema::AnswerKeyFile, key);
    for (const BankPicture &each : pictures)
        writeFile(fresh.path() + QLatin1Char('/') + each.name, each.bytes);

    // No folder yet: one rename puts the new one in place, and there is nothing to carry or
    // report.
    if (!exists) {
        if (!renamePath(fresh.path(), targetPath))
            throw AppError(QStringLiteral("%1: папка не записана: %2").arg(targetPath, systemError()));
        fresh.keep();
        return {};
    }

    // The old test's other files (pictures of its pages, notes) move into the new
    // folder, so the one rename below puts the whole folder in place; its pages and key do not.
    std::vector<QString> carried;
    QStringList remarks;
    // Moves the carried files back into the target, ignoring failures. It must run before each
    // throw, because the TemporaryFolder destructor then deletes fresh with everything still in
    // it.
    const auto putBack = [&] {
        for (const QString &name : carried)
            renamePath(fresh.path() + QLatin1Char('/') + name, targetPath + QLatin1Char('/') + name);
    };
    // The old pages and key, even pages past the new count, stay behind and go with the old
    // folder.
    for (const QString &name : entries(targetPath)) {
        if (isTestEntry(name))
            continue;
        // A file named like a new picture, in any case, is not carried: the new picture takes its
        // place, and a remark says so.
        if (picture(name)) {
            remarks << QStringLiteral("%1/%2: прежний файл заменён рисунком нового теста").arg(targetPath, name);
            continue;
        }
        if (!renamePath(targetPath + QLatin1Char('/') + name, fresh.path() + QLatin1Char('/') + name)) {
            const QString reason = systemError();
            putBack();
            throw AppError(QStringLiteral("%1/%2: файл не переносится в новую папку: %3").arg(targetPath, name, reason));
        }
        carried.push_back(name);
    }
    // The old folder is renamed aside, not deleted, so it can be restored if the new one cannot be
    // put in place.
    const QString old = siblingName(target, QStringLiteral("old"));
    if (!renamePath(targetPath, old)) {
        const QString reason = systemError();
        putBack();
        throw AppError(QStringLiteral("%1: папка не заменяется: %2").arg(targetPath, reason));
    }
    if (!renamePath(fresh.path(), targetPath)) {
        const QString reason = systemError();
        // The old folder comes back first, so that putBack has a target to move the carried files
        // into.
        renamePath(old, targetPath);
        putBack();
        throw AppError(QStringLiteral("%1: папка не заменяется: %2").arg(targetPath, reason));
    }
    fresh.keep();
    // The new test is already in place; failing to delete the old copy is only a remark.
    if (!QDir(old).removeRecursively())
        remarks << QStringLiteral("%1: прежний тест не удалён, удалите папку вручную").arg(old);
    return remarks;
}

std::vector<FileRemark> TestFolder::check(const QString &folder)
{
    // Throws for a folder with no readable key; otherwise it lists remarks without reading
    // pictures.
    return Contents(folder).problems();
}

TestFolder::Reading TestFolder::read(const QString &folder)
{
    // Questions come in page order up to the key's last line; since the map is sorted, the first
    // page past that line ends the loop. Remarks and unreadable pages go to errors while reading
    // goes on, so a result may hold both.
    const Contents contents(folder);
    Reading reading;
    reading.errors = contents.problems();
    for (const auto &[number, path] : contents.pages) {
        if (number > contents.key.lineCount)
            break;
        auto question = contents.page(number);
        if (!question) {
            reading.errors.push_back({path, 0, QStringLiteral("страница другого вида: выгружаются только страницы, "
                                                              "записанные при импорте вопросов")});
            continue;
        }
        // The right answer comes from the key, not the page, and is 0 when the line has none.
        question->right = contents.answer(number);
        question->line = number;
        // Pictures are read only when the question's html is set.
        if (question->html)
            readPictures(folder, path, *question, reading);
        reading.questions.push_back(*question);
    }
    return reading;
}
