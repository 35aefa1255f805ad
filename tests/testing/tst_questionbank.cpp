/*
 * Checks QuestionBank, which turns a teacher's Aiken or GIFT text into questions plus two lists of
 * remarks: errors the teacher must fix and notes about questions left out. Each check is a QtTest
 * data-driven pair: the _data slot adds rows of input text and expected output, and the matching
 * slot runs once per row. That slot calls QuestionBank::parse, turns the questions into short
 * strings with BankRemarks::brief, and compares the errors and notes through compareRemarks.
 * Separate checks cover byte decoding, format detection, control characters, the category filter,
 * a toAiken round trip and the question limit from CourseSchema.
 */
#include "BankRemarks.h"
#include "CourseSchema.h"
#include "QuestionBank.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

// File name passed to parse and to every remark comparison. Its .txt extension makes detectFormat
// decide by content, as the detectFormat rows show.
const QString Bank = QStringLiteral("bank.txt");

using BankRemarks::brief;

// Binds BankRemarks::compare to the fixed file name. Expected remarks are written as a line
// number, a colon and message text, and several rows give only part of a message.
void compareRemarks(const std::vector<FileRemark> &actual, const QStringList &expected)
{
    BankRemarks::compare(actual, expected, Bank);
}

QString numbered(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Вопрос %1\nA. да\nB. нет\nANSWER: B\n\n").arg(i);
    return text;
}

} // namespace

// Question banks as teachers write them, in Aiken and in GIFT.
class TestQuestionBank : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the rows that the slot of the same name without the suffix runs
    // through, once per row.
    void aiken_data();
    void aiken();
    void gift_data();
    void gift();
    void decode_data();
    void decode();
    void detectFormat_data();
    void detectFormat();
    void controlCharacters_data();
    void controlCharacters();
    void category_data();
    void category();
    void aikenTextReadsBack();
    void moreQuestionsThanATestHolds();
};

