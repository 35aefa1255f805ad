#pragma once

#include <QString>

// What the test and result windows say to a screen reader about their
// controls, whose captions alone ("5", "A)", "28") say too little.
namespace TestLabels {

// A number button: which question it opens, and whether its slot is answered
// and with which letter (chosen 0 none, 1 to 5 = A to E).
QString slotName(int slot, int chosen);
QString slotDescription();

// An answer button: its letter, and whether it is the answer chosen in the slot on show.
QString answerName(int answer, bool chosen);
QString answerDescription(int answer);

// A value of the result window read with its caption: the caption's text up
// to its dash, the value, then what stands after the dash ("%"); the caption
// alone while there is no value.
QString resultValue(const QString &caption, const QString &value);

} // namespace TestLabels
