/*
 * Cleans question HTML by running a forgiving tokenizer over it and rebuilding only the
 * whitelisted elements and attributes. It also offers helpers that read HTML back: its plain text,
 * its picture sources, and its content without an outer paragraph. Tokenizer turns the text into
 * Text, Start, End and Other tokens, decoding entities as it goes. Cleaner pulls tokens one by
 * one, writes escaped text and rebuilt tags into its Cleaned result, and keeps a stack of open
 * elements so that every kept start tag gets its end tag. For raw-text and dropped elements,
 * Cleaner moves the shared Tokenizer past their content, so nothing inside them reaches the
 * output. pictureName turns any file name into a plain picture name, and isPictureName tests
 * whether a name already is one.
 */
#include "QuestionHtml.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace QuestionHtml {

namespace {

// Kept elements; of them br and img have no content.
const QSet<QString> KeptElements = {
    QStringLiteral("p"),     QStringLiteral("br"),    QStringLiteral("b"),     QStringLiteral("i"),
    QStringLiteral("u"),     QStringLiteral("strong"), QStringLiteral("em"),   QStringLiteral("sub"),
    QStringLiteral("sup"),   QStringLiteral("span"),  QStringLiteral("div"),   QStringLiteral("pre"),
    QStringLiteral("code"),  QStringLiteral("h1"),    QStringLiteral("h2"),    QStringLiteral("h3"),
    QStringLiteral("h4"),    QStringLiteral("h5"),    QStringLiteral("h6"),    QStringLiteral("ul"),
    QStringLiteral("ol"),    QStringLiteral("li"),    QStringLiteral("table"), QStringLiteral("thead"),
    QStringLiteral("tbody"), QStringLiteral("tr"),    QStringLiteral("td"),    QStringLiteral("th"),
    QStringLiteral("img"),
};
// Void kept elements get no end tag and never go on the open stack. A self-closing tag of any
// other kept element is written as an empty pair: "<p/>" gives "<p></p>".
const QSet<QString> VoidElements = {QStringLiteral("br"), QStringLiteral("img")};

// Their content is raw text up to their end tag: "<p>" inside a script is no paragraph.
const QSet<QString> RawTextElements = {
    QStringLiteral("script"),  QStringLiteral("style"),   QStringLiteral("textarea"), QStringLiteral("title"),
    QStringLiteral("xmp"),     QStringLiteral("iframe"),  QStringLiteral("noembed"),  QStringLiteral("noframes"),
    QStringLiteral("noscript"), QStringLiteral("plaintext"),
};
// Dropped with all they hold: what they hold runs, asks for input or draws by itself.
const QSet<QString> DroppedWithContent = {
    QStringLiteral("object"), QStringLiteral("form"),   QStringLiteral("svg"),      QStringLiteral("math"),
    QStringLiteral("applet"), QStringLiteral("template"), QStringLiteral("select"), QStringLiteral("button"),
    QStringLiteral("audio"),  QStringLiteral("video"),  QStringLiteral("frameset"), QStringLiteral("head"),
    QStringLiteral("canvas"), QStringLiteral("datalist"),
};
// No content, but worth telling the teacher that they went.
const QSet<QString> DroppedVoid = {QStringLiteral("embed"), QStringLiteral("frame"), QStringLiteral("input")};

// The block elements, which end a line of the shown text.
const QSet<QString> BlockElements = {
    QStringLiteral("p"),  QStringLiteral("br"), QStringLiteral("div"), QStringLiteral("pre"), QStringLiteral("h1"),
    QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),  QStringLiteral("h5"),  QStringLiteral("h6"),
    QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),  QStringLiteral("table"), QStringLiteral("tr"),
    QStringLiteral("td"), QStringLiteral("th"),
};