// Expected questions read "text|options joined by ;|letter of the right option", with "-" when no
// right option is set. A note means the question was dropped because the test window cannot show
// it, with fewer than two or more than five options. An error means a mistake, and the question
// stays in the list as far as it parsed.
void TestQuestionBank::aiken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("options with . or ), blank lines between questions")
        << "Какая формула выражает закон Ома?\nA. I = U / R\nB) I = U * R\nC. U = I / R\nANSWER: A\n\n\n"
           "Сколько ом в 2,2 кОм?\nA) 220 Ом\nB) 2200 Ом\nC) 22 Ом\nD) 0,22 Ом\nE) 22 000 Ом\nANSWER: B\n"
        << QStringList{"Какая формула выражает закон Ома?|I = U / R;I = U * R;U = I / R|A",
                       "Сколько ом в 2,2 кОм?|220 Ом;2200 Ом;22 Ом;0,22 Ом;22 000 Ом|B"}
        << QStringList() << QStringList();
    // CR LF endings, runs of spaces, a tab after "B.", "ANSWER:B" with no space and a lowercase
    // "a" are all accepted. The ANSWER: line alone ends a question, with no blank line needed.
    QTest::newRow("no blank line: ANSWER: ends a question; CR LF; spaces tidied")
        << "  Первый   вопрос \r\nA.  да\r\nB.\tнет\r\nANSWER:B\r\nВторой\r\nA. x\r\nB. y\r\nANSWER: a\r\n"
        << QStringList{"Первый вопрос|да;нет|B", "Второй|x;y|A"} << QStringList() << QStringList();
    // "I." is not the next letter in the A, B, … sequence, so it stays part of the question text.
    QTest::newRow("a question may begin like an option with another letter")
        << "I. Ньютон открыл закон?\nA. тяготения\nB. Ома\nANSWER: A\n"
        << QStringList{"I. Ньютон открыл закон?|тяготения;Ома|A"} << QStringList() << QStringList();

    // Five options is the limit. The sixth makes this question a note and drops it, while parsing
    // goes on with the next question.
    QTest::newRow("six options: left out with a note, the next question kept")
        << "Вопрос\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: F\n\nДругой\nA. да\nB. нет\nANSWER: B\n"
        << QStringList{"Другой|да;нет|B"} << QStringList()
        << QStringList{"1: 6 вариантов ответа, а в окне теста пять кнопок ответа, A–E; вопрос пропущен"};
    // An answer letter that names no option wins over the option count. The question stays with
    // "-" and an error, not a note.
    QTest::newRow("six options and ANSWER: naming none of them: an error, not a note")
        << "Вопрос\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: G\n" << QStringList{"Вопрос|1;2;3;4;5;6|-"}
        << QStringList{"8: ANSWER: G, но варианта G у вопроса нет"} << QStringList();
    // A missing ANSWER: is reported at the line where the question starts, 6 here and 1 in the
    // next row, and that question is dropped.
    QTest::newRow("question without ANSWER: at the end of the file")
        << "Первый\nA. 1\nB. 2\nANSWER: A\n\nВторой\nA. 1\nB. 2\n" << QStringList{"Первый|1;2|A"}
        << QStringList{"6: вопрос без строки ANSWER:"} << QStringList();
    QTest::newRow("question without ANSWER: before the next question")
        << "Первый\nA. 1\nB. 2\n\nВторой\nA. 1\nB. 2\nANSWER: B\n" << QStringList{"Второй|1;2|B"}
        << QStringList{"1: вопрос без строки ANSWER:"} << QStringList();
    QTest::newRow("ANSWER: names a letter that has no option")
        << "Вопрос\nA. 1\nB. 2\nC. 3\nANSWER: D\n" << QStringList{"Вопрос|1;2;3|-"}
        << QStringList{"5: ANSWER: D, но варианта D у вопроса нет"} << QStringList();
    QTest::newRow("ANSWER: names two letters")
        << "Вопрос\nA. 1\nB. 2\nANSWER: A, B\n" << QStringList{"Вопрос|1;2|-"}
        << QStringList{"4: должна стоять одна латинская буква варианта, а стоит «A, B»"} << QStringList();
    QTest::newRow("ANSWER: names no letter")
        << "Вопрос\nA. 1\nB. 2\nANSWER:\n" << QStringList{"Вопрос|1;2|-"}
        << QStringList{"4: не указан правильный вариант"} << QStringList();
    QTest::newRow("ANSWER: with a Russian letter")
        << "Вопрос\nA. 1\nB. 2\nANSWER: В\n" << QStringList{"Вопрос|1;2|-"}
        << QStringList{"4: одна латинская буква варианта, а стоит «В»"} << QStringList();
    QTest::newRow("empty question: options right after the last ANSWER:")
        << "Вопрос\nA. 1\nB. 2\nANSWER: A\nA. 3\nB. 4\nANSWER: B\n" << QStringList{"Вопрос|1;2|A", "|3;4|B"}
        << QStringList{"5: пустой вопрос"} << QStringList();
    QTest::newRow("ANSWER: without a question")
        << "ANSWER: A\n" << QStringList() << QStringList{"1: строка ANSWER: без вопроса"} << QStringList();
    // An out-of-order option is dropped, so only option A remains.
    QTest::newRow("options out of order")
        << "Вопрос\nA. 1\nC. 2\nANSWER: A\n" << QStringList{"Вопрос|1|A"}
        << QStringList{"3: вариант C не на своём месте"} << QStringList();
    // A Cyrillic В is taken as option B and stays in the list, but it is still an error.
    QTest::newRow("option typed with a Russian letter")
        << "Вопрос\nA. 1\nВ. 2\nC. 3\nANSWER: C\n" << QStringList{"Вопрос|1;2;3|C"}
        << QStringList{"3: русской буквы «В»"} << QStringList();
    // Only the first line of the question text is kept, and the second line is reported.
    QTest::newRow("question on two lines")
        << "Вопрос\nпродолжение\nA. 1\nB. 2\nANSWER: A\n" << QStringList{"Вопрос|1;2|A"}
        << QStringList{"2: вторая строка вопроса"} << QStringList();
    QTest::newRow("one option only: left out with a note")
        << "Вопрос\nA. 1\nANSWER: A\n\nДругой\nA. да\nB. нет\nANSWER: A\n" << QStringList{"Другой|да;нет|A"}
        << QStringList() << QStringList{"1: 1 вариант ответа, а нужно от двух до пяти; вопрос пропущен"};
    QTest::newRow("option without text") << "Вопрос\nA. 1\nB.\nANSWER: A\n" << QStringList{"Вопрос|1;|A"}
                                         << QStringList{"3: вариант B без текста"} << QStringList();
    QTest::newRow("every error is listed, in line order")
        << "Один\nA. 1\nB. 2\nANSWER: Z\n\nДва\nA. 1\nF. 2\nB. 3\nANSWER: B\n\nТри\nA. 1\nB. 2\n"
        << QStringList{"Один|1;2|-", "Два|1;3|B"}
        << QStringList{"4: варианта Z у вопроса нет", "8: вариант F не на своём месте", "12: вопрос без строки ANSWER:"}
        << QStringList();
    QTest::newRow("empty file") << "\n\n" << QStringList() << QStringList{"0: нет ни одного вопроса"} << QStringList();
    // The empty-bank error is still raised when every question was dropped with a note.
    QTest::newRow("nothing but questions the test cannot hold")
        << "Вопрос\nA. 1\nANSWER: A\n" << QStringList() << QStringList{"0: нет ни одного вопроса"}
        << QStringList{"1: 1 вариант ответа"};
}

