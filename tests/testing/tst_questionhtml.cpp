/*
 * Checks how QuestionHtml cleans question markup from other systems, turns it into plain text,
 * unwraps a single outer paragraph and makes picture file names. Each check is a Qt data-driven
 * pair: the *_data slot adds named rows of input and expected output, and its partner slot fetches
 * each row and compares. The clean rows also give the removal notes expected, in order.
 * bankPicture is the picture lookup for the first clean pass. A second pass with a lookup that
 * keeps every src must give the same HTML back, so cleaned output is a fixed point.
 */
#include "CourseSchema.h"
#include "QuestionHtml.h"
#include "TestFolder.h"

#include <QtTest>

namespace {

// The pictures of the tests' banks: "@@PLUGINFILE@@/name" of a picture name becomes the name.
std::optional<QString> bankPicture(const QString &src)
{
    const QString prefix = QStringLiteral("@@PLUGINFILE@@/");
    // A src passes only if it has the bank prefix and the rest is a name isPictureName accepts.
    // "@@PLUGINFILE@@/../x.png" has the prefix but fails the name test, so clean drops that
    // picture, as the row "pictures from elsewhere" expects.
    if (!src.startsWith(prefix) || !QuestionHtml::isPictureName(src.mid(prefix.size())))
        return std::nullopt;
    // The prefix is cut off, so "@@PLUGINFILE@@/scheme.png" is written back as src="scheme.png" in
    // the cleaned HTML.
    return src.mid(prefix.size());
}

} // namespace

// Question HTML from other systems made safe for the test window.
class TestQuestionHtml : public QObject
{
    Q_OBJECT

private slots:
    void clean_data();
    void clean();
    void plainText_data();
    void plainText();
    void withoutOuterParagraph_data();
    void withoutOuterParagraph();
    void pictureName_data();
    void pictureName();
};