// Lower-case extensions that pictureName accepts; the extension is lower-cased before the lookup,
// so "PNG" passes and comes out as "png".
const QSet<QString> PictureTypes = {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp")};

// The named character references that questions use; any other stays as written.
const QHash<QString, char32_t> &namedEntities()
{
    // Built once on the first call. The lookup is case-sensitive, so "Delta" and "delta" are
    // different entries and "AMP" is not found and stays as written.
    static const QHash<QString, char32_t> names = {
        {"amp", U'&'},       {"lt", U'<'},        {"gt", U'>'},        {"quot", U'"'},      {"apos", U'\''},
        {"nbsp", 0xA0},      {"laquo", 0xAB},     {"raquo", 0xBB},     {"mdash", 0x2014},   {"ndash", 0x2013},
        {"hellip", 0x2026},  {"copy", 0xA9},      {"reg", 0xAE},       {"trade", 0x2122},   {"deg", 0xB0},
        {"plusmn", 0xB1},    {"times", 0xD7},     {"divide", 0xF7},    {"middot", 0xB7},    {"micro", 0xB5},
        {"sup1", 0xB9},      {"sup2", 0xB2},      {"sup3", 0xB3},      {"frac12", 0xBD},    {"frac14", 0xBC},
        {"frac34", 0xBE},    {"bull", 0x2022},    {"lsquo", 0x2018},   {"rsquo", 0x2019},   {"ldquo", 0x201C},
        {"rdquo", 0x201D},   {"bdquo", 0x201E},   {"euro", 0x20AC},    {"le", 0x2264},      {"ge", 0x2265},
        {"ne", 0x2260},      {"asymp", 0x2248},   {"infin", 0x221E},   {"minus", 0x2212},   {"radic", 0x221A},
        {"sum", 0x2211},     {"prime", 0x2032},   {"Prime", 0x2033},   {"larr", 0x2190},    {"rarr", 0x2192},
        {"harr", 0x2194},    {"alpha", 0x3B1},    {"beta", 0x3B2},     {"gamma", 0x3B3},    {"delta", 0x3B4},
        {"epsilon", 0x3B5},  {"lambda", 0x3BB},   {"mu", 0x3BC},       {"pi", 0x3C0},       {"rho", 0x3C1},
        {"sigma", 0x3C3},    {"tau", 0x3C4},      {"phi", 0x3C6},      {"omega", 0x3C9},    {"Delta", 0x394},
        {"Sigma", 0x3A3},    {"Omega", 0x3A9},    {"Pi", 0x3A0},       {"Phi", 0x3A6},
    };
    return names;
}

// Control characters and the two non-characters of XML are no part of a
// question's text: they would break the bank written back, or the page.
bool isShowable(char32_t c)
{
    // Tab, newline and carriage return are the only characters below U+0020 that pass; U+FFFE and
    // U+FFFF fail as well. Surrogate halves pass, so a pair in a QString is kept whole.
    return (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c != 0xFFFE && c != 0xFFFF;
}

// Copies the text, replacing each "&name;" or "&#n;" whose semicolon comes at most 12 characters
// after the '&'. An '&' with no known reference after it is copied, and the scan goes on from the
// next character. Numbers are decimal or, after "x" or "X", hex: "&#x41;" and "&#65;" both give
// "A". Zero, surrogates, values past U+10FFFF and any result isShowable rejects, "&#1;" for one,
// become U+FFFD. A number that does not parse in full leaves the reference as written.
// Non-showable characters written literally are dropped.
QString decodeEntities(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qsizetype semicolon = c == u'&' ? text.indexOf(u';', i + 1) : -1;
        if (semicolon < 0 || semicolon - i > 12) {
            if (isShowable(c.unicode()))
                out += c;
            continue;
        }
        // The name between '&' and ';': for "&amp;" it is the three characters "amp".
        const QStringView name = text.sliced(i + 1, semicolon - i - 1);
        std::optional<char32_t> code;
        if (name.startsWith(u'#') && name.size() > 1) {
            bool ok = false;
            const uint value = name.at(1) == u'x' || name.at(1) == u'X' ? name.sliced(2).toUInt(&ok, 16)
                                                                        : name.sliced(1).toUInt(&ok, 10);
            if (ok)
                code = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
        } else if (const auto found = namedEntities().constFind(name.toString()); found != namedEntities().cend()) {
            code = *found;
        }
        if (!code) {
            out += c;
            continue;
        }
        if (!isShowable(*code))
            code = 0xFFFD;
        out += QString::fromUcs4(&*code, 1);
        // Resume at the semicolon; the loop's ++i then moves to the character after it.
        i = semicolon;
    }
    return out;
}

// Only &, < and > become entities, and quotes stay; text content needs no more. Because token text
// arrives decoded, "a &lt; b" decodes to "a < b" and is written as "a &lt; b" again.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString escapeAttribute(const QString &value)
{
    // Attribute values are always written inside double quotes here, so '"' is escaped too and a
    // single quote can stay.
    return escapeText(value).replace(u'"', QLatin1String("&quot;"));
}

struct Attribute
{
    QString name;
    QString value;
};

// One piece of markup from Tokenizer::next. A tag that the text ends inside comes out as a default
// Token: kind Other, with no name and no attributes.
struct Token
{
    enum class Kind { Text, Start, End, Other };
    Kind kind = Kind::Other;
    QString name; // lower case
    QString text; // Text: the characters, entities decoded
    std::vector<Attribute> attributes;
    bool selfClosing = false;

    // Returns the first attribute of that name, or an empty string when there is none. Names were
    // lower-cased by the tokenizer, so wanted must be lower case.
    QString attribute(QLatin1String wanted) const
    {
        for (const Attribute &a : attributes) {
            if (a.name == wanted)
                return a.value;
        }
        return {};
    }
};

// ASCII letters, digits, '-', '_' and ':' make up tag names; any other character ends the name, so
// "<h1 class=x>" reads "h1".
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'_' || c == u':';
}