void TestQuestionBank::aiken()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, notes);

    // The format is given explicitly here, so detection plays no part in these rows.
    const QuestionBank bank = QuestionBank::parse(text, QuestionBank::Format::Aiken, Bank);
    QCOMPARE(brief(bank.questions), questions);
    compareRemarks(bank.errors, errors);
    compareRemarks(bank.notes, notes);
}

// Same columns and meaning of errors and notes as aiken_data, applied to GIFT.
void TestQuestionBank::gift_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("notes");

    // "//" comment lines, the $CATEGORY line, the ::title:: and feedback after "#" are all
    // dropped. The right letter comes from the position of the "=" answer.
    QTest::newRow("comments, category, title, answers on one line, feedback ignored")
        << "// Закон Ома\n$CATEGORY: $course$/Электричество\n\n"
           "::Ом::Единица сопротивления? { ~вольт#нет =ом#верно ~ампер }\n\n"
           "Единица тока?{=ампер ~вольт}\n"
        << QStringList{"Единица сопротивления?|вольт;ом;ампер|B", "Единица тока?|ампер;вольт|A"} << QStringList()
        << QStringList();
    // Question lines are joined with one space. The space after the title is trimmed.
    QTest::newRow("question and answers over several lines")
        << "::Q1:: Что одинаково при\nпоследовательном соединении?\n{\n~напряжение\n=сила тока\n~мощность\n}\n"
        << QStringList{"Что одинаково при последовательном соединении?|напряжение;сила тока;мощность|B"}
        << QStringList() << QStringList();
    // Each backslash escape yields its character, and "\\\\" yields one backslash.
    QTest::newRow("escapes")
        << "Что значат \\{ \\} \\~ \\= \\# \\: и \\\\? {=знаки\\~ GIFT ~ничего \\= пусто}\n"
        << QStringList{"Что значат { } ~ = # : и \\?|знаки~ GIFT;ничего = пусто|A"} << QStringList() << QStringList();
    // "\\:" does not close the title. A comment line between question and block is ignored.
    QTest::newRow("a title with escaped colons; a comment inside a question")
        << "::Время 12\\:30:: Который час?\n// подсказка\n{=полдень ~полночь}\n"
        << QStringList{"Который час?|полдень;полночь|A"} << QStringList() << QStringList();
    // A 100% weight marks the right answer even with "~". Weights 0 and −50 count as wrong.
    QTest::newRow("weights of 100 and 0 percent") << "Вопрос {~%0%нет ~%100%да ~%-50%никак}\n"
                                                  << QStringList{"Вопрос|нет;да;никак|B"} << QStringList()
                                                  << QStringList();
    // Text after the block makes the block a gap, shown as "_____" in the question.
    QTest::newRow("text after the answers: the block is a gap")
        << "Ток в металлах создают {~протоны =электроны} частицы.\n\nЗакон Ома: I = U {=/ ~*} R.\n"
        << QStringList{"Ток в металлах создают _____ частицы.|протоны;электроны|B", "Закон Ома: I = U _____ R.|/;*|A"}
        << QStringList() << QStringList();
    // Tags are stripped and entities decoded: &nbsp; becomes a space, &amp; "&" and &#33; "!". The
    // [markdown] marker is simply removed.
    QTest::newRow("[html] text as the plain text it shows; other markers dropped")
        << "::Q::[html]<p>Что <b>больше</b>: 1&nbsp;&amp; 2&#33;</p>{=<i>два</i> ~один}\n\n[markdown]Вопрос{=да ~нет}\n"
        << QStringList{"Что больше: 1 & 2!|два;один|A", "Вопрос|да;нет|A"} << QStringList() << QStringList();
    // Each kind is dropped with a note at the line where its question starts, 1, 3, … 15. The
    // kinds are: true/false in short and long form, matching with "->", numeric with "#", short
    // answer with only "=" answers, essay "{}", several weighted right answers, and plain text
    // with no block.
    QTest::newRow("other kinds of question are skipped with a note")
        << "Земля круглая {T}\n\nВода мокрая {FALSE#Нет}\n\nПары {=a -> 1 =b -> 2}\n\nПи {#3.14:0.01}\n\n"
           "Два плюс два {=четыре =4}\n\nЭссе {}\n\nВыберите два {~%50%a ~%50%b ~%-100%c}\n\nПросто текст\n\n"
           "Нужный {=да ~нет}\n"
        << QStringList{"Нужный|да;нет|A"} << QStringList()
        << QStringList{"1: вопрос «верно/неверно» пропущен", "3: вопрос «верно/неверно» пропущен",
                       "5: вопрос на соответствие пропущен", "7: числовой вопрос пропущен",
                       "9: вопрос с кратким ответом пропущен", "11: вопрос-эссе пропущен",
                       "13: несколькими правильными ответами", "15: описание) пропущен"};

    // A block with no right answer is an error. The question stays, with "-".
    QTest::newRow("no right answer") << "Вопрос {~a ~b}\n" << QStringList{"Вопрос|a;b|-"}
                                     << QStringList{"1: нет правильного ответа"} << QStringList();
    QTest::newRow("two right answers: left out with a note, the next question kept")
        << "Вопрос {\n=a\n~b\n=c\n}\n\nДругой {=да ~нет}\n" << QStringList{"Другой|да;нет|A"} << QStringList()
        << QStringList{"1: вопрос с несколькими правильными ответами «=» пропущен"};
    QTest::newRow("six answers: left out with a note, the next question kept")
        << "Вопрос {=1 ~2 ~3 ~4 ~5 ~6}\n\nДругой {=да ~нет}\n" << QStringList{"Другой|да;нет|A"} << QStringList()
        << QStringList{"1: 6 вариантов ответа, а в окне теста пять кнопок ответа, A–E; вопрос пропущен"};
    QTest::newRow("one answer: left out with a note")
        << "Вопрос {~%100%1}\n\nДругой {=да ~нет}\n" << QStringList{"Другой|да;нет|A"} << QStringList()
        << QStringList{"1: 1 вариант ответа, а нужно от двух до пяти; вопрос пропущен"};
    // As in Aiken, the missing right answer is an error that takes precedence over the six-answer
    // note.
    QTest::newRow("six answers, none of them right: an error, not a note")
        << "Вопрос {~1 ~2 ~3 ~4 ~5 ~6}\n" << QStringList{"Вопрос|1;2;3;4;5;6|-"}
        << QStringList{"1: нет правильного ответа"} << QStringList();
    // An empty answer is reported on its own line (3) and kept as an empty option.
    QTest::newRow("empty answer") << "Вопрос {\n=a\n~\n}\n" << QStringList{"Вопрос|a;|A"}
                                  << QStringList{"3: пустой вариант ответа"} << QStringList();
    // The line is 3 because two blank lines come first.
    QTest::newRow("empty question") << "\n\n::Заголовок:: {=a ~b}\n" << QStringList{"|a;b|A"}
                                    << QStringList{"3: пустой вопрос"} << QStringList();
    // An unclosed block is reported at the line of its "{", and the question is dropped.
    QTest::newRow("block not closed") << "Вопрос\n{=a ~b\n" << QStringList() << QStringList{"2: не закрыт"}
                                      << QStringList();
    // In this row and the next two, the whole question is dropped and only the error remains.
    QTest::newRow("title not closed") << "::Заголовок Вопрос {=a ~b}\n" << QStringList()
                                      << QStringList{"1: название вопроса «::…::» не закрыто"} << QStringList();
    QTest::newRow("text before the first answer") << "Вопрос {ответ =a ~b}\n" << QStringList()
                                                  << QStringList{"1: текст перед первым ответом"} << QStringList();
    QTest::newRow("two answer blocks") << "Вопрос {=a ~b} и ещё {=c ~d}\n" << QStringList()
                                       << QStringList{"1: второй блок ответов"} << QStringList();
    QTest::newRow("every error listed, notes kept")
        << "Один {~a ~b}\n\nДва {T}\n\nТри {=a ~b\n~}\n\nЧетыре {=a =b ~c}\n"
        << QStringList{"Один|a;b|-", "Три|a;b;|A"}
        << QStringList{"1: нет правильного ответа", "6: пустой вариант ответа"}
        << QStringList{"3: вопрос «верно/неверно» пропущен", "8: несколькими правильными ответами «=» пропущен"};
    QTest::newRow("nothing but skipped questions")
        << "Земля круглая {T}\n" << QStringList() << QStringList{"0: нет ни одного вопроса"}
        << QStringList{"1: вопрос «верно/неверно» пропущен"};
}

