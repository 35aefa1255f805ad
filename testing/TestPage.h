#pragma once

#include "QuestionBank.h"

#include <QByteArray>

#include <optional>

// The page of one question in a test folder, N.htm: the question and its
// options A) to E), UTF-8 with the charset declared, sized for the test window.
// An HTML question's text and options stand between comments that mark them,
// which its cleaned HTML cannot hold, so that they are read back exactly; its
// pictures are files beside the page, named by their src.
namespace TestPage {

QByteArray write(int number, const BankQuestion &question);

// The question and options of a page that write() made (the right answer is
// the key's, so it stays 0); nothing for a page of any other shape. An HTML
// question comes back cleaned again, with only the pictures whose src is a
// plain picture name (QuestionHtml::isPictureName): a page edited by hand
// brings nothing more.
std::optional<BankQuestion> read(const QByteArray &html);

} // namespace TestPage