// HTML read the forgiving way a browser reads it, as far as the kept elements need.
class Tokenizer
{
public:
    // Holds a view, not a copy: the string must outlive the Tokenizer, as it does in each caller
    // here.
    explicit Tokenizer(QStringView html)
        : m_html(html)
    {
    }

    // Fills token with the next piece and returns false only at the end of the text. A '<' that
    // starts no markup, as in "a < b" or "<3", stays inside the text run, which ends only at the
    // next '<' that does start markup. Comments end at "-->", and other "<!" and "<?" constructs
    // end at the first '>'; each runs to the end of the text when its closer is missing, and all
    // come out as Other.
    bool next(Token &token)
    {
        token = Token();
        if (m_at >= m_html.size())
            return false;
        if (m_html.at(m_at) != u'<' || !startsMarkup()) {
            qsizetype end = m_at + 1;
            while (end < m_html.size() && !(m_html.at(end) == u'<' && startsMarkupAt(end)))
                ++end;
            token.kind = Token::Kind::Text;
            token.text = decodeEntities(m_html.sliced(m_at, end - m_at));
            m_at = end;
            return true;
        }
        const QStringView rest = m_html.sliced(m_at);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = m_html.indexOf(u"-->", m_at + 4);
            m_at = end < 0 ? m_html.size() : end + 3;
            token.kind = Token::Kind::Other;
            return true;
        }
        if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            const qsizetype end = m_html.indexOf(u'>', m_at);
            m_at = end < 0 ? m_html.size() : end + 1;
            token.kind = Token::Kind::Other;
            return true;
        }
        const bool end = rest.startsWith(u"</");
        qsizetype i = m_at + (end ? 2 : 1);
        const qsizetype nameStart = i;
        while (i < m_html.size() && isNameChar(m_html.at(i)))
            ++i;
        token.kind = end ? Token::Kind::End : Token::Kind::Start;
        // Tag names are lower-cased, so set lookups and end-tag matching ignore the case of the
        // source.
        token.name = m_html.sliced(nameStart, i - nameStart).toString().toLower();
        m_at = i;
        // A tag that the text ends inside is no tag, as a browser reads it.
        if (!readAttributes(token))
            token = Token();
        // End tags keep no attributes, so "</p onclick=x>" carries nothing on to the readers.
        if (end)
            token.attributes.clear();
        return true;
    }

    // Past the end tag of a raw-text element, or to the end when it has none.
    void skipRawText(const QString &name)
    {
        // Looks at each "</" for the name, in any case, followed by the end of the text or a
        // character that cannot continue a name. So "</scripts>" does not end a script but
        // "</SCRIPT >" does; m_at then goes past the next '>'.
        for (qsizetype at = m_html.indexOf(u"</", m_at); at >= 0; at = m_html.indexOf(u"</", at + 2)) {
            const QStringView candidate = m_html.sliced(at + 2);
            if (candidate.startsWith(name, Qt::CaseInsensitive)
                && (candidate.size() == name.size() || !isNameChar(candidate.at(name.size())))) {
                const qsizetype close = m_html.indexOf(u'>', at);
                m_at = close < 0 ? m_html.size() : close + 1;
                return;
            }
        }
        m_at = m_html.size();
    }