void TestQuestionHtml::clean_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("cleaned");
    // The removal notes come in document order: "<name>" for an element dropped with its content,
    // "обработчик name" in lower case for each event handler, and "рисунок src" for each picture
    // refused. Links, comments, unknown tags and cut-off tags give no note.
    QTest::addColumn<QStringList>("removed");

    // What a question may hold.
    QTest::newRow("kept elements lose their attributes")
        << "<p dir=\"ltr\" style=\"text-align: left;\" class=\"x\">Закон <b>Ома</b>, <i>I</i> = <u>U</u>/<em>R</em>"
           "<sub>1</sub><sup>2</sup><strong>!</strong></p>"
        << "<p>Закон <b>Ома</b>, <i>I</i> = <u>U</u>/<em>R</em><sub>1</sub><sup>2</sup><strong>!</strong></p>"
        << QStringList();
    // Tags come out in lower case and missing end tags such as </li> are added. Of the attributes,
    // only numeric colspan and rowspan survive, written in quotes: rowspan=3 becomes rowspan="3",
    // while colspan="2x", bgcolor and border go.
    QTest::newRow("tables, lists, headings, code, upper-case tags")
        << "<TABLE border=1><THEAD><TR><TH colspan=\"2\" bgcolor=red>h</TH></TR></THEAD><tbody><tr><td rowspan=3>1"
           "</td><td colspan=\"2x\">2</td></tr></tbody></table><ul><li>a</li></ul><ol><li>b</ol><h2>H</h2>"
           "<pre><code>x &lt; y</code></pre><div><span>s</span></div>"
        << "<table><thead><tr><th colspan=\"2\">h</th></tr></thead><tbody><tr><td rowspan=\"3\">1</td><td>2</td>"
           "</tr></tbody></table><ul><li>a</li></ul><ol><li>b</li></ol><h2>H</h2><pre><code>x &lt; y</code></pre>"
           "<div><span>s</span></div>"
        << QStringList();
    // The src is mapped through bankPicture, and alt keeps its escaped quotes. A plain numeric
    // width stays, but height "100px" and title are dropped.
    QTest::newRow("a picture of the bank, with alt and a size")
        << "<img src=\"@@PLUGINFILE@@/scheme.png\" alt=\"схема &quot;1&quot;\" width=\"200\" height=\"100px\" "
           "title=\"t\">"
        << "<img src=\"scheme.png\" alt=\"схема &quot;1&quot;\" width=\"200\">" << QStringList();
    // &#0; becomes U+FFFD. An unknown reference such as &bogus; and a bare & are written as &amp;,
    // while &nbsp; and &#8470; become their characters.
    QTest::newRow("entities decoded, & < > written again, unknown ones kept as text")
        << "1&nbsp;&lt;&nbsp;2 &amp;&amp; &#8470;&#x2116; &bogus; & &#0;" << "1\u00A0&lt;\u00A02 &amp;&amp; №№ &amp;bogus; &amp; \uFFFD"
        << QStringList();
    // Elements still open at </p> are closed inside it. The later </b> and </div> match nothing
    // open and vanish, which leaves " хвост" outside the paragraph.
    QTest::newRow("unbalanced markup is balanced, stray end tags dropped")
        << "<p><b>жирный <i>курсив</p> хвост</b></div>" << "<p><b>жирный <i>курсив</i></b></p> хвост"
        << QStringList();
    // A "<" followed by a space or a digit starts no tag, so it is kept as text and escaped as
    // &lt;.
    QTest::newRow("a < that starts no tag is text") << "a < b, 3<4 и <3" << "a &lt; b, 3&lt;4 и &lt;3" << QStringList();

    // What goes.
    QTest::newRow("script with markup inside, as raw text")
        << "<p>до</p><script>document.write('<p>x</p>'); if (a</b) {}</script><p>после</p>"
        << "<p>до</p><p>после</p>" << QStringList{"<script>"};
    // Matching ignores case, and an end tag with a space before ">" still ends the script.
    QTest::newRow("script in capitals, its end tag with spaces")
        << "a<SCRIPT type=text/javascript>alert(1)</SCRIPT >b" << "ab" << QStringList{"<script>"};
    // With no end tag, everything after <script>, including <p>b</p>, is removed.
    QTest::newRow("script never closed takes the rest") << "a<script>alert(1)<p>b</p>" << "a" << QStringList{"<script>"};
    QTest::newRow("style, iframe, object, embed and form go with their content")
        << "<style>p{background:url(http://x)}</style><iframe src=\"http://x\">i</iframe><object data=x><param "
           "name=a><p>o</p></object><embed src=x.swf><form action=http://x><input name=p><p>f</p></form>ok"
        << "ok" << QStringList{"<style>", "<iframe>", "<object>", "<embed>", "<form>"};
    // Inner and outer forms are counted, so the first </form> does not end the outer one and "b"
    // goes too. Only one note is given, for the outermost element.
    QTest::newRow("nested elements of one name are counted")
        << "<form><form>a</form>b</form>c" << "c" << QStringList{"<form>"};
    // The script inside svg goes with the svg and gives no note of its own.
    QTest::newRow("svg and math with script inside")
        << "<svg onload=alert(1)><script>alert(2)</script><text>t</text></svg><math><mi>x</mi></math>ok" << "ok"
        << QStringList{"<svg>", "<math>"};
    // Quoted, single-quoted and bare handler values are all removed, and names are noted in lower
    // case. The img stays because its src passes bankPicture.
    QTest::newRow("event handlers of every spelling")
        << "<p onclick=\"alert(1)\" ONMOUSEOVER='x' onfocus=y>t</p><img src=\"@@PLUGINFILE@@/a.png\" onerror=alert(1)>"
        << "<p>t</p><img src=\"a.png\">" << QStringList{"обработчик onclick", "обработчик onmouseover", "обработчик onfocus",
                                                          "обработчик onerror"};
    QTest::newRow("links keep their text, lose their address")
        << "<a href=\"javascript:alert(1)\">нажми</a> <a href=\"http://x\">сайт</a>" << "нажми сайт" << QStringList();
    // Each refused img is dropped whole with a note, so the cleaned HTML is empty.
    QTest::newRow("pictures from elsewhere are dropped whole")
        << "<img src=\"http://evil.example/t.png\"><img src=\"data:image/png;base64,AAAA\"><img src=\"file:///etc/passwd\">"
           "<img src=\"javascript:alert(1)\"><img src=\"@@PLUGINFILE@@/../x.png\"><img alt=\"без адреса\">"
        << ""
        << QStringList{"рисунок http://evil.example/t.png", "рисунок data:image/png;base64,AAAA", "рисунок file:///etc/passwd",
                       "рисунок javascript:alert(1)", "рисунок @@PLUGINFILE@@/../x.png", "рисунок без адреса"};
    // The comment holding a script ends at its "-->" and gives no note. The last "<!--" never
    // closes and takes the rest of the text.
    QTest::newRow("comments, declarations and processing instructions")
        << "<!--vopros--><!DOCTYPE html><?php echo 1 ?><![CDATA[x]]>a<!-- <script>alert(1)</script> -->b<!-- open"
        << "ab" << QStringList();
    // Tags that are not kept, including the prefixed o:p, lose their markup, but their text stays.
    QTest::newRow("other elements lose their tags, keep their text")
        << "<font color=red><center>Word</center></font><o:p></o:p><marquee>m</marquee>" << "Wordm" << QStringList();
    // The ">" inside the quoted title does not end the tag, so the script in it is never parsed.
    // The title itself is dropped with the other attributes.
    QTest::newRow("an attribute value that hides a tag") << "<p title=\"><script>alert(1)</script>\">t</p>" << "<p>t</p>"
                                                         << QStringList();
    // A tag cut off by the end of the input is dropped and gives no note.
    QTest::newRow("a tag the text ends in") << "текст<img src=\"@@PLUGINFILE@@/a.png\" alt=\"a" << "текст"
                                            << QStringList();
    QTest::newRow("control characters from references") << "a&#1;b&#x1B;c" << "a\uFFFDb\uFFFDc" << QStringList();
}

