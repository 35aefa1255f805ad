#include "MoodleXmlFormat.h"

#include "BankCategories.h"
#include "QuestionHtml.h"

#include <QIODevice>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>
#include <memory>

namespace MoodleXmlFormat {

namespace {

const QLatin1String PluginFile("@@PLUGINFILE@@/");
constexpr qint64 ChunkSize = 64 * 1024;
// Base64 of the largest picture, with room for line breaks.
constexpr qsizetype MaxBase64 = Limits::Picture / 3 * 4 + Limits::Picture / 8;

// One element of a question as read: its text bounded, a <file>'s bytes decoded.
struct Node
{
    QString name;
    QXmlStreamAttributes attributes;
    qint64 line = 0;
    QString text;
    QByteArray data;
    bool cut = false;     // text or picture beyond its bound
    bool damaged = false; // a <file> that is not base64
    std::vector<std::unique_ptr<Node>> children;

    const Node *child(QLatin1String wanted) const
    {
        for (const auto &node : children) {
            if (node->name == wanted)
                return node.get();
        }
        return nullptr;
    }
    std::vector<const Node *> all(QLatin1String wanted) const
    {
        std::vector<const Node *> found;
        for (const auto &node : children) {
            if (node->name == wanted)
                found.push_back(node.get());
        }
        return found;
    }
    QString attribute(QLatin1String wanted) const { return attributes.value(wanted).toString(); }
    // The <text> inside, as Moodle writes names, question texts and answers.
    const Node *textNode() const { return child(QLatin1String("text")); }
    QString textOf(QLatin1String wanted) const
    {
        const Node *node = child(wanted);
        const Node *text = node ? node->textNode() : nullptr;
        return text ? text->text : QString();
    }
};

// The XML read from a device piece by piece: a piece that does not end within
// Limits::Piece stops the reading, so one endless text or tag cannot fill the memory.
class Input
{
public:
    explicit Input(QIODevice &in)
        : m_in(in)
    {
        // Nothing beyond the five entities of XML and character references is
        // taken (see Reader), so no entity may grow at all.
        m_xml.setNamespaceProcessing(false);
    }

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const auto token = m_xml.readNext();
            if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_pending = 0;
                return token;
            }
            if (m_pending > Limits::Piece) {
                m_tooLong = true;
                return QXmlStreamReader::Invalid;
            }
            const QByteArray chunk = m_in.read(ChunkSize);
            if (chunk.isEmpty())
                return QXmlStreamReader::Invalid;
            m_pending += chunk.size();
            m_xml.addData(chunk);
        }
    }

    const QXmlStreamReader &xml() const { return m_xml; }
    bool tooLong() const { return m_tooLong; }

private:
    QIODevice &m_in;
    QXmlStreamReader m_xml;
    qint64 m_pending = 0;
    bool m_tooLong = false;
};

QString kindName(const QString &type)
{
    static const std::map<QString, QString> kinds = {
        {QStringLiteral("truefalse"), QStringLiteral("вопрос «верно/неверно»")},
        {QStringLiteral("shortanswer"), QStringLiteral("вопрос с кратким ответом")},
        {QStringLiteral("numerical"), QStringLiteral("числовой вопрос")},
        {QStringLiteral("matching"), QStringLiteral("вопрос на соответствие")},
        {QStringLiteral("essay"), QStringLiteral("вопрос-эссе")},
        {QStringLiteral("cloze"), QStringLiteral("вопрос с вложенными ответами")},
        {QStringLiteral("multianswer"), QStringLiteral("вопрос с вложенными ответами")},
        {QStringLiteral("description"), QStringLiteral("вопрос-описание")},
        {QStringLiteral("calculated"), QStringLiteral("вычисляемый вопрос")},
        {QStringLiteral("calculatedsimple"), QStringLiteral("вычисляемый вопрос")},
        {QStringLiteral("calculatedmulti"), QStringLiteral("вычисляемый вопрос")},
        {QStringLiteral("random"), QStringLiteral("случайный вопрос")},
        {QStringLiteral("randomsamatch"), QStringLiteral("случайный вопрос на соответствие")},
    };
    if (type.isEmpty())
        return QStringLiteral("вопрос без типа");
    const auto found = kinds.find(type);
    return found != kinds.end() ? found->second : QStringLiteral("вопрос типа «%1»").arg(type);
}