private:
    bool startsMarkup() const { return startsMarkupAt(m_at); }
    // Markup starts only with '<' followed by an ASCII letter, '!' or '?', or by '/' and a letter.
    // A '<' as the last character never starts markup.
    bool startsMarkupAt(qsizetype at) const
    {
        if (at + 1 >= m_html.size())
            return false;
        const QChar c = m_html.at(at + 1);
        if (c == u'!' || c == u'?')
            return true;
        if (c == u'/')
            return at + 2 < m_html.size() && m_html.at(at + 2).isLetter();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    }

    // False when the text ends before the tag does.
    bool readAttributes(Token &token)
    {
        while (m_at < m_html.size()) {
            const QChar c = m_html.at(m_at);
            if (c == u'>') {
                ++m_at;
                return true;
            }
            if (c == u'/') {
                token.selfClosing = m_at + 1 < m_html.size() && m_html.at(m_at + 1) == u'>';
                ++m_at;
                continue;
            }
            if (c.isSpace()) {
                ++m_at;
                continue;
            }
            const qsizetype nameStart = m_at;
            while (m_at < m_html.size() && !m_html.at(m_at).isSpace() && m_html.at(m_at) != u'='
                   && m_html.at(m_at) != u'>' && m_html.at(m_at) != u'/')
                ++m_at;
            if (m_at == nameStart) {
                // A stray "=": skip it so that the loop moves on.
                ++m_at;
                continue;
            }
            Attribute attribute{m_html.sliced(nameStart, m_at - nameStart).toString().toLower(), QString()};
            while (m_at < m_html.size() && m_html.at(m_at).isSpace())
                ++m_at;
            if (m_at < m_html.size() && m_html.at(m_at) == u'=') {
                ++m_at;
                while (m_at < m_html.size() && m_html.at(m_at).isSpace())
                    ++m_at;
                attribute.value = readValue();
            }
            token.attributes.push_back(attribute);
        }
        return false;
    }

    // A quoted value runs to the same quote, so '>' and spaces may be inside it; an unquoted one
    // runs to a space or '>'. Both are entity-decoded. A missing closing quote takes the value to
    // the end of the text, and readAttributes then reports the tag as unfinished.
    QString readValue()
    {
        if (m_at >= m_html.size())
            return {};
        const QChar quote = m_html.at(m_at);
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = m_html.indexOf(quote, m_at + 1);
            const qsizetype stop = end < 0 ? m_html.size() : end;
            const QString value = decodeEntities(m_html.sliced(m_at + 1, stop - m_at - 1));
            m_at = end < 0 ? m_html.size() : end + 1;
            return value;
        }
        const qsizetype start = m_at;
        while (m_at < m_html.size() && !m_html.at(m_at).isSpace() && m_html.at(m_at) != u'>')
            ++m_at;
        return decodeEntities(m_html.sliced(start, m_at - start));
    }

    QStringView m_html;
    // Index of the next unread character; skipRawText moves it as well, which is how Cleaner skips
    // content without seeing its tokens.
    qsizetype m_at = 0;
};

