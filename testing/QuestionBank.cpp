/*
 * Turns a bank file into a QuestionBank. read opens the file and sends it to the streaming Moodle
 * XML reader when its first 1024 bytes look like XML; otherwise it reads the whole file, decodes
 * it and picks Aiken or GIFT. Both paths build a BankCategories from the requested category and
 * let the format parser fill questions, pictures, errors and notes. They then call finish, which
 * adds the category remarks, the question limit and the empty-bank error, and sorts the remarks by
 * line.
 */
#include "QuestionBank.h"

#include "AikenFormat.h"
#include "AppError.h"
#include "BankCategories.h"
#include "CourseSchema.h"
#include "GiftFormat.h"
#include "MoodleXmlFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>

namespace {

// The UTF-8 byte-order mark is stripped before decoding and before the XML check, so a leading
// mark neither hides "<?xml" nor ends up in the text.
const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

// A control character (NUL, ^A …) is no part of a text a teacher types: the file
// is damaged or not text at all, and the test window could not show it.
void refuseControlCharacters(const QStringList &lines, const QString &fileName, std::vector<FileRemark> &errors)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Whitespace controls such as tab pass. Only the first control character of a line is
        // reported, giving at most one error per line with a 1-based line number; NUL shows as
        // "U+0000".
        const auto control = std::find_if(line.cbegin(), line.cend(), [](QChar c) {
            return c.category() == QChar::Other_Control && !c.isSpace();
        });
        if (control != line.cend()) {
            errors.push_back({fileName, i + 1,
                              QStringLiteral("управляющий символ U+%1 в строке: файл повреждён или это не текст")
                                  .arg(QString::number(control->unicode(), 16).toUpper().rightJustified(4, u'0'))});
        }
    }
}

} // namespace

std::optional<QString> QuestionBank::cannotHold(qsizetype optionCount)
{
    // Too many is checked first; 6 gives the five-button message, 1 the two-to-five message, and 2
    // to 5 give nullopt.
    if (optionCount > MaxOptions)
        return QStringLiteral("%1 вариантов ответа, а в окне теста пять кнопок ответа, A–E").arg(optionCount);
    if (optionCount < MinOptions)
        return QStringLiteral("%1 вариант ответа, а нужно от двух до пяти").arg(optionCount);
    return std::nullopt;
}

QString QuestionBank::leftOut(const QString &kind)
{
    return QStringLiteral("%1 пропущен: в тест входят только вопросы с одним правильным ответом из двух–пяти")
        .arg(kind);
}

bool QuestionBank::isMoodleXml(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView(Utf8Bom)))
        head = head.sliced(Utf8Bom.size());
    // The cast to unsigned char keeps std::isspace defined for bytes above 127.
    while (!head.isEmpty() && std::isspace(static_cast<unsigned char>(head.front())))
        head = head.sliced(1);
    return head.startsWith("<?xml") || head.startsWith("<quiz");
}

QString QuestionBank::decode(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView(Utf8Bom)))
        return QString::fromUtf8(bytes.sliced(Utf8Bom.size()));
    // A stateless decoder exposes hasError. Any invalid UTF-8 sequence sends the whole text to
    // windows-1251, never a mix of the two.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    return cp1251.decode(bytes);
}

QuestionBank::Format QuestionBank::detectFormat(const QString &fileName, const QString &text)
{
    // The suffix wins over content. An ANSWER: line at any line start means Aiken even when braces
    // appear; braces without one mean GIFT.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("gift"), Qt::CaseInsensitive) == 0)
        return Format::Gift;
    static const QRegularExpression answerLine(QStringLiteral(R"(^\s*ANSWER:)"),
                                               QRegularExpression::MultilineOption);
    if (answerLine.match(text).hasMatch())
        return Format::Aiken;
    return text.contains(u'{') ? Format::Gift : Format::Aiken;
}

QuestionBank QuestionBank::parse(const QString &text, Format format, const QString &fileName,
                                 const QString &category)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QuestionBank bank;
    BankCategories categories(category);
    if (format == Format::Aiken)
        AikenFormat::parse(lines, fileName, categories, bank);
    else
        GiftFormat::parse(lines, fileName, categories, bank);
    // This runs on the same split lines after the parser, and finish's sort places its errors
    // among the parser's.
    refuseControlCharacters(lines, fileName, bank.errors);
    bank.finish(fileName, categories);
    return bank;
}

QuestionBank QuestionBank::parseMoodleXml(QIODevice &in, const QString &fileName, const QString &category)
{
    QuestionBank bank;
    BankCategories categories(category);
    MoodleXmlFormat::parse(in, fileName, categories, bank);
    bank.finish(fileName, categories);
    return bank;
}

void QuestionBank::finish(const QString &fileName, const BankCategories &categories)
{
    categories.finish(fileName, errors, notes);
    // The error points at the first question past the limit, index MaxQuestions, so its line is
    // where the surplus begins.
    if (questions.size() > std::size_t(CourseSchema::MaxQuestions)) {
        errors.push_back({fileName, questions.at(CourseSchema::MaxQuestions).line,
                          QStringLiteral("вопрос %1 из %2: в тесте может быть не больше %3 вопросов")
                              .arg(CourseSchema::MaxQuestions + 1)
                              .arg(questions.size())
                              .arg(CourseSchema::MaxQuestions)});
    }
    if (questions.empty() && errors.empty())
        errors.push_back({fileName, 0, QStringLiteral("в файле нет ни одного вопроса с выбором ответа")});
    const auto byLine = [](const FileRemark &a, const FileRemark &b) { return a.line < b.line; };
    // A stable sort keeps the order in which remarks on the same line were added.
    std::stable_sort(errors.begin(), errors.end(), byLine);
    std::stable_sort(notes.begin(), notes.end(), byLine);
}

QuestionBank QuestionBank::read(const QString &path, const QString &category)
{
    QFile file(path);
    const auto unreadable = [&] {
        return AppError(QStringLiteral("%1: файл не читается: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    // peek leaves the bytes unread, so the XML reader starts at the first byte. A read error
    // during parsing is still reported, rather than returning a partial bank.
    if (isMoodleXml(file.peek(1024))) {
        QuestionBank bank = parseMoodleXml(file, path, category);
        if (file.error() != QFileDevice::NoError)
            throw unreadable();
        return bank;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    const QString text = decode(bytes);
    return parse(text, detectFormat(path, text), path, category);
}

QString QuestionBank::toAiken(const std::vector<BankQuestion> &questions)
{
    return AikenFormat::write(questions);
}