// "@@PLUGINFILE@@/sub/my%20pic.png?time=1" names the file "my pic.png" of path "/sub/".
std::optional<QString> pluginFilePath(const QString &src)
{
    if (!src.startsWith(PluginFile))
        return std::nullopt;
    QString rest = src.mid(PluginFile.size());
    const auto end = std::find_if(rest.cbegin(), rest.cend(), [](QChar c) { return c == u'?' || c == u'#'; });
    rest.truncate(end - rest.cbegin());
    return QLatin1Char('/') + QUrl::fromPercentEncoding(rest.toUtf8());
}

QString filePath(const Node &file)
{
    QString path = file.attribute(QLatin1String("path"));
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + file.attribute(QLatin1String("name"));
}

// Names the pictures of the bank's questions: a safe name each, the same
// picture once, two different pictures of one name apart ("image.png",
// "image-2.png"). A question's pictures are held apart until the question is
// taken, so that a question left out writes none.
class Pictures
{
public:
    explicit Pictures(std::vector<BankPicture> &bank)
        : m_bank(bank)
    {
    }

    // The file name for a picture of a question being read.
    QString name(const QString &wanted, const QByteArray &bytes)
    {
        const QString base = QuestionHtml::pictureName(wanted);
        const qsizetype dot = base.lastIndexOf(u'.');
        for (int n = 1;; ++n) {
            const QString candidate =
                n == 1 ? base : QStringLiteral("%1-%2%3").arg(base.left(dot)).arg(n).arg(base.mid(dot));
            const BankPicture *same = find(candidate);
            if (!same) {
                m_pending.push_back({candidate, bytes});
                return candidate;
            }
            if (same->bytes == bytes)
                return same->name;
        }
    }