// Non-empty, at most maxLength characters, ASCII digits only: with 4, width "640" passes, while
// "12345", "-1" and "50%" do not.
bool isDigits(const QString &value, int maxLength)
{
    return !value.isEmpty() && value.size() <= maxLength
        && std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString shortened(const QString &text)
{
    // Texts over 80 characters keep their first 77 plus an ellipsis, so a long src stays readable
    // in the removed list.
    return text.size() > 80 ? text.left(77) + QStringLiteral("…") : text;
}

// Used once per clean() call: run() consumes the tokenizer, while m_out and m_open hold its state
// in the meantime.
class Cleaner
{
public:
    Cleaner(const QString &html, const PictureLookup &picture)
        : m_tokens(html)
        , m_picture(picture)
    {
    }

    Cleaned run()
    {
        Token token;
        while (m_tokens.next(token)) {
            switch (token.kind) {
            case Token::Kind::Text:
                m_out.html += escapeText(token.text);
                break;
            case Token::Kind::Start:
                start(token);
                break;
            case Token::Kind::End:
                end(token.name);
                break;
            case Token::Kind::Other:
                break;
            }
        }
        // Elements still open after the last token are closed innermost first, so "<b><i>x" ends
        // as "<b><i>x</i></b>".
        while (!m_open.empty())
            close();
        return m_out;
    }

private:
    // Chooses by set, in order. Raw-text and dropped-with-content elements are noted in removed,
    // and their content is skipped unless the tag self-closes. Dropped void ones are only noted.
    // Any other unkept tag is ignored, while its text still flows through run(). Kept tags are
    // rebuilt from scratch, so only the attributes written here survive.
    void start(const Token &token)
    {
        if (RawTextElements.contains(token.name)) {
            removed(QStringLiteral("<%1>").arg(token.name));
            if (!token.selfClosing)
                m_tokens.skipRawText(token.name);
            return;
        }
        if (DroppedWithContent.contains(token.name)) {
            removed(QStringLiteral("<%1>").arg(token.name));
            if (!token.selfClosing)
                skipElement(token.name);
            return;
        }
        if (DroppedVoid.contains(token.name)) {
            removed(QStringLiteral("<%1>").arg(token.name));
            return;
        }
        if (!KeptElements.contains(token.name))
            return;
        // on* handlers are only noted; like every attribute not written below, they never reach
        // the output.
        for (const Attribute &attribute : token.attributes) {
            if (attribute.name.startsWith(QLatin1String("on")))
                removed(QStringLiteral("обработчик %1").arg(attribute.name));
        }
        QString tag = QLatin1Char('<') + token.name;
        if (token.name == QLatin1String("img")) {
            const QString src = token.attribute(QLatin1String("src")).trimmed();
            // An empty src skips the lookup. The address the lookup returns, not the original src,
            // is what gets written.
            const std::optional<QString> local = src.isEmpty() ? std::nullopt : m_picture(src);
            if (!local) {
                // The img goes with all its attributes; its removed entry shows the src,
                // shortened, or a fixed text when there was none.
                removed(QStringLiteral("рисунок %1")
                            .arg(src.isEmpty() ? QStringLiteral("без адреса") : shortened(src)));
                return;
            }
            tag += QStringLiteral(" src=\"%1\"").arg(escapeAttribute(*local));
            // alt, width and height follow src in their input order; width and height are copied
            // only as 1 to 4 digits.
            for (const Attribute &attribute : token.attributes) {
                if (attribute.name == QLatin1String("alt"))
                    tag += QStringLiteral(" alt=\"%1\"").arg(escapeAttribute(attribute.value));
                else if ((attribute.name == QLatin1String("width") || attribute.name == QLatin1String("height"))
                         && isDigits(attribute.value, 4))
                    tag += QStringLiteral(" %1=\"%2\"").arg(attribute.name, attribute.value);
            }
        } else if (token.name == QLatin1String("td") || token.name == QLatin1String("th")) {
            // colspan and rowspan are copied only as 1 to 3 digits; every other cell attribute
            // goes.
            for (const Attribute &attribute : token.attributes) {
                if ((attribute.name == QLatin1String("colspan") || attribute.name == QLatin1String("rowspan"))
                    && isDigits(attribute.value, 3))
                    tag += QStringLiteral(" %1=\"%2\"").arg(attribute.name, attribute.value);
            }
        }
        m_out.html += tag + QLatin1Char('>');
        // Non-void elements without "/>" wait on m_open for their end tag.
        if (!VoidElements.contains(token.name) && !token.selfClosing)
            m_open.push_back(token.name);
        else if (!VoidElements.contains(token.name))
            m_out.html += QStringLiteral("</%1>").arg(token.name);
    }

    // An end tag with no open element of its name, such as "</a>" or "</br>", is ignored.
    // Otherwise every element opened inside it is closed first: with p and then b open, "</p>"
    // writes "</b></p>".
    void end(const QString &name)
    {
        if (std::find(m_open.cbegin(), m_open.cend(), name) == m_open.cend())
            return;
        while (m_open.back() != name)
            close();
        close();
    }

    void close()
    {
        m_out.html += QStringLiteral("</%1>").arg(m_open.back());
        m_open.pop_back();
    }

    // Past the end of an element whose content goes with it, nested ones of its name counted.
    void skipElement(const QString &name)
    {
        // Nested raw-text content is skipped, so a "</form>" inside a script within a form does
        // not end the form. A self-closing start tag of the same name adds no depth. With no
        // matching end tag, everything to the end of the text is dropped.
        int depth = 1;
        Token token;
        while (depth > 0 && m_tokens.next(token)) {
            if (token.kind == Token::Kind::Start && RawTextElements.contains(token.name) && !token.selfClosing)
                m_tokens.skipRawText(token.name);
            else if (token.kind == Token::Kind::Start && token.name == name && !token.selfClosing)
                ++depth;
            else if (token.kind == Token::Kind::End && token.name == name)
                --depth;
        }
    }

    void removed(const QString &what)
    {
        // Notes each removal once, in the order first seen.
        if (!m_out.removed.contains(what))
            m_out.removed << what;
    }

    Tokenizer m_tokens;
    // A reference: the lookup must outlive the Cleaner, as it does within clean().
    const PictureLookup &m_picture;
    Cleaned m_out;
    // Names of the open kept elements, innermost last.
    std::vector<QString> m_open;
};

// A lookup that finds nothing, so cleaning with it drops every img.
const PictureLookup NoPictures = [](const QString &) { return std::optional<QString>(); };

} // namespace