void TestQuestionBank::gift()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, notes);

    const QuestionBank bank = QuestionBank::parse(text, QuestionBank::Format::Gift, Bank);
    QCOMPARE(brief(bank.questions), questions);
    compareRemarks(bank.errors, errors);
    compareRemarks(bank.notes, notes);
}

// The same text in three encodings. decode must give back the same string in every case.
void TestQuestionBank::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = QStringLiteral("Единица тока?\nA. ампер\nB. вольт\nANSWER: A\n");
    QTest::newRow("UTF-8") << text.toUtf8();
    // The UTF-8 byte-order mark must not end up in the question text.
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder cp1251("windows-1251");
    QTest::newRow("windows-1251") << QByteArray(cp1251.encode(text));
}

void TestQuestionBank::decode()
{
    QFETCH(QByteArray, bytes);
    const QString text = QuestionBank::decode(bytes);
    // The format is detected from the decoded text, as it would be for a real file named bank.txt.
    const QuestionBank bank = QuestionBank::parse(text, QuestionBank::detectFormat(Bank, text), Bank);
    QCOMPARE(brief(bank.questions), QStringList{"Единица тока?|ампер;вольт|A"});
    QVERIFY(bank.errors.empty());
}

void TestQuestionBank::detectFormat_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gift");

    // An ANSWER: line decides Aiken, even with braces in the text. Without one, an answer block
    // decides GIFT.
    QTest::newRow("an ANSWER: line is Aiken, even with braces in it")
        << "bank.txt" << "Что такое {x}?\nA. да\nB. нет\nANSWER: A\n" << false;
    QTest::newRow("an answer block is GIFT") << "bank.txt" << "Вопрос {=a ~b}\n" << true;
    // The extension is matched in any letter case and outranks the content.
    QTest::newRow(".gift is GIFT whatever it holds") << "bank.GIFT" << "Вопрос\nANSWER: A\n" << true;
    QTest::newRow("neither: Aiken, whose errors then explain the format") << "bank.txt" << "Вопрос\nA. a\n" << false;
}

