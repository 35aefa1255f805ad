#include "BankRemarks.h"
#include "MoodleXmlFormat.h"
#include "QuestionBank.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString File = QStringLiteral("bank.xml");

using BankRemarks::brief;

void compareRemarks(const std::vector<FileRemark> &actual, const QStringList &expected)
{
    BankRemarks::compare(actual, expected, File);
}

// A bank of questions, each written on a line of its own, the first on line 3.
QByteArray quiz(const QStringList &questions)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n") + questions.join(u'\n')
            + QStringLiteral("\n</quiz>\n"))
        .toUtf8();
}

QString file(const QString &name, const QByteArray &bytes, const QString &path = QStringLiteral("/"))
{
    return QStringLiteral("<file name=\"%1\" path=\"%2\" encoding=\"base64\">%3</file>")
        .arg(name, path, QString::fromLatin1(bytes.toBase64()));
}

// An answer as Moodle writes one: its share of the mark, its text, its pictures.
QString answer(const QString &fraction, const QString &html, const QString &files = QString(),
               const QString &format = QStringLiteral("html"))
{
    return QStringLiteral("<answer fraction=\"%1\" format=\"%4\"><text><![CDATA[%2]]></text>%3"
                          "<feedback format=\"html\"><text>Верно!</text></feedback></answer>")
        .arg(fraction, html, files, format);
}

QString question(const QString &type, const QString &name, const QString &html, const QString &rest,
                 const QString &files = QString(), const QString &format = QStringLiteral("html"))
{
    return QStringLiteral("<question type=\"%1\"><name><text>%2</text></name><questiontext format=\"%6\"><text>"
                          "<![CDATA[%3]]></text>%5</questiontext><generalfeedback format=\"html\"><text></text>"
                          "</generalfeedback><defaultgrade>1.0000000</defaultgrade><penalty>0.3333333</penalty>"
                          "<hidden>0</hidden>%4</question>")
        .arg(type, name, html, rest, files, format);
}

QString answers(const QStringList &shares)
{
    QString out;
    for (const QString &share : shares) {
        const qsizetype colon = share.indexOf(u':');
        out += answer(share.left(colon), share.mid(colon + 1));
    }
    return out;
}

// A multiple-choice question; each answer "fraction:html".
QString choice(const QString &name, const QString &html, const QStringList &shares,
               const QString &single = QStringLiteral("true"), const QString &files = QString())
{
    QString rest = single.isEmpty() ? QString() : QStringLiteral("<single>%1</single>").arg(single);
    rest += QStringLiteral("<shuffleanswers>true</shuffleanswers><answernumbering>abc</answernumbering>");
    return question(QStringLiteral("multichoice"), name, html, rest + answers(shares), files);
}

QString categoryEntry(const QString &path)
{
    return QStringLiteral("<question type=\"category\"><category><text>%1</text></category><info format=\"html\">"
                          "<text></text></info></question>")
        .arg(path);
}

const QString Good = choice(QStringLiteral("Хороший"), QStringLiteral("Вопрос"), {"100:да", "0:нет"});

QuestionBank parse(const QByteArray &bytes, const QString &chosen = QString())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QuestionBank::parseMoodleXml(buffer, File, chosen);
}

QStringList shown(const std::vector<BankPicture> &pictures)
{
    QStringList out;
    for (const BankPicture &picture : pictures)
        out << picture.name + QLatin1Char('=') + QString::fromUtf8(picture.bytes.left(40));
    return out;
}

