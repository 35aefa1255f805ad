#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The HTML of a question brought from another classroom system, made fit for
// a test page that the learner's page viewer shows from the course folder.
//
// What is kept (everything else goes):
// - the elements p, br, b, i, u, strong, em, sub, sup, span, div, pre, code,
//   h1–h6, ul, ol, li, table, thead, tbody, tr, td, th, with no attributes,
//   except colspan and rowspan (digits) on td and th;
// - img with alt, width and height (digits), and a src only when it names a
//   picture the import writes beside the page (the caller decides, see
//   PictureLookup); an img without such a src is dropped whole.
// What goes:
// - script, style, iframe, object, embed, form and the like (svg, math,
//   template, noscript, audio, video, frames, form fields) with all they hold;
// - every other element's tags (a, font, …), keeping its text;
// - every other attribute: on* handlers, style, class, href, and any src that
//   is not a picture of the import (http:, data:, file:, javascript: …);
// - comments, processing instructions and declarations.
// The result is balanced markup of the kept elements only, with the text's
// entities decoded and & < > written as entities again, so that cleaning it
// once more gives it back unchanged.
namespace QuestionHtml {

// The address a kept img gets for the src it had, or nothing to drop the picture.
using PictureLookup = std::function<std::optional<QString>(const QString &src)>;

struct Cleaned
{
    QString html;
    // What was taken out that would have run or that the learner would have
    // seen: "<script>", "рисунок http://…"; each once, in order.
    QStringList removed;
};

Cleaned clean(const QString &html, const PictureLookup &picture);

// The text the HTML shows, spaces tidied: for messages and plain-text banks.
QString plainText(const QString &html);
// HTML that shows the plain text as it is.
QString fromPlain(const QString &text);
// Whether cleaned HTML shows nothing: no text and no picture.
bool isBlank(const QString &html);
// The src of every img of cleaned HTML, each once, in order.
QStringList pictureSources(const QString &html);
// Cleaned HTML without one paragraph around all of it: "<p>ампер</p>" reads
// "ампер", so that an option stands on the line of its letter.
QString withoutOuterParagraph(const QString &html);

// A picture's file name in a test folder: a plain name (letters, digits, "-",
// "_", one "." before the extension), no folder, not hidden, of a picture
// type the page viewer shows.
bool isPictureName(const QString &name);
// Such a name made from a name of elsewhere ("../../img/Схема 1.PNG" gives
// "Схема_1.png"); empty when it is not of a picture type.
QString pictureName(const QString &wanted);

} // namespace QuestionHtml