void TestQuestionBank::detectFormat()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(bool, gift);
    QCOMPARE(QuestionBank::detectFormat(fileName, text) == QuestionBank::Format::Gift, gift);
}

void TestQuestionBank::controlCharacters_data()
{
    QTest::addColumn<bool>("gift");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("errors");

    // Builds text with one control character placed between two UTF-8 parts.
    const auto with = [](const char *before, char16_t control, const char *after) {
        return QString::fromUtf8(before) + QChar(control) + QString::fromUtf8(after);
    };
    QTest::newRow("NUL in an Aiken option") << false << with("Вопрос\nA. 1", 0, "\nB. 2\nANSWER: A\n")
                                            << QStringList{"2: управляющий символ U+0000"};
    // The error names the line of the character (3), not the line where the question starts (1).
    QTest::newRow("GIFT: the line of the character, not of the question")
        << true << with("Вопрос {\n=a\n~b", 0x1B, "\n}\n") << QStringList{"3: управляющий символ U+001B"};
    QTest::newRow("GIFT: also in a comment") << true << with("// тема", 0x7F, "\nВопрос {=a ~b}\n")
                                             << QStringList{"1: управляющий символ U+007F"};
    // Tab and form feed give no error; they are treated as spaces.
    QTest::newRow("tab and form feed are spaces")
        << false << with("Вопрос\tпервый\nA. 1", u'\f', "\nB. 2\nANSWER: A\n") << QStringList();
}