// A bank of questions with a picture each, of a size of pictures no test
// should take, made while it is read, so that the test does not hold it whole.
class ManyPictures final : public QIODevice
{
public:
    ManyPictures(int count, qsizetype size)
    {
        const QByteArray base64 = QByteArray(size, 'x').toBase64();
        m_parts.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n");
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            m_parts.push_back(QStringLiteral("<question type=\"multichoice\"><name><text>Вопрос %1</text></name>"
                                             "<questiontext format=\"html\"><text><![CDATA[<img src=\"@@PLUGINFILE@@/%2\">]]>"
                                             "</text><file name=\"%2\" path=\"/\" encoding=\"base64\">")
                                  .arg(i)
                                  .arg(name)
                                  .toUtf8());
            m_parts.push_back(base64); // shared, not copied
            m_parts.push_back(("</file></questiontext>" + answers({"100:да", "0:нет"}) + "</question>\n").toUtf8());
        }
        m_parts.push_back("</quiz>\n");
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        qint64 done = 0;
        while (done < max && m_part < m_parts.size()) {
            const QByteArray &part = m_parts.at(m_part);
            const qint64 n = std::min<qint64>(max - done, part.size() - m_offset);
            std::memcpy(data + done, part.constData() + m_offset, size_t(n));
            done += n;
            m_offset += n;
            if (m_offset == part.size()) {
                ++m_part;
                m_offset = 0;
            }
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::vector<QByteArray> m_parts;
    std::size_t m_part = 0;
    qint64 m_offset = 0;
};

} // namespace

// Moodle XML banks, each written for the case it shows: what becomes a test
// question, what is left out with a note, what refuses the bank.
class TestMoodleXml : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void pictures_data();
    void pictures();
    void hostile_data();
    void hostile();
    void picturesBeyondWhatABankCarries();
    void category_data();
    void category();
    void encodings_data();
    void encodings();
    void writtenBankReadsBack();
    void mixedBanks_data();
    void mixedBanks();
};