void TestQuestionHtml::clean()
{
    QFETCH(QString, html);
    QFETCH(QString, cleaned);
    QFETCH(QStringList, removed);

    const QuestionHtml::Cleaned result = QuestionHtml::clean(html, bankPicture);
    QCOMPARE(result.html, cleaned);
    QCOMPARE(result.removed, removed);
    // Cleaned once more (a page read back), it stays as it is.
    const QuestionHtml::PictureLookup keep = [](const QString &src) { return std::optional<QString>(src); };
    QCOMPARE(QuestionHtml::clean(result.html, keep).html, cleaned);
}

void TestQuestionHtml::plainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    // Block ends and <br> act as word breaks, and runs of spaces and &nbsp; collapse to one space.
    // "Ома:&nbsp; I" becomes "Ома: I".
    QTest::newRow("blocks end words, spaces tidied") << "<p>Закон</p><p>Ома:&nbsp; I<br>=&nbsp;U/R</p>" << "Закон Ома: I = U/R";
    QTest::newRow("entities") << "1 &lt; 2 &amp;&amp; 3 &gt; 2" << "1 < 2 && 3 > 2";
    QTest::newRow("a script's text is no text") << "a<script>b</script>c" << "ac";
    // A picture contributes no text, not even its alt.
    QTest::newRow("a picture alone") << "<img src=\"a.png\" alt=\"схема\">" << "";
}

void TestQuestionHtml::plainText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(QuestionHtml::plainText(html), text);
}

void TestQuestionHtml::withoutOuterParagraph_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("result");

    QTest::newRow("one paragraph") << "<p>ампер <b>A</b></p>" << "ампер <b>A</b>";
    QTest::newRow("a picture in it") << "<p><img src=\"a.png\"><br>x</p>" << "<img src=\"a.png\"><br>x";
    QTest::newRow("two paragraphs stay") << "<p>a</p><p>b</p>" << "<p>a</p><p>b</p>";
    // Nested outer paragraphs and the spaces around them are all unwrapped, down to the bare "a".
    QTest::newRow("a paragraph in a paragraph") << "<p> <p>a</p> </p>" << "a";
    // Text outside the paragraph means it does not wrap the whole, so nothing is removed.
    QTest::newRow("text after the paragraph") << "<p>a</p>b" << "<p>a</p>b";
    QTest::newRow("no paragraph") << "ампер" << "ампер";
}

void TestQuestionHtml::withoutOuterParagraph()
{
    QFETCH(QString, html);
    QFETCH(QString, result);
    QCOMPARE(QuestionHtml::withoutOuterParagraph(html), result);
}

void TestQuestionHtml::pictureName_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("name");

    QTest::newRow("a plain name stays") << "scheme-1_a.png" << "scheme-1_a.png";
    // Runs of spaces and punctuation such as "№" and parentheses become one underscore, and
    // trailing ones are dropped. The extension is lowered: ".PNG" becomes ".png".
    QTest::newRow("spaces and punctuation; the type in small letters") << "Схема №1 (вид).PNG" << "Схема_1_вид.png";
    QTest::newRow("a path is cut off") << "../../etc/cron.d/x.png" << "x.png";
    // Both "/" and "\" count as path separators; only the last part is kept.
    QTest::newRow("a Windows path is cut off") << "C:\\Users\\t\\Рис.JPG" << "Рис.jpg";
    QTest::newRow("hidden") << ".hidden.gif" << "hidden.gif";
    // Runs of dots inside the stem become a single underscore, so only the extension's dot
    // remains.
    QTest::newRow("dots inside") << "a..b...c.jpeg" << "a_b_c.jpeg";
    // When nothing of the stem is left, "picture" takes its place.
    QTest::newRow("nothing left of the name") << "...png" << "picture.png";
    QTest::newRow("a leading dash") << "-rf.png" << "rf.png";
    // A Windows device name is kept but prefixed with "picture-".
    QTest::newRow("a device name of Windows") << "con.bmp" << "picture-con.bmp";
    // A letter plus a combining breve is joined into one precomposed letter.
    QTest::newRow("letters written apart are joined") << QString::fromUtf8("и\xcc\x86.webp") << "й.webp";
    // An empty result means the type is not an accepted picture type; svg is refused as well.
    QTest::newRow("a page is no picture") << "1.htm" << "";
    QTest::newRow("the answer key is no picture") << QString(CourseSchema::AnswerKeyFile) << "";
    QTest::newRow("a vector drawing may hold scripts") << "scheme.svg" << "";
    QTest::newRow("no type") << "picture" << "";
}

void TestQuestionHtml::pictureName()
{
    QFETCH(QString, wanted);
    QFETCH(QString, name);
    QCOMPARE(QuestionHtml::pictureName(wanted), name);
    // isPictureName holds exactly when the wanted name is already in its final form, and any
    // nonempty result must itself be accepted.
    QCOMPARE(QuestionHtml::isPictureName(wanted), wanted == name);
    if (!name.isEmpty())
        QVERIFY(QuestionHtml::isPictureName(name));
}

// The test runs without an application object.
QTEST_APPLESS_MAIN(TestQuestionHtml)
#include "tst_questionhtml.moc"