// A damaged or binary file is refused before its texts reach the test window.
void TestQuestionBank::controlCharacters()
{
    QFETCH(bool, gift);
    QFETCH(QString, text);
    QFETCH(QStringList, errors);
    const QuestionBank bank =
        QuestionBank::parse(text, gift ? QuestionBank::Format::Gift : QuestionBank::Format::Aiken, Bank);
    // Only errors are checked; questions and notes are not compared here.
    compareRemarks(bank.errors, errors);
}

void TestQuestionBank::category_data()
{
    QTest::addColumn<bool>("gift");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("a category keeps its subcategories' questions, and counts those left out")
        << true << "Электричество" << QStringList{"Ток?|ампер;вольт|A", "Ом?|да;нет|A"} << QStringList()
        << QStringList{"0: вопросов вне категории «Электричество»: 2, они не импортированы",
                       "15: вопрос «верно/неверно» пропущен"};
    // The full path, in lower case, matches only "Закон Ома". Ток, Путь and Земля are left
    // outside, 3 in all.
    QTest::newRow("the path as the bank writes it, in other letter case; notes only from inside it")
        << true << "$course$/top/электричество/закон ома" << QStringList{"Ом?|да;нет|A"} << QStringList()
        << QStringList{"0: вопросов вне категории «$course$/top/электричество/закон ома»: 3",
                       "15: вопрос «верно/неверно» пропущен"};
    // This name matches both the $course$/top path and the $module$ path. Ток and both Ом
    // questions are outside.
    QTest::newRow("\"//\" is a slash inside a name")
        << true << "Механика//кинематика" << QStringList{"Путь?|метр;литр|A"} << QStringList()
        << QStringList{"0: вопросов вне категории «Механика//кинематика»: 3", "18: вопрос «верно/неверно» пропущен"};
    // A name is matched whole, not by its start. The error lists each category once, without the
    // $course$/top or $module$ prefix, with "//" shown as "/".
    QTest::newRow("the start of a name is no category")
        << true << "Электро" << QStringList() << QStringList{"0: в банке нет категории «Электро»; в нём есть: "
                                                             "Электричество; Электричество/Закон Ома; Механика/кинематика"}
        << QStringList();
    QTest::newRow("an Aiken bank has no categories")
        << false << "Электричество" << QStringList()
        << QStringList{"0: в банке нет категорий, а выбрана категория «Электричество»"} << QStringList();
    // An empty category turns the filter off, so every question is kept and every note is given.
    QTest::newRow("no category chosen: every question")
        << true << "" << QStringList{"Ток?|ампер;вольт|A", "Ом?|да;нет|A", "Путь?|метр;литр|A"} << QStringList()
        << QStringList{"15: вопрос «верно/неверно» пропущен", "18: вопрос «верно/неверно» пропущен"};
}

