#include "TestPage.h"

#include "QuestionHtml.h"

#include <QRegularExpression>

namespace TestPage {

namespace {

const char Head[] = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="generator" content="korvelta-tests">
%2<title>Вопрос %1</title>
<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 20px 28px; color: #1b2a3a; font-size: 18px; line-height: 1.5; overflow-wrap: break-word; }
.vopros { font-weight: bold; margin-bottom: 14px; }
.otvet { margin: 6px 0 6px 12px; }
img { max-width: 100%; height: auto; vertical-align: middle; }
div.vopros p:first-child, div.otvet p:first-child { margin-top: 0; }
div.vopros p:last-child, div.otvet p:last-child { margin-bottom: 0; }
table { border-collapse: collapse; }
td, th { border: 1px solid #9aa5b1; padding: 2px 6px; }
</style>
</head>
<body>
)";

const QString QuestionStart = QStringLiteral("<!--vopros-->");
const QString QuestionEnd = QStringLiteral("<!--/vopros-->");
const QString OptionEnd = QStringLiteral("<!--/otvet-->");

// What the test window may show of an HTML question read back: pictures beside the page only.
const QuestionHtml::PictureLookup LocalPictures = [](const QString &src) -> std::optional<QString> {
    if (!QuestionHtml::isPictureName(src))
        return std::nullopt;
    return src;
};

std::optional<BankQuestion> readHtml(const QString &text)
{
    static const QRegularExpression question(QStringLiteral("<!--vopros-->(.*?)<!--/vopros-->"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression option(QStringLiteral("<!--otvet ([A-Z])-->(.*?)<!--/otvet-->"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression name(QStringLiteral(R"re(<meta name="question-name" content="([^"]*)">)re"));
    auto questions = question.globalMatch(text);
    if (!questions.hasNext())
        return std::nullopt;
    BankQuestion read;
    read.html = true;
    read.text = QuestionHtml::clean(questions.next().captured(1), LocalPictures).html;
    if (questions.hasNext() || QuestionHtml::isBlank(read.text))
        return std::nullopt;
    if (const auto match = name.match(text); match.hasMatch())
        read.name = QuestionHtml::plainText(match.captured(1));
    for (auto options = option.globalMatch(text); options.hasNext();) {
        const auto match = options.next();
        if (match.captured(1).at(0) != QuestionBank::letter(int(read.options.size()) + 1))
            return std::nullopt;
        read.options << QuestionHtml::clean(match.captured(2), LocalPictures).html;
        if (QuestionHtml::isBlank(read.options.back()))
            return std::nullopt;
    }
    return read;
}

QString unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&#x27;"), QLatin1String("'"));
    return text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

QByteArray write(int number, const BankQuestion &question)
{
    const QString name = question.name.isEmpty() ? QString()
        : QStringLiteral("<meta name=\"question-name\" content=\"%1\">\n").arg(question.name.toHtmlEscaped());
    QString page = QString::fromUtf8(Head).arg(number).arg(name);
    if (question.html) {
        page += QStringLiteral("<div class=\"vopros\">%1%2%3</div>\n").arg(QuestionStart, question.text, QuestionEnd);
        for (int i = 0; i < question.options.size(); ++i) {
            const QChar letter = QuestionBank::letter(i + 1);
            page += QStringLiteral("<div class=\"otvet\">%1) <!--otvet %1-->%2%3</div>\n")
                        .arg(letter)
                        .arg(question.options.at(i), OptionEnd);
        }
    } else {
        page += QStringLiteral("<p class=\"vopros\">%1</p>\n").arg(question.text.toHtmlEscaped());
        for (int i = 0; i < question.options.size(); ++i) {
            page += QStringLiteral("<p class=\"otvet\">%1) %2</p>\n")
                        .arg(QuestionBank::letter(i + 1))
                        .arg(question.options.at(i).toHtmlEscaped());
        }
    }
    page += QStringLiteral("</body>\n</html>\n");
    return page.toUtf8();
}

std::optional<BankQuestion> read(const QByteArray &html)
{
    const QString text = QString::fromUtf8(html);
    if (text.contains(QuestionStart)) {
        auto question = readHtml(text);
        if (!question || question->options.size() < QuestionBank::MinOptions
            || question->options.size() > QuestionBank::MaxOptions)
            return std::nullopt;
        return question;
    }
    static const QRegularExpression questionParagraph(QStringLiteral(R"(<p class="vopros">([^<]*)</p>)"));
    static const QRegularExpression optionParagraph(QStringLiteral(R"(<p class="otvet">([A-Z])\) ([^<]*)</p>)"));
    auto questions = questionParagraph.globalMatch(text);
    if (!questions.hasNext())
        return std::nullopt;
    BankQuestion question;
    question.text = unescape(questions.next().captured(1));
    if (questions.hasNext() || question.text.trimmed().isEmpty())
        return std::nullopt;
    for (auto options = optionParagraph.globalMatch(text); options.hasNext();) {
        const auto match = options.next();
        if (match.captured(1).at(0) != QuestionBank::letter(int(question.options.size()) + 1))
            return std::nullopt;
        question.options << unescape(match.captured(2));
    }
    if (question.options.size() < QuestionBank::MinOptions || question.options.size() > QuestionBank::MaxOptions)
        return std::nullopt;
    return question;
}

} // namespace TestPage