    // The pictures of the question read are the bank's; false when they would take it beyond Limits::Pictures.
    bool take()
    {
        qsizetype size = m_size;
        for (const BankPicture &picture : m_pending)
            size += picture.bytes.size();
        if (size > Limits::Pictures) {
            m_pending.clear();
            return false;
        }
        m_size = size;
        m_bank.insert(m_bank.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        return true;
    }
    void drop() { m_pending.clear(); }

private:
    const BankPicture *find(const QString &name) const
    {
        const std::vector<BankPicture> *lists[] = {&m_bank, &m_pending};
        for (const std::vector<BankPicture> *list : lists) {
            for (const BankPicture &picture : *list) {
                if (picture.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &picture;
            }
        }
        return nullptr;
    }

    std::vector<BankPicture> &m_bank;
    std::vector<BankPicture> m_pending;
    qsizetype m_size = 0;
};

class Reader
{
public:
    Reader(QIODevice &in, const QString &fileName, BankCategories &categories, QuestionBank &bank)
        : m_input(in)
        , m_file(fileName)
        , m_categories(categories)
        , m_bank(bank)
        , m_pictures(bank.pictures)
    {
    }

    void run()
    {
        int depth = 0;
        bool root = false;
        for (;;) {
            switch (next()) {
            case QXmlStreamReader::Invalid:
                return;
            case QXmlStreamReader::EndDocument:
                return;
            case QXmlStreamReader::StartElement:
                if (!root) {
                    root = true;
                    if (xml().name() != QLatin1String("quiz")) {
                        error(xml().lineNumber(),
                              QStringLiteral("корневой элемент <%1>, а банк Moodle XML начинается с <quiz>")
                                  .arg(xml().name()));
                        return;
                    }
                } else if (depth == 1 && xml().name() == QLatin1String("question")) {
                    Node question = start();
                    if (!read(question))
                        return;
                    take(question);
                    if (m_stopped)
                        return;
                    continue;
                }
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
    }

private:
    const QXmlStreamReader &xml() const { return m_input.xml(); }

    // The next token, with what the bank may not hold turned into an error;
    // Invalid when the reading stops.
    QXmlStreamReader::TokenType next()
    {
        const auto token = m_input.next();
        const qint64 line = xml().lineNumber();
        if (token == QXmlStreamReader::Invalid) {
            if (m_input.tooLong()) {
                error(line, QStringLiteral("кусок XML длиннее %1 МБ (текст или тег без конца): банк не читается")
                                .arg(Limits::Piece / (1024 * 1024)));
            } else if (xml().error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                error(line, QStringLiteral("файл обрывается: XML не закончен"));
            } else {
                error(line, QStringLiteral("XML не читается: %1").arg(xml().errorString()));
            }
            return token;
        }
        if (token == QXmlStreamReader::DTD
            && (!xml().entityDeclarations().isEmpty() || !xml().notationDeclarations().isEmpty())) {
            // Entities are how an XML bomb grows and how a file reaches others; a bank needs none.
            error(line, QStringLiteral("объявления сущностей <!ENTITY> в банке вопросов не принимаются"));
            return QXmlStreamReader::Invalid;
        }
        if (token == QXmlStreamReader::EntityReference) {
            error(line, QStringLiteral("ссылка на сущность &%1; не принимается: в банке годятся только &amp; &lt; "
                                       "&gt; &quot; &apos; и коды символов")
                            .arg(xml().name()));
            return QXmlStreamReader::Invalid;
        }
        return token;
    }

    Node start() const
    {
        Node node;
        node.name = xml().name().toString();
        node.attributes = xml().attributes();
        node.line = xml().lineNumber();
        return node;
    }

    // The element just started, to its end tag, within the bounds of a question.
    bool read(Node &top)
    {
        // Elements beyond the bounds are read past, as null entries.
        std::vector<Node *> open{&top};
        int elements = 1;
        while (!open.empty()) {
            switch (next()) {
            case QXmlStreamReader::Invalid:
            case QXmlStreamReader::EndDocument:
                return false;
            case QXmlStreamReader::StartElement: {
                Node *parent = open.back();
                if (!parent || ++elements > Limits::Elements || int(open.size()) >= Limits::Depth) {
                    top.cut = true;
                    open.push_back(nullptr);
                    break;
                }
                parent->children.push_back(std::make_unique<Node>(start()));
                open.push_back(parent->children.back().get());
                break;
            }
            case QXmlStreamReader::Characters:
                if (open.back())
                    append(*open.back(), xml().text());
                break;
            case QXmlStreamReader::EndElement:
                if (open.back() && open.back()->name == QLatin1String("file"))
                    decode(*open.back());
                open.pop_back();
                break;
            default:
                break;
            }
        }
        return true;
    }

    static void append(Node &node, QStringView text)
    {
        const qsizetype bound = node.name == QLatin1String("file") ? MaxBase64 : Limits::Text;
        if (node.cut || node.text.size() + text.size() > bound) {
            node.cut = true;
            node.text.clear();
            return;
        }
        node.text += text;
    }

    static void decode(Node &file)
    {
        if (file.cut)
            return;
        QByteArray base64;
        base64.reserve(file.text.size());
        for (const QChar c : std::as_const(file.text)) {
            if (c.isSpace())
                continue;
            if (c.unicode() > 0x7F) {
                file.damaged = true;
                break;
            }
            base64 += char(c.unicode());
        }
        file.text.clear();
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (file.damaged || !decoded
            || file.attribute(QLatin1String("encoding")).compare(QLatin1String("base64"), Qt::CaseInsensitive) != 0) {
            file.damaged = true;
            return;
        }
        if (decoded.decoded.size() > Limits::Picture) {
            file.cut = true;
            return;
        }
        file.data = decoded.decoded;
    }

    // A question read whole: a test question, a note, an error, or a category.
    void take(const Node &question)
    {
        const QString type = question.attribute(QLatin1String("type"));
        const qint64 line = question.line;
        if (type == QLatin1String("category")) {
            const Node *category = question.child(QLatin1String("category"));
            const Node *text = category ? category->textNode() : nullptr;
            const QString path = (text ? text->text : category ? category->text : QString()).trimmed();
            m_categories.enter(path);
            if (m_categories.keepsCurrent())
                note(line, QStringLiteral("запись категории «%1»: не вопрос, пропущена").arg(path));
            return;
        }
        if (!m_categories.keep())
            return;
        const QString name = question.textOf(QLatin1String("name")).simplified();
        const QString label = name.isEmpty() ? QStringLiteral("вопрос без имени") : QStringLiteral("«%1»").arg(name);
        const auto leftOut = [&](const QString &why) { note(line, QStringLiteral("%1: %2").arg(label, why)); };

        if (question.cut) {
            leftOut(QStringLiteral("в вопросе больше %1 элементов XML или они вложены глубже %2; вопрос пропущен")
                        .arg(Limits::Elements)
                        .arg(Limits::Depth));
            return;
        }
        if (type != QLatin1String("multichoice")) {
            leftOut(QuestionBank::leftOut(kindName(type)));
            return;
        }
        const Node *single = question.child(QLatin1String("single"));
        const QString singleValue = single ? single->text.trimmed().toLower() : QString();
        if (singleValue == QLatin1String("false") || singleValue == QLatin1String("0")) {
            leftOut(QuestionBank::leftOut(QStringLiteral("вопрос с несколькими ответами (флажками)")));
            return;
        }

        const std::vector<const Node *> answers = question.all(QLatin1String("answer"));
        const std::size_t errorsBefore = m_bank.errors.size();
        int right = 0;
        int rightCount = 0;
        int partial = 0;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const QString fraction = answers[i]->attribute(QLatin1String("fraction")).trimmed();
            bool ok = true;
            const double value = fraction.isEmpty() ? 0 : QString(fraction).replace(u',', u'.').toDouble(&ok);
            if (!ok) {
                error(answers[i]->line,
                      QStringLiteral("%1: доля ответа fraction=\"%2\" не число").arg(label, fraction));
                continue;
            }
            if (value >= 99.999) {
                ++rightCount;
                right = right == 0 ? int(i) + 1 : right;
            } else if (value > 0.001) {
                ++partial;
            }
        }
        if (m_bank.errors.size() > errorsBefore)
            return;
        if (partial > 0) {
            leftOut(QuestionBank::leftOut(QStringLiteral("вопрос с частично верными ответами (доля от 0 до 100)")));
            return;
        }
        if (rightCount > 1) {
            leftOut(QuestionBank::leftOut(QStringLiteral("вопрос с несколькими правильными ответами")));
            return;
        }
        if (const auto reason = QuestionBank::cannotHold(qsizetype(answers.size()))) {
            leftOut(*reason + QStringLiteral("; вопрос пропущен"));
            return;
        }
        if (rightCount == 0) {
            error(line,
                  QStringLiteral("%1: нет правильного ответа: ни у одного варианта нет fraction=\"100\"").arg(label));
            return;
        }

        const Node *questionText = question.child(QLatin1String("questiontext"));
        std::vector<const Node *> parts{questionText};
        parts.insert(parts.end(), answers.begin(), answers.end());
        for (const Node *part : parts) {
            const Node *text = part ? part->textNode() : nullptr;
            if (text && text->cut) {
                leftOut(QStringLiteral("текст длиннее %1 КБ; вопрос пропущен").arg(Limits::Text / 1024));
                return;
            }
        }

        BankQuestion taken;
        taken.line = int(line);
        taken.html = true;
        taken.name = name;
        taken.right = right;
        QStringList removed;
        PictureRemarks pictures;
        const auto cleaned = [&](const Node *part) {
            const QuestionHtml::Cleaned result = QuestionHtml::clean(html(part), lookup(part, pictures));
            for (const QString &what : result.removed) {
                if (!removed.contains(what))
                    removed << what;
            }
            return result.html;
        };
        taken.text = cleaned(questionText);
        for (const Node *answer : answers)
            taken.options << QuestionHtml::withoutOuterParagraph(cleaned(answer));
        if (!pictures.problem.isEmpty()) {
            m_pictures.drop();
            leftOut(pictures.problem + QStringLiteral("; вопрос пропущен"));
            return;
        }

        if (QuestionHtml::isBlank(taken.text))
            error(line, QStringLiteral("%1: пустой текст вопроса").arg(label));
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (QuestionHtml::isBlank(taken.options.at(qsizetype(i))))
                error(answers[i]->line,
                      QStringLiteral("%1: пустой вариант ответа %2").arg(label).arg(QuestionBank::letter(int(i) + 1)));
        }
        if (m_bank.errors.size() > errorsBefore) {
            m_pictures.drop();
            return;
        }
        if (!m_pictures.take()) {
            error(line,
                  QStringLiteral("%1: рисунки банка вместе больше %2 МБ; импортируйте его по частям, по категориям")
                      .arg(label)
                      .arg(Limits::Pictures / (1024 * 1024)));
            m_stopped = true;
            return;
        }
        if (!removed.isEmpty())
            note(line, QStringLiteral("%1: из текста убрано: %2").arg(label, removed.join(QStringLiteral(", "))));
        for (const QString &renamed : std::as_const(pictures.renamed))
            note(line, QStringLiteral("%1: %2").arg(label, renamed));
        m_bank.questions.push_back(taken);
    }

    // The HTML of a question text or an answer, whatever format it was written in.
    static QString html(const Node *part)
    {
        const Node *text = part ? part->textNode() : nullptr;
        if (!text)
            return {};
        const QString format = part->attribute(QLatin1String("format"));
        if (format == QLatin1String("plain_text") || format == QLatin1String("markdown"))
            return QuestionHtml::fromPlain(text->text);
        return text->text;
    }

    struct PictureRemarks
    {
        // Why the question cannot be taken: a picture too large or damaged.
        QString problem;
        // Pictures whose names would have led out of the folder or hidden them.
        QStringList renamed;
    };

    // Where an img of this part shows a picture of its own <file> elements.
    QuestionHtml::PictureLookup lookup(const Node *part, PictureRemarks &remarks)
    {
        return [this, part, &remarks](const QString &src) -> std::optional<QString> {
            const auto path = pluginFilePath(src);
            if (!path || !part)
                return std::nullopt;
            const Node *file = nullptr;
            for (const Node *candidate : part->all(QLatin1String("file"))) {
                if (filePath(*candidate) == *path)
                    file = candidate;
            }
            for (const Node *candidate : part->all(QLatin1String("file"))) {
                if (!file && filePath(*candidate).compare(*path, Qt::CaseInsensitive) == 0)
                    file = candidate;
            }
            const QString shown = file ? file->attribute(QLatin1String("name")) : QString();
            if (!file || QuestionHtml::pictureName(shown).isEmpty())
                return std::nullopt;
            if (file->cut) {
                remarks.problem = QStringLiteral("рисунок «%1» больше %2 МБ").arg(shown).arg(Limits::Picture / (1024 * 1024));
                return std::nullopt;
            }
            if (file->damaged) {
                remarks.problem = QStringLiteral("рисунок «%1» повреждён: это не base64").arg(shown);
                return std::nullopt;
            }
            const QString name = m_pictures.name(shown, file->data);
            if (shown.contains(u'/') || shown.contains(u'\\') || shown.startsWith(u'.')) {
                const QString remark = QStringLiteral("рисунок «%1» записан в папку теста под именем %2").arg(shown, name);
                if (!remarks.renamed.contains(remark))
                    remarks.renamed << remark;
            }
            return name;
        };
    }

    void error(qint64 line, const QString &text) { m_bank.errors.push_back({m_file, int(line), text}); }
    void note(qint64 line, const QString &text) { m_bank.notes.push_back({m_file, int(line), text}); }

    Input m_input;
    QString m_file;
    BankCategories &m_categories;
    QuestionBank &m_bank;
    Pictures m_pictures;
    bool m_stopped = false;
};

void writeText(QXmlStreamWriter &xml, const QString &element, const QString &text)
{
    xml.writeStartElement(element);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

// An HTML text with its pictures as Moodle keeps them: "@@PLUGINFILE@@/name" and a <file> each.
void writeHtml(QXmlStreamWriter &xml, const QString &html, const std::map<QString, const BankPicture *> &pictures)
{
    QStringList used;
    const QuestionHtml::PictureLookup lookup = [&](const QString &src) -> std::optional<QString> {
        if (!pictures.count(src))
            return std::nullopt;
        if (!used.contains(src))
            used << src;
        return PluginFile + QString::fromUtf8(QUrl::toPercentEncoding(src));
    };
    xml.writeStartElement(QStringLiteral("text"));
    xml.writeCDATA(QuestionHtml::clean(html, lookup).html);
    xml.writeEndElement();
    for (const QString &name : used) {
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
        xml.writeCharacters(QString::fromLatin1(pictures.at(name)->bytes.toBase64()));
        xml.writeEndElement();
    }
}

QString questionName(const BankQuestion &question, int number)
{
    if (!question.name.isEmpty())
        return question.name;
    const QString text = question.html ? QuestionHtml::plainText(question.text) : question.text.simplified();
    if (text.isEmpty())
        return QStringLiteral("Вопрос %1").arg(number);
    return text.size() > 60 ? text.left(59) + QStringLiteral("…") : text;
}

} // namespace

void parse(QIODevice &in, const QString &fileName, BankCategories &categories, QuestionBank &bank)
{
    Reader(in, fileName, categories, bank).run();
}

QByteArray write(const std::vector<BankQuestion> &questions, const std::vector<BankPicture> &pictures,
                 const QString &category)
{
    std::map<QString, const BankPicture *> byName;
    for (const BankPicture &picture : pictures)
        byName[picture.name] = &picture;

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    if (!category.isEmpty()) {
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
        writeText(xml, QStringLiteral("category"), category);
        xml.writeEndElement();
    }
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const BankQuestion &question = questions[i];
        const auto html = [&](const QString &text) { return question.html ? text : QuestionHtml::fromPlain(text); };
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        writeText(xml, QStringLiteral("name"), questionName(question, int(i) + 1));
        xml.writeStartElement(QStringLiteral("questiontext"));
        xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
        writeHtml(xml, html(question.text), byName);
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        xml.writeTextElement(QStringLiteral("single"), QStringLiteral("true"));
        // The key names the options by their place: Moodle keeps the order the test window shows.
        xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
        xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("ABCD"));
        for (qsizetype j = 0; j < question.options.size(); ++j) {
            xml.writeStartElement(QStringLiteral("answer"));
            xml.writeAttribute(QStringLiteral("fraction"),
                               j + 1 == question.right ? QStringLiteral("100") : QStringLiteral("0"));
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            writeHtml(xml, html(question.options.at(j)), byName);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace MoodleXmlFormat