// "--category" of an import: the questions under one category of a GIFT bank.
void TestQuestionBank::category()
{
    QFETCH(bool, gift);
    QFETCH(QString, category);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, notes);
    // The same category is named again after Механика and under $module$, so the tests cover
    // returning to a category and a different prefix.
    const QString text = gift ? QStringLiteral("$CATEGORY: $course$/top/Электричество\n\n"
                                               "Ток? {=ампер ~вольт}\n\n"
                                               "$CATEGORY: $course$/top/Электричество/Закон Ома\n"
                                               "\n"
                                               "Ом? {=да ~нет}\n\n"
                                               "// о кинематике\n"
                                               "$CATEGORY: $course$/top/Механика//кинематика\n"
                                               "Путь? {=метр ~литр}\n\n"
                                               "$CATEGORY: $course$/top/Электричество/Закон Ома\n"
                                               "\n"
                                               "Ом всегда прав {T}\n\n"
                                               "$CATEGORY: $module$/Механика//кинематика\n"
                                               "Земля круглая {T}\n")
                              : QStringLiteral("Ток?\nA. ампер\nB. вольт\nANSWER: A\n");
    const QuestionBank bank =
        QuestionBank::parse(text, gift ? QuestionBank::Format::Gift : QuestionBank::Format::Aiken, Bank, category);
    QCOMPARE(brief(bank.questions), questions);
    compareRemarks(bank.errors, errors);
    compareRemarks(bank.notes, notes);
}

// toAiken output parsed back must equal the input exactly, and without errors. The first question
// has <, & and >, plus an option that itself begins "A. ". The second question has five options,
// the most a test holds.
void TestQuestionBank::aikenTextReadsBack()
{
    const std::vector<BankQuestion> questions = {
        {"Что больше: 2 < 3 & 4 > 1?", {"да", "нет", "A. не знаю"}, 3, 0},
        {"Второй", {"1", "2", "3", "4", "5"}, 5, 0},
    };
    const QuestionBank bank =
        QuestionBank::parse(QuestionBank::toAiken(questions), QuestionBank::Format::Aiken, Bank);
    QVERIFY(bank.errors.empty());
    QVERIFY(bank.questions == questions);
}

void TestQuestionBank::moreQuestionsThanATestHolds()
{
    const QuestionBank many = QuestionBank::parse(numbered(CourseSchema::MaxQuestions + 1),
                                                  QuestionBank::Format::Aiken, Bank);
    compareRemarks(many.errors, {"5001: вопрос 1001 из 1001: в тесте может быть не больше 1000 вопросов"});
    QVERIFY(QuestionBank::parse(numbered(CourseSchema::MaxQuestions), QuestionBank::Format::Aiken, Bank)
                .errors.empty());
}

// Runs the tests without creating an application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestQuestionBank)
#include "tst_questionbank.moc"