Cleaned clean(const QString &html, const PictureLookup &picture)
{
    return Cleaner(html, picture).run();
}

QString plainText(const QString &html)
{
    // Cleans first with NoPictures, so script text and pictures never show, then reads the cleaned
    // markup again. Text tokens give their decoded characters, and each start or end tag of a
    // block element gives a space. simplified() then trims and collapses the whitespace:
    // "<p>a</p><p>b&amp;c</p>" gives "a b&c".
    const QString cleaned = clean(html, NoPictures).html;
    QString out;
    Tokenizer tokens(cleaned);
    Token token;
    while (tokens.next(token)) {
        if (token.kind == Token::Kind::Text)
            out += token.text;
        else if (BlockElements.contains(token.name))
            out += QLatin1Char(' ');
    }
    return out.simplified();
}

QString fromPlain(const QString &text)
{
    // Only &, < and > are escaped; line breaks stay as characters and are not turned into br.
    return escapeText(text);
}

bool isBlank(const QString &html)
{
    // Blank means no visible text once cleaned and no img with a non-empty src in the HTML as
    // given.
    return plainText(html).isEmpty() && pictureSources(html).isEmpty();
}

QStringList pictureSources(const QString &html)
{
    // Reads the markup as given, without cleaning it. src values are taken as written, untrimmed,
    // and duplicates are dropped by exact, case-sensitive comparison.
    QStringList sources;
    Tokenizer tokens(html);
    Token token;
    while (tokens.next(token)) {
        if (token.kind == Token::Kind::Start && token.name == QLatin1String("img")) {
            const QString src = token.attribute(QLatin1String("src"));
            if (!src.isEmpty() && !sources.contains(src))
                sources << src;
        }
    }
    return sources;
}