void TestMoodleXml::kinds_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("one right answer of three: the HTML kept, an answer's one paragraph unwrapped")
        << quiz({choice("Ом", "<p>Единица <b>сопротивления</b>?</p>", {"0:<p>вольт</p>", "100:<p>ом</p>",
                                                                        "-50:<p>ампер</p><p>(А)</p>"})})
        << QStringList{"<p>Единица <b>сопротивления</b>?</p>|вольт;ом;<p>ампер</p><p>(А)</p>|B"} << QStringList()
        << QStringList();
    QTest::newRow("fractions as Moodle writes them, with a comma, and none at all")
        << quiz({choice("Доли", "Вопрос", {"0.0000000:a", "100.0000000:b", "0,0:c", ":d"})})
        << QStringList{"Вопрос|a;b;c;d|B"} << QStringList() << QStringList();
    QTest::newRow("plain text and markdown shown as written")
        << quiz({question("multichoice", "Знаки", "a < b && c",
                          "<single>true</single>" + answer("100", "<b>да</b>", QString(), "plain_text")
                              + answer("0", "*нет*", QString(), "markdown"),
                          QString(), "plain_text")})
        << QStringList{"a &lt; b &amp;&amp; c|&lt;b&gt;да&lt;/b&gt;;*нет*|A"} << QStringList() << QStringList();
    QTest::newRow("no <single>: the one right answer decides")
        << quiz({choice("Без single", "Вопрос", {"0:a", "100:b"}, QString())}) << QStringList{"Вопрос|a;b|B"}
        << QStringList() << QStringList();
    QTest::newRow("every other kind noted by its name and line, the rest kept")
        << quiz({question("truefalse", "Земля", "Земля круглая", answers({"100:true", "0:false"})),
                 question("shortanswer", "Заряд", "Единица заряда?", answers({"100:кулон"})),
                 question("numerical", "Килоом", "Ом в килооме?", answers({"100:1000"})),
                 question("matching", "Пары", "Сопоставьте",
                          "<subquestion format=\"html\"><text>ток</text><answer><text>ампер</text></answer></subquestion>"),
                 question("essay", "Эссе", "Опишите опыт", "<responseformat>editor</responseformat>"),
                 question("cloze", "Пропуски", "Ток — {1:MULTICHOICE:=ампер~вольт}", QString()),
                 question("description", "Введение", "Далее о цепях", QString()),
                 question("calculated", "Расчёт", "{I}*{R}?", answers({"100:{I}*{R}"})),
                 question("ordering", "Порядок", "Расставьте", QString()),
                 question("", "Без типа", "Вопрос", answers({"100:да", "0:нет"})), Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Земля»: вопрос «верно/неверно» пропущен: в тест входят только вопросы с одним "
                       "правильным ответом из двух–пяти",
                       "4: «Заряд»: вопрос с кратким ответом пропущен", "5: «Килоом»: числовой вопрос пропущен",
                       "6: «Пары»: вопрос на соответствие пропущен", "7: «Эссе»: вопрос-эссе пропущен",
                       "8: «Пропуски»: вопрос с вложенными ответами пропущен",
                       "9: «Введение»: вопрос-описание пропущен", "10: «Расчёт»: вычисляемый вопрос пропущен",
                       "11: «Порядок»: вопрос типа «ordering» пропущен", "12: «Без типа»: вопрос без типа пропущен"};
    QTest::newRow("choices the test window cannot ask: noted, the rest kept")
        << quiz({choice("Флажки", "Вопрос", {"50:a", "50:b", "-100:c"}, "false"),
                 choice("Два верных", "Вопрос", {"100:a", "100:b", "0:c"}),
                 choice("Полбалла", "Вопрос", {"100:a", "50:b", "0:c"}),
                 choice("Шесть", "Вопрос", {"100:1", "0:2", "0:3", "0:4", "0:5", "0:6"}),
                 choice("Один", "Вопрос", {"100:1"}), Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Флажки»: вопрос с несколькими ответами (флажками) пропущен",
                       "4: «Два верных»: вопрос с несколькими правильными ответами пропущен",
                       "5: «Полбалла»: вопрос с частично верными ответами",
                       "6: «Шесть»: 6 вариантов ответа, а в окне теста пять кнопок ответа, A–E; вопрос пропущен",
                       "7: «Один»: 1 вариант ответа, а нужно от двух до пяти; вопрос пропущен"};
    QTest::newRow("no answer of 100: an error naming the question")
        << quiz({Good, choice("Без ответа", "Вопрос", {"0:a", "-100:b"})}) << QStringList{"Вопрос|да;нет|A"}
        << QStringList{"4: «Без ответа»: нет правильного ответа: ни у одного варианта нет fraction=\"100\""}
        << QStringList();
    QTest::newRow("a fraction that is no number")
        << quiz({choice("Дробь", "Вопрос", {"100:a", "полный:b"})}) << QStringList()
        << QStringList{"3: «Дробь»: доля ответа fraction=\"полный\" не число"} << QStringList();
    QTest::newRow("an empty question text, an empty answer")
        << quiz({choice("Пусто", "<p>&nbsp;</p><script>alert(1)</script>", {"100:a", "0:b"}),
                 choice("Пустой вариант", "Вопрос", {"100:a", "0:<p> </p>"})})
        << QStringList() << QStringList{"3: «Пусто»: пустой текст вопроса", "4: «Пустой вариант»: пустой вариант ответа B"}
        << QStringList();
    QTest::newRow("nothing but questions left out: no question at all")
        << quiz({question("truefalse", "Земля", "Земля круглая", answers({"100:true", "0:false"}))})
        << QStringList() << QStringList{"0: в файле нет ни одного вопроса с выбором ответа"}
        << QStringList{"3: «Земля»: вопрос «верно/неверно» пропущен"};
    QTest::newRow("a question without a name")
        << quiz({choice("", "Вопрос", {"100:a"}), Good}) << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: вопрос без имени: 1 вариант ответа"};
    QTest::newRow("scripts, handlers and outside pictures taken out, and the teacher told")
        << quiz({choice("Из сети", "<p onclick=\"steal()\">Вопрос<img src=\"http://example.invalid/t.gif\"></p>"
                                   "<script>alert(1)</script>",
                        {"100:<a href=\"http://example.invalid/\">да</a>", "0:нет"})})
        << QStringList{"<p>Вопрос</p>|да;нет|A"} << QStringList()
        << QStringList{"3: «Из сети»: из текста убрано: обработчик onclick, рисунок http://example.invalid/t.gif, <script>"};
    QTest::newRow("a category entry noted; comments and other elements passed over")
        << quiz({"<!-- question: 0  -->", categoryEntry("$course$/top/Ток"),
                 "<info><question type=\"multichoice\">вложенный</question></info>", Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"4: запись категории «$course$/top/Ток»: не вопрос, пропущена"};
    QTest::newRow("a text of more than 256 KB: the question left out")
        << quiz({choice("Длинный", QString(300 * 1024, u'ж'), {"100:a", "0:b"}), Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Длинный»: текст длиннее 256 КБ; вопрос пропущен"};
    QTest::newRow("an answer of more than 256 KB: the question left out")
        << quiz({choice("Длинный ответ", "Вопрос", {"100:a", "0:" + QString(300 * 1024, u'ж')}), Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Длинный ответ»: текст длиннее 256 КБ; вопрос пропущен"};
    QTest::newRow("more than 4096 elements in a question: left out")
        << quiz({question("multichoice", "Много", "Вопрос", answers({"100:a", "0:b"}) + QString("<x/>").repeated(5000)),
                 Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Много»: в вопросе больше 4096 элементов XML или они вложены глубже 32; вопрос пропущен"};
    QTest::newRow("elements nested deeper than 32: left out")
        << quiz({question("multichoice", "Глубоко", "Вопрос",
                          answers({"100:a", "0:b"}) + QString("<x>").repeated(40) + QString("</x>").repeated(40)),
                 Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList() << QStringList{"3: «Глубоко»: в вопросе больше 4096 элементов"};
}

void TestMoodleXml::kinds()
{
    QFETCH(QByteArray, bank);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, notes);

    const QuestionBank read = parse(bank);
    QCOMPARE(brief(read.questions), questions);
    compareRemarks(read.errors, errors);
    compareRemarks(read.notes, notes);
    QVERIFY(read.pictures.empty());
}

void TestMoodleXml::pictures_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("notes");

    const QStringList yesNo{"100:да", "0:нет"};
    QTest::newRow("a picture of the text, its name percent-encoded in the reference")
        << quiz({choice("Схема", "<p>См. <img src=\"@@PLUGINFILE@@/%D0%A1%D1%85%D0%B5%D0%BC%D0%B0%201.png?time=170\" "
                                 "alt=\"схема\"></p>",
                        yesNo, "true", file("Схема 1.png", "red"))})
        << QStringList{"<p>См. <img src=\"Схема_1.png\" alt=\"схема\"></p>|да;нет|A"} << QStringList{"Схема_1.png=red"}
        << QStringList();
    QTest::newRow("a picture in a folder of the question's files, and one of an answer")
        << quiz({question("multichoice", "Папки", "<img src=\"@@PLUGINFILE@@/sub/a.png\">",
                          answer("100", "<img src=\"@@PLUGINFILE@@/b.png\">", file("b.png", "B")) + answer("0", "нет"),
                          file("a.png", "A", "/sub/"))})
        << QStringList{"<img src=\"a.png\">|<img src=\"b.png\">;нет|A"} << QStringList{"a.png=A", "b.png=B"}
        << QStringList();
    QTest::newRow("one picture in two questions is one file")
        << quiz({choice("Первый", "<img src=\"@@PLUGINFILE@@/image.png\">", yesNo, "true", file("image.png", "same")),
                 choice("Второй", "<img src=\"@@PLUGINFILE@@/image.png\">", yesNo, "true", file("image.png", "same"))})
        << QStringList{"<img src=\"image.png\">|да;нет|A", "<img src=\"image.png\">|да;нет|A"}
        << QStringList{"image.png=same"} << QStringList();
    QTest::newRow("different pictures of one name, in any letter case, are kept apart")
        << quiz({choice("1", "<img src=\"@@PLUGINFILE@@/image.png\">", yesNo, "true", file("image.png", "one")),
                 choice("2", "<img src=\"@@PLUGINFILE@@/image.png\">", yesNo, "true", file("image.png", "two")),
                 choice("3", "<img src=\"@@PLUGINFILE@@/IMAGE.PNG\">", yesNo, "true", file("IMAGE.PNG", "three"))})
        << QStringList{"<img src=\"image.png\">|да;нет|A", "<img src=\"image-2.png\">|да;нет|A",
                       "<img src=\"IMAGE-3.png\">|да;нет|A"}
        << QStringList{"image.png=one", "image-2.png=two", "IMAGE-3.png=three"} << QStringList();
    QTest::newRow("names that would leave the folder, hide or name a device")
        << quiz({choice("Имена",
                        "<img src=\"@@PLUGINFILE@@/..%2F..%2Fevil.png\"><img src=\"@@PLUGINFILE@@/.htaccess.png\">"
                        "<img src=\"@@PLUGINFILE@@/CON.gif\">",
                        yesNo, "true", file("../../evil.png", "e") + file(".htaccess.png", "h") + file("CON.gif", "c"))})
        << QStringList{"<img src=\"evil.png\"><img src=\"htaccess.png\"><img src=\"picture-CON.gif\">|да;нет|A"}
        << QStringList{"evil.png=e", "htaccess.png=h", "picture-CON.gif=c"}
        << QStringList{"3: «Имена»: рисунок «../../evil.png» записан в папку теста под именем evil.png",
                       "3: «Имена»: рисунок «.htaccess.png» записан в папку теста под именем htaccess.png"};
    QTest::newRow("a file that no text shows is not written")
        << quiz({choice("Лишний файл", "Вопрос", yesNo, "true", file("unused.png", "u"))})
        << QStringList{"Вопрос|да;нет|A"} << QStringList() << QStringList();
    QTest::newRow("a picture without its file, or of another answer's files: dropped and noted")
        << quiz({question("multichoice", "Чужой", "Вопрос<img src=\"@@PLUGINFILE@@/missing.png\">",
                          answer("100", "да<img src=\"@@PLUGINFILE@@/b.png\">")
                              + answer("0", "нет<img src=\"@@PLUGINFILE@@/b.png\">", file("b.png", "B")))})
        << QStringList{"Вопрос|да;нет<img src=\"b.png\">|A"} << QStringList{"b.png=B"}
        << QStringList{"3: «Чужой»: из текста убрано: рисунок @@PLUGINFILE@@/missing.png, рисунок @@PLUGINFILE@@/b.png"};
    QTest::newRow("a file that is no picture the viewer shows safely: dropped and noted")
        << quiz({choice("SVG", "Вопрос<img src=\"@@PLUGINFILE@@/scheme.svg\">", yesNo, "true",
                        file("scheme.svg", "<svg onload=\"alert(1)\"/>"))})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «SVG»: из текста убрано: рисунок @@PLUGINFILE@@/scheme.svg"};
    QTest::newRow("a damaged picture: the question left out")
        << quiz({choice("Битый", "<img src=\"@@PLUGINFILE@@/a.png\">", yesNo, "true",
                        "<file name=\"a.png\" path=\"/\" encoding=\"base64\">!!не base64!!</file>"),
                 Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Битый»: рисунок «a.png» повреждён: это не base64; вопрос пропущен"};
    QTest::newRow("a picture of more than 8 MB: the question left out")
        << quiz({choice("Большой", "<img src=\"@@PLUGINFILE@@/big.png\">", yesNo, "true",
                        file("big.png", QByteArray(QuestionBank::MaxPictureSize + 1, 'x'))),
                 Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList()
        << QStringList{"3: «Большой»: рисунок «big.png» больше 8 МБ; вопрос пропущен"};
    QTest::newRow("the pictures of a question left out are not written")
        << quiz({question("essay", "Эссе", "<img src=\"@@PLUGINFILE@@/a.png\">", QString(), file("a.png", "A")), Good})
        << QStringList{"Вопрос|да;нет|A"} << QStringList() << QStringList{"3: «Эссе»: вопрос-эссе пропущен"};
}

void TestMoodleXml::pictures()
{
    QFETCH(QByteArray, bank);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, notes);

    const QuestionBank read = parse(bank);
    compareRemarks(read.errors, {});
    QCOMPARE(brief(read.questions), questions);
    QCOMPARE(shown(read.pictures), pictures);
    compareRemarks(read.notes, notes);
}

void TestMoodleXml::hostile_data()
{
    QTest::addColumn<QByteArray>("bank");
    QTest::addColumn<QStringList>("errors");

    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    QByteArray laughs = "<!DOCTYPE quiz [<!ENTITY l0 \"ha\">";
    for (int i = 1; i <= 10; ++i) {
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">")
                      .arg(i)
                      .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                      .toLatin1();
    }
    laughs += "]>\n<quiz><question type=\"multichoice\"><name><text>&l10;</text></name></question></quiz>\n";
    QTest::newRow("entities that grow (a billion laughs)")
        << declaration + laughs << QStringList{"2: объявления сущностей <!ENTITY> в банке вопросов не принимаются"};
    QTest::newRow("an entity naming a file of the machine")
        << declaration + "<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<quiz>&x;</quiz>\n"
        << QStringList{"2: объявления сущностей"};
    QTest::newRow("a DTD from the web and an entity of it")
        << declaration + "<!DOCTYPE quiz SYSTEM \"http://example.invalid/quiz.dtd\">\n<quiz>\n&x;</quiz>\n"
        << QStringList{"4: ссылка на сущность &x; не принимается"};
    QTest::newRow("an HTML entity outside CDATA")
        << quiz({"<question type=\"multichoice\"><name><text>a&nbsp;b</text></name></question>"})
        << QStringList{"3: XML не читается: Entity 'nbsp' not declared"};
    QTest::newRow("the file ends inside the bank")
        << declaration + "<quiz>\n<question type=\"multichoice\"><name>" << QStringList{"3: файл обрывается"};
    QTest::newRow("another root than <quiz>")
        << declaration + "<html><body><p>Вопросы</p></body></html>\n"
        << QStringList{"2: корневой элемент <html>, а банк Moodle XML начинается с <quiz>"};
    QTest::newRow("a tag closed by another")
        << quiz({"<question type=\"multichoice\"><name><text>a</name></text></question>"})
        << QStringList{"3: XML не читается"};
    QTest::newRow("a text without end beyond 16 MB")
        << declaration + "<quiz>\n<question type=\"multichoice\"><name><text>" + QByteArray(17 * 1024 * 1024, 'a')
        << QStringList{"3: кусок XML длиннее 16 МБ (текст или тег без конца): банк не читается"};
    QTest::newRow("a tag without end beyond 16 MB")
        << declaration + "<quiz>\n<question type=\"" + QByteArray(17 * 1024 * 1024, 'a')
        << QStringList{"3: кусок XML длиннее 16 МБ"};
}

// Nothing of such a bank is taken, and the reading stops at once.
void TestMoodleXml::hostile()
{
    QFETCH(QByteArray, bank);
    QFETCH(QStringList, errors);

    const QuestionBank read = parse(bank);
    compareRemarks(read.errors, errors);
    QVERIFY(read.questions.empty());
    QVERIFY(read.pictures.empty());
}

void TestMoodleXml::picturesBeyondWhatABankCarries()
{
    // Nine pictures of 7.5 MB: each within its bound, all of them beyond the bank's.
    ManyPictures bank(9, QuestionBank::MaxPictureSize / 16 * 15);
    const QuestionBank read = QuestionBank::parseMoodleXml(bank, File);
    compareRemarks(read.errors, {"11: «Вопрос 9»: рисунки банка вместе больше 64 МБ; импортируйте его по частям, "
                                 "по категориям"});
    qsizetype total = 0;
    for (const BankPicture &picture : read.pictures)
        total += picture.bytes.size();
    QVERIFY(total <= QuestionBank::MaxPicturesSize);
    QCOMPARE(read.pictures.size(), std::size_t(8));
}

void TestMoodleXml::category_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("a category with its subcategories; notes only from inside it")
        << "Электричество" << QStringList{"Ток?|а;б|A", "Ом?|а;б|A"} << QStringList()
        << QStringList{"0: вопросов вне категории «Электричество»: 1, они не импортированы",
                       "3: запись категории «$course$/top/Электричество»",
                       "5: запись категории «$course$/top/Электричество/Закон Ома»",
                       "7: «Ом прав»: вопрос «верно/неверно» пропущен"};
    QTest::newRow("the path as the bank writes it, in other letter case")
        << "$course$/top/электричество/закон ома" << QStringList{"Ом?|а;б|A"} << QStringList()
        << QStringList{"0: вопросов вне категории «$course$/top/электричество/закон ома»: 2",
                       "5: запись категории «$course$/top/Электричество/Закон Ома»",
                       "7: «Ом прав»: вопрос «верно/неверно» пропущен"};
    QTest::newRow("no such category: the categories the bank has")
        << "Оптика" << QStringList() << QStringList{"0: в банке нет категории «Оптика»; в нём есть: Электричество; "
                                                    "Электричество/Закон Ома; Механика"}
        << QStringList();
}

void TestMoodleXml::category()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, notes);

    const QuestionBank read =
        parse(quiz({categoryEntry("$course$/top/Электричество"), choice("Ток", "Ток?", {"100:а", "0:б"}),
                    categoryEntry("$course$/top/Электричество/Закон Ома"), choice("Ом", "Ом?", {"100:а", "0:б"}),
                    question("truefalse", "Ом прав", "Ом прав", answers({"100:true", "0:false"})),
                    categoryEntry("$course$/top/Механика"), choice("Путь", "Путь?", {"100:а", "0:б"})}),
              chosen);
    QCOMPARE(brief(read.questions), questions);
    compareRemarks(read.errors, errors);
    compareRemarks(read.notes, notes);
}

void TestMoodleXml::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString bank = QString::fromUtf8(quiz({choice("Ток", "Единица тока?", {"100:ампер", "0:вольт"})}));
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + bank.toUtf8();
    QStringEncoder cp1251("windows-1251");
    QTest::newRow("windows-1251, as declared")
        << QByteArray(cp1251.encode(QString(bank).replace("UTF-8", "windows-1251")));
    QTest::newRow("no declaration, blanks before <quiz>") << QString(bank).remove(0, bank.indexOf(u'\n') + 1).prepend("\n  ").toUtf8();
}

// A bank file told from Aiken and GIFT by its first bytes, whatever its name, and read as its declaration says.
void TestMoodleXml::encodings()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("bank.txt");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const QuestionBank read = QuestionBank::read(path);
    BankRemarks::compare(read.errors, {}, path);
    QCOMPARE(brief(read.questions), QStringList{"Единица тока?|ампер;вольт|A"});
}

void TestMoodleXml::writtenBankReadsBack()
{
    BankQuestion scheme;
    scheme.text = "<p>Что на <b>схеме</b>?</p><img src=\"a.png\" alt=\"схема\">";
    scheme.options = QStringList{"резистор", "<img src=\"Рис_2.png\"> конденсатор", "<p>a</p><p>b</p>"};
    scheme.right = 2;
    scheme.html = true;
    scheme.name = "Схема";
    BankQuestion plain;
    plain.text = "2 < 3 & 4?";
    plain.options = QStringList{"да", "нет"};
    plain.right = 1;
    const std::vector<BankPicture> pictures{{"unused.png", "u"}, {"a.png", "A"}, {"Рис_2.png", QByteArray(3000, '\x89')}};

    const QByteArray written = MoodleXmlFormat::write({scheme, plain}, pictures, "$course$/Тест");
    QVERIFY(written.contains("@@PLUGINFILE@@/%D0%A0%D0%B8%D1%81_2.png"));
    QVERIFY(written.contains("<file name=\"Рис_2.png\" path=\"/\" encoding=\"base64\">"));
    QVERIFY(!written.contains("unused.png"));

    const QuestionBank read = parse(written);
    compareRemarks(read.errors, {});
    compareRemarks(read.notes, {"3: запись категории «$course$/Тест»"});
    QCOMPARE(read.questions.size(), std::size_t(2));
    QVERIFY(read.questions[0] == scheme);
    QCOMPARE(read.questions[0].name, scheme.name);
    QCOMPARE(brief({read.questions[1]}), QStringList{"2 &lt; 3 &amp; 4?|да;нет|A"});
    QCOMPARE(read.questions[1].name, plain.text);
    QCOMPARE(read.pictures, (std::vector<BankPicture>{pictures[1], pictures[2]}));
}

void TestMoodleXml::mixedBanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("notes");

    const QString leftOut = QStringLiteral(" пропущен: в тест входят только вопросы с одним правильным ответом из двух–пяти");
    QTest::newRow("GIFT") << "mixed.gift" << 8 << QStringList()
                          << QStringList{"17: 6 вариантов ответа, а в окне теста пять кнопок ответа, A–E; вопрос пропущен",
                                         "19: вопрос «верно/неверно»" + leftOut, "21: вопрос «верно/неверно»" + leftOut,
                                         "23: вопрос с кратким ответом" + leftOut, "25: вопрос на соответствие" + leftOut,
                                         "31: числовой вопрос" + leftOut, "33: числовой вопрос" + leftOut,
                                         "35: числовой вопрос" + leftOut, "40: числовой вопрос" + leftOut,
                                         "42: вопрос-эссе" + leftOut,
                                         "44: вопрос с несколькими правильными ответами (веса %…%)" + leftOut,
                                         "51: вопрос с несколькими правильными ответами (веса %…%)" + leftOut,
                                         "53: вопрос с несколькими правильными ответами «=»" + leftOut,
                                         "55: текст без блока ответов { } (описание) пропущен"};
    QTest::newRow("Moodle XML") << "mixed.xml" << 5 << QStringList{"Схема_1.png", "image.png", "image-2.png"}
                                << QStringList{"4: запись категории «$course$/top/Электротехника»",
                                               "115: «Проводники»: вопрос с несколькими ответами (флажками)" + leftOut,
                                               "164: «Шесть ответов»: 6 вариантов ответа",
                                               "231: «Частичный балл»: вопрос с частично верными ответами (доля от 0 до 100)" + leftOut,
                                               "280: «Электроны»: вопрос «верно/неверно»" + leftOut,
                                               "309: «Единица заряда»: вопрос с кратким ответом" + leftOut,
                                               "333: «Килоом»: числовой вопрос" + leftOut,
                                               "358: «Величины и единицы»: вопрос на соответствие" + leftOut,
                                               "388: «Опыт Эрстеда»: вопрос-эссе" + leftOut,
                                               "409: «Пропуски»: вопрос с вложенными ответами" + leftOut,
                                               "426: «Введение»: вопрос-описание" + leftOut,
                                               "443: запись категории «$course$/top/Электротехника/Цепи»",
                                               "454: «Закон Ома, расчёт»: вычисляемый вопрос" + leftOut,
                                               "483: «Перетащите слова»: вопрос типа «ddwtos»" + leftOut,
                                               "551: «Из интернета»: из текста убрано: обработчик onclick, <script>, "
                                               "рисунок http://example.invalid/track.gif, <iframe>",
                                               "656: «Выбор пропущенных слов»: вопрос типа «gapselect»" + leftOut};
}

// A bank of every kind of question, mixed as classroom systems' own examples
// mix them: the one-answer questions become the test, every other is named.
void TestMoodleXml::mixedBanks()
{
    QFETCH(QString, name);
    QFETCH(int, questions);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, notes);

    const QString path = QStringLiteral(KORVELTA_FIXTURES "/banks/") + name;
    const QuestionBank read = QuestionBank::read(path);
    BankRemarks::compare(read.errors, {}, path);
    QCOMPARE(int(read.questions.size()), questions);
    QStringList names;
    for (const BankPicture &picture : read.pictures)
        names << picture.name;
    QCOMPARE(names, pictures);
    BankRemarks::compare(read.notes, notes, path);
    for (const BankQuestion &question : read.questions) {
        QVERIFY2(question.right >= 1 && question.right <= question.options.size(), qPrintable(question.text));
        QVERIFY(!question.text.contains(QLatin1String("script")));
    }
}

QTEST_APPLESS_MAIN(TestMoodleXml)
#include "tst_moodlexml.moc"
