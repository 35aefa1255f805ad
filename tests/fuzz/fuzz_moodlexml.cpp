// A Moodle XML bank brought from another classroom system: read as an import
// reads it. What it gives must be safe to write into a test folder (cleaned
// HTML whose pictures are the bank's own, plain picture names, sizes within
// their bounds), and a bank read without errors, written back as Moodle XML,
// must read back to the same questions and pictures.
#include "CourseSchema.h"
#include "FuzzSupport.h"
#include "MoodleXmlFormat.h"
#include "QuestionBank.h"
#include "QuestionHtml.h"

#include <QBuffer>

#include <algorithm>

namespace {

QuestionBank read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QuestionBank::parseMoodleXml(buffer, QStringLiteral("bank.xml"));
}

bool showable(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0xFFFE
            || c.unicode() == 0xFFFF;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QuestionBank bank = read(FuzzSupport::bytes(data, size));

    qsizetype total = 0;
    QStringList names;
    for (const BankPicture &picture : bank.pictures) {
        FUZZ_CHECK(QuestionHtml::isPictureName(picture.name));
        FUZZ_CHECK(!names.contains(picture.name, Qt::CaseInsensitive));
        FUZZ_CHECK(picture.bytes.size() <= QuestionBank::MaxPictureSize);
        names << picture.name;
        total += picture.bytes.size();
    }
    FUZZ_CHECK(total <= QuestionBank::MaxPicturesSize);

    const QuestionHtml::PictureLookup same = [](const QString &src) { return std::optional<QString>(src); };
    for (const BankQuestion &question : bank.questions) {
        FUZZ_CHECK(question.html);
        FUZZ_CHECK(question.options.size() >= QuestionBank::MinOptions);
        FUZZ_CHECK(question.options.size() <= QuestionBank::MaxOptions);
        FUZZ_CHECK(question.right >= 1 && question.right <= question.options.size());
        const QStringList parts = QStringList(question.options) << question.text;
        for (const QString &part : parts) {
            // Already clean: cleaning again changes nothing, and every picture is one the import writes.
            FUZZ_CHECK(QuestionHtml::clean(part, same).html == part);
            FUZZ_CHECK(showable(part));
            for (const QString &src : QuestionHtml::pictureSources(part))
                FUZZ_CHECK(names.contains(src));
        }
    }
    if (!bank.errors.empty())
        return 0;
    FUZZ_CHECK(!bank.questions.empty());
    FUZZ_CHECK(int(bank.questions.size()) <= CourseSchema::MaxQuestions);

    const QuestionBank again = read(MoodleXmlFormat::write(bank.questions, bank.pictures, QString()));
    FUZZ_CHECK(again.errors.empty());
    FUZZ_CHECK(again.questions == bank.questions);
    FUZZ_CHECK(again.pictures == bank.pictures);
    return 0;
}