QString withoutOuterParagraph(const QString &html)
{
    // Peels one "<p>…</p>" per round while the whole trimmed text is a single paragraph, and
    // returns the first form that is not, untrimmed. "<p><p>x</p></p>" gives "x" after two rounds.
    QString out = html;
    // Paragraphs in paragraphs come out whole, so that doing it again changes nothing.
    for (;;) {
        const QString trimmed = out.trimmed();
        if (!trimmed.startsWith(QLatin1String("<p>")) || !trimmed.endsWith(QLatin1String("</p>")))
            return out;
        // The first paragraph must end at the very end: "<p>a</p><p>b</p>" stays.
        Tokenizer tokens(trimmed);
        Token token;
        // depth counts open tags from the first token on; reaching 0 while tokens remain means the
        // first element closed before the end.
        int depth = 0;
        bool first = true;
        while (tokens.next(token)) {
            if (!first && depth == 0)
                return out;
            first = false;
            if (token.kind == Token::Kind::Start && !VoidElements.contains(token.name))
                ++depth;
            else if (token.kind == Token::Kind::End)
                --depth;
        }
        // Drops the 3 characters of "<p>" and the 4 of "</p>"; the next round trims again.
        out = trimmed.mid(3, trimmed.size() - 7);
    }
}

QString pictureName(const QString &wanted)
{
    // Works on the NFC form, so a name in decomposed form maps the same as its composed form.
    const QString normal = wanted.normalized(QString::NormalizationForm_C);
    // Cuts the folder part at the last '/' or '\\'; with neither, max(-1, -1) + 1 keeps the whole
    // name.
    const QString base = normal.mid(std::max(normal.lastIndexOf(u'/'), normal.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString type = base.mid(dot + 1).toLower();
    if (!PictureTypes.contains(type))
        return {};
    QString stem;
    // In the stem, letters and digits outside surrogate pairs, '-' and '_' stay, and each run of
    // other characters becomes one '_'. "a..b.jpg" gives "a_b.jpg", and ".png" leaves an empty
    // stem that becomes "picture.png".
    for (const QChar c : base.left(dot)) {
        const bool plain = (c.isLetterOrNumber() && !c.isSurrogate()) || c == u'-' || c == u'_';
        if (plain)
            stem += c;
        else if (!stem.endsWith(u'_'))
            stem += u'_';
    }
    // A leading "-" reads as an option to tools; a trailing "_" is what a space left.
    while (stem.startsWith(u'-') || stem.startsWith(u'_'))
        stem.remove(0, 1);
    while (stem.endsWith(u'_'))
        stem.chop(1);
    stem.truncate(80);
    // Compared after lower-casing: "CON.gif" gives "picture-CON.gif".
    static const QSet<QString> reserved = {
        QStringLiteral("con"),  QStringLiteral("prn"),  QStringLiteral("aux"),  QStringLiteral("nul"),
        QStringLiteral("com1"), QStringLiteral("com2"), QStringLiteral("com3"), QStringLiteral("com4"),
        QStringLiteral("com5"), QStringLiteral("com6"), QStringLiteral("com7"), QStringLiteral("com8"),
        QStringLiteral("com9"), QStringLiteral("lpt1"), QStringLiteral("lpt2"), QStringLiteral("lpt3"),
        QStringLiteral("lpt4"), QStringLiteral("lpt5"), QStringLiteral("lpt6"), QStringLiteral("lpt7"),
        QStringLiteral("lpt8"), QStringLiteral("lpt9"),
    };
    // Names that Windows keeps for devices, where course folders are often copied.
    if (stem.isEmpty())
        stem = QStringLiteral("picture");
    else if (reserved.contains(stem.toLower()))
        stem.prepend(QStringLiteral("picture-"));
    return stem + QLatin1Char('.') + type;
}

bool isPictureName(const QString &name)
{
    // A name is plain when pictureName leaves it unchanged. "Схема_1.png" passes, while
    // "Схема_1.PNG", "img/a.png", ".a.png" and "a b.png" are rewritten and fail.
    return !name.isEmpty() && pictureName(name) == name;
}

} // namespace QuestionHtml
